/*
 * Expands a constant list of column definitions into the QuotaColumnTable the quotation list works
 * from, and answers lookups on it. BuildQuotaColumnTable fills the items first and the display
 * order second, because the order step checks how many items exist. The lookups scan the items in
 * table order and treat the table as read-only.
 */
#include "quote/QuotaColItem.h"

namespace quote {

namespace {

struct Row {
    int id;
    const char* title;
    int visible;
    int width;
    int kind;
    int decimals;
};

constexpr int T = QuotaColText;
constexpr int N = QuotaColNumber;

// Each entry is initialised by position, so its values must follow the field order of Row. The
// entries with visible 1 are the ids listed in kDefaultOrder; change both together.
constexpr Row kColumns[] = {
    {0, "序号", 1, 60, N, 0},      {2, "更新时间", 0, 80, T, 0}, {3, "市场", 0, 60, T, 0},
    {4, "代码", 1, 80, T, 0},      {7, "昨结", 0, 80, N, 2},     {8, "昨收", 1, 100, N, 2},
    {9, "昨持仓", 0, 80, N, 0},    {10, "涨停价", 0, 80, N, 2},  {11, "跌停价", 0, 80, N, 2},
    {12, "开盘", 0, 60, N, 2},     {13, "最高", 0, 60, N, 2},    {14, "最低", 0, 60, N, 2},
    {15, "现价", 0, 60, N, 2},     {16, "成交均价", 0, 80, N, 2}, {17, "总手", 1, 120, N, 0},
    {18, "总额(万)", 1, 150, N, 2}, {19, "今持仓", 0, 80, N, 0},  {20, "买盘总量", 0, 80, N, 0},
    {21, "卖盘总量", 0, 80, N, 0}, {54, "名称", 1, 120, T, 0},   {55, "涨跌", 0, 50, N, 2},
    {56, "现手", 0, 50, N, 0},     {57, "振幅", 0, 50, T, 0},    {58, "委比", 0, 50, T, 0},
    {59, "换手", 0, 50, T, 2},     {60, "市值(万)", 0, 65, N, 2}, {61, "涨幅", 0, 50, T, 0},
};

constexpr int kDefaultOrder[] = {0, 4, 54, 8, 18, 17};

} // namespace

void InitColumnTable(QuotaColumnTable* table)
{
    table->items.clear();
    for (const Row& r : kColumns) {
        CQuotaColItem item;
        item.title = r.title;
        item.fieldId = r.id;
        item.visible = r.visible;
        item.width = r.width;
        item.key = r.id == 4 ? 1 : 0;
        item.kind = r.kind;
        item.decimals = r.decimals;
        table->items.push_back(std::move(item));
    }
}

// With all the items loaded, every position is set. With three items only positions 0 to 2 are,
// and with none the order stays empty.
void InitDefaultColumnOrder(QuotaColumnTable* table)
{
    table->order.clear();
    int position = 0;
    for (int id : kDefaultOrder) {
        if (static_cast<int>(table->items.size()) > position)
            table->order[position] = id;
        ++position;
    }
}

QuotaColumnTable BuildQuotaColumnTable()
{
    QuotaColumnTable table;
    InitColumnTable(&table);
    InitDefaultColumnOrder(&table);
    return table;
}

int CountVisibleQuotaColumns(const QuotaColumnTable& table)
{
    int n = 0;
    for (const CQuotaColItem& item : table.items)
        n += item.visible ? 1 : 0;
    return n;
}

// The pointer refers into table.items, so it lasts only until that vector changes or is destroyed.
const CQuotaColItem* FindQuotaColumn(const QuotaColumnTable& table, int fieldId)
{
    for (const CQuotaColItem& item : table.items)
        if (item.fieldId == fieldId)
            return &item;
    return nullptr;
}

// A null out turns the call into an existence test; on a miss, out is left untouched.
int FindQuotaColumn(const QuotaColumnTable& table, int fieldId, CQuotaColItem* out)
{
    const CQuotaColItem* item = FindQuotaColumn(table, fieldId);
    if (item == nullptr)
        return 0;
    if (out != nullptr)
        *out = *item;
    return 1;
}

} // namespace quote
