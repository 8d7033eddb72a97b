#pragma once
// The column table of the quotation list: one entry per quote field the list
// can show, and the display order (position -> field id). Built once by the
// board and never stored.
#include <map>
#include <string>
#include <vector>

namespace quote {

enum QuotaColKind : int { QuotaColText = 1, QuotaColNumber = 2 };

struct CQuotaColItem {
    std::string title; // UTF-8
    int fieldId = 0;   // quote field id; 0 is the row number
    int visible = 0;
    int width = 50;
    int key = 0; // the column holding the commodity code
    int kind = QuotaColText;
    int decimals = 0;
};

struct QuotaColumnTable {
    std::vector<CQuotaColItem> items;
    std::map<int, int> order; // display position -> field id
};

// The 27 entries in table order.
void InitColumnTable(QuotaColumnTable* table);
// Positions 0..5: 序号, 代码, 名称, 昨收, 总额(万), 总手. A position is set only
// when the table has more entries than the position.
void InitDefaultColumnOrder(QuotaColumnTable* table);
QuotaColumnTable BuildQuotaColumnTable();

int CountVisibleQuotaColumns(const QuotaColumnTable& table);
// Copies the entry of a field id out: 1, or 0 when there is none.
int FindQuotaColumn(const QuotaColumnTable& table, int fieldId, CQuotaColItem* out);
// The entry of a field id, or null.
const CQuotaColItem* FindQuotaColumn(const QuotaColumnTable& table, int fieldId);

} // namespace quote
