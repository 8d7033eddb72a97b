#pragma once
// What the quotation list does with its cells, without a window: the column
// set-up, rows written from quote records, the one-second change flash, the
// selection mark and the keys. QuotListCtrl drives one over its grid; tests
// drive one over a bare GridModel.
//
// Rows never move and are never removed after the first fill, so a row is
// found by its commodity code through an index instead of a scan.
#include "app/QuoteRecord.h"
#include "gridkit/GridModel.h"
#include "platform/WindowRegistry.h"
#include "quote/QuotGroupFilter.h"
#include "quote/QuotaColItem.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quote {

class QuotListModel {
public:
    static constexpr platform::COLORREF kHeadingPen = 0x989898;
    static constexpr platform::COLORREF kSelectionPen = 0xAC8000;
    static constexpr platform::COLORREF kCellText = 0xC0C0C0;
    static constexpr platform::COLORREF kDashText = 0xE1E1E1;
    static constexpr platform::COLORREF kFlashBack = 0xFF0000;
    static constexpr platform::COLORREF kBlack = 0x000000;
    static constexpr int kHeadingHeight = 30;
    static constexpr int kRowHeight = 25;
    static constexpr int kLockedColumns = 3;

    // Flash states kept in each number cell's param.
    enum FlashState : long { FlashNone = 0, FlashNew = 1, FlashShown = 2 };

    using Post = std::function<void(unsigned msg, platform::WPARAM, platform::LPARAM)>;

    explicit QuotListModel(gridkit::GridModel& grid);

    void SetColumnTable(const QuotaColumnTable* table);
    const QuotaColumnTable* ColumnTable() const { return table_; }
    void SetMarket(std::string market) { market_ = std::move(market); }
    const std::string& Market() const { return market_; }
    // Where the list's messages go (the board).
    void SetPost(Post post) { post_ = std::move(post); }
    // Runs after a fill that brought new rows (the window measures the cells).
    void SetBestFit(std::function<void()> fit) { bestFit_ = std::move(fit); }
    // Moves the current cell and scrolls it into view; default: the model's current cell.
    void SetGotoCell(std::function<void(int col, int row)> go) { goto_ = std::move(go); }

    // The grid default (black cells, grey text, numbers ungrouped) with `font`.
    void SetupDefaults(int font);
    // Columns, locks, heading row and the heading cells in `headingFont`.
    void SetupSheet(int headingFont);

    // Brings rows and the own copy up to date (the first map fills in key
    // order; later keys are appended; known keys are rewritten with flash,
    // with newerOnly only when their update stamp grew).
    void UpdateFromMap(const QuoteMap& map, bool newerOnly);
    // Writes one row; -1 appends one. A row at or past the end is ignored.
    void FillRow(int row, const QuoteRecord& record, bool flash);
    // The row of that code rewritten with flash; no such row appends one.
    void UpdateRowByCode(std::string_view code, int keyCol, const QuoteRecord& record);
    // 1 and the record of the row from the own copy; 0 when there is none.
    int GetRowRecord(int row, QuoteRecord* out) const;
    // The bottom-border mark on row r and UM_QUOTE_ROW_SELECTED; a negative
    // row removes the mark and posts nothing; a row past the end does nothing.
    void SelectRow(int row);
    // The flash clock (every second): new flashes stay blue once more, shown
    // ones go back to black.
    void FlashTick();
    bool IsRowVisible(std::string_view code) const;

    // Mouse and keys of the grid. KeyDown returns true when the list took
    // the key itself (Up and Down); every key is posted on as WM_KEYDOWN.
    void Clicked(int row) { SelectRow(row); }
    void DoubleClicked(int col, int row);
    bool KeyDown(int vk);
    // The tab changed: rows refreshed from the own copy.
    void TabSelected(long tab);

    int RowCount() const { return grid_.GetNumberRows(); }
    int FirstSelectedRow() const { return grid_.GetFirstSelectedRow(); }
    int KeyColumn() const { return keyCol_; }
    int VisibleColumns() const { return visibleCols_; }
    const std::vector<int>& MinWidths() const { return minWidths_; }
    // -1 when no row holds the code.
    int RowOfCode(std::string_view code) const;
    long FlashStateOf(int col, int row) const;
    int MarkedRow() const { return markedRow_; }
    size_t CopySize() const { return copy_.size(); }
    long CurrentTab() const { return tab_; }
    QuotGroupFilter& GroupFilter() { return filter_; }

    // The width BestFit gives a column that needs `need` pixels.
    static int FittedWidth(int need, int available) { return need <= available ? need + 2 : available; }

private:
    // The list's own copy: each record with the row that shows it (-1 none).
    struct Entry {
        QuoteRecord record;
        int row = -1;
    };
    using Copies = std::map<QuoteMap::Key, Entry, QuoteMap::KeyLess>;

    void WriteRow(int row, const QuoteRecord& record, bool flash, bool isNew);
    // Remembers the GBK text a text cell shows; false when it shows it
    // already, so names are converted to UTF-8 once, not on every refresh.
    bool TextSourceChanged(int col, int row, const std::string& gbk);
    void RememberCode(int row, const std::string& code);
    void SetMark(int row, bool on);

    gridkit::GridModel& grid_;
    const QuotaColumnTable* table_ = nullptr;
    std::string market_;
    Post post_;
    std::function<void()> bestFit_;
    std::function<void(int, int)> goto_;

    Copies copy_;
    std::vector<const CQuotaColItem*> entries_; // by display position
    std::vector<std::string> textSource_;       // GBK source of each text cell, row-major
    bool firstFillDone_ = false;
    int visibleCols_ = 0;
    int keyCol_ = -1;
    std::vector<int> minWidths_;
    long tab_ = 0;
    QuotGroupFilter filter_;
    std::vector<std::string> groupNames_;

    std::unordered_map<std::string, int> rowOfCode_;
    std::vector<std::string> codeOfRow_;
    std::vector<std::pair<int, int>> flashing_; // cells whose state is not 0
    int markedRow_ = -1;
};

} // namespace quote
