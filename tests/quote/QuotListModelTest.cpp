// The quotation list's cell rules on a bare grid model: the column table,
// the first fill and appended rows, colours, the change flash, the
// selection mark and the keys.
#include "quote/QuotListModel.h"
#include "quote/QuoteViewMessages.h"

#include "gridkit/UGKeys.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace quote;
using gridkit::CUGCell;
using gridkit::GridModel;

namespace {

struct Posted {
    unsigned msg;
    platform::WPARAM w;
    platform::LPARAM l;
};

// No time stamp is set, so a repeated record does not count as newer, which the newer-only test
// uses. The name goes in as GBK, while the grid is later expected to give back the same characters
// as the plain literal.
QuoteRecord Record(const std::string& code, double lastClose = 10, double volume = 0)
{
    QuoteRecord r;
    r.marketCode = "KBQ";
    r.commodityCode = code;
    r.commodityName = platform::Utf8ToGbk("字画" + code);
    r.lastClose = lastClose;
    r.volume = volume;
    return r;
}

QuoteMap MapOf(const std::vector<QuoteRecord>& records)
{
    QuoteMap map;
    for (const QuoteRecord& r : records)
        map.Set(r.marketCode, r.commodityCode, r);
    return map;
}

class ListFixture : public ::testing::Test {
protected:
    void SetUp() override { Build(BuildQuotaColumnTable()); }

    // A test may call this again to change the columns. The table is moved into the member first
    // because the list is given its address, and the parameter is gone when Build returns. The new
    // list works on the same grid.
    void Build(QuotaColumnTable table)
    {
        table_ = std::move(table);
        list_ = std::make_unique<QuotListModel>(grid_);
        list_->SetColumnTable(&table_);
        list_->SetMarket("KBQ");
        // Messages are stored in the order sent instead of going to a window, so a test can check
        // both content and sequence.
        list_->SetPost([this](unsigned m, platform::WPARAM w, platform::LPARAM l) { posted_.push_back({m, w, l}); });
        list_->SetBestFit([this] { ++fits_; });
        list_->SetupDefaults(0);
        list_->SetupSheet(1);
    }

    CUGCell Cell(int col, int row) const
    {
        CUGCell c;
        grid_.GetResolvedCell(col, row, &c);
        return c;
    }
    std::string Text(int col, int row) const { return grid_.QuickGetText(col, row); }
    std::vector<unsigned> Messages() const
    {
        std::vector<unsigned> out;
        for (const Posted& p : posted_)
            out.push_back(p.msg);
        return out;
    }

    // Declared before list_, so that the grid and the table are destroyed after the list that was
    // given them.
    GridModel grid_;
    QuotaColumnTable table_;
    std::unique_ptr<QuotListModel> list_;
    std::vector<Posted> posted_;
    int fits_ = 0;
};

} // namespace

TEST(QuotaColumnTable, EntriesOrderAndVisibleColumns)
{
    const QuotaColumnTable t = BuildQuotaColumnTable();
    ASSERT_EQ(t.items.size(), 27u);
    EXPECT_EQ(CountVisibleQuotaColumns(t), 6);
    std::vector<std::string> shown;
    // The order maps a column position to a field id, so walking it gives the titles from left to
    // right.
    for (const auto& [p, id] : t.order)
        shown.push_back(FindQuotaColumn(t, id)->title);
    EXPECT_EQ(shown, (std::vector<std::string>{"序号", "代码", "名称", "昨收", "总额(万)", "总手"}));
    // Ids in table order with their widths, kinds and decimals.
    const std::vector<std::tuple<int, int, int, int>> expected = {
        {0, 60, 2, 0},  {2, 80, 1, 0},  {3, 60, 1, 0},  {4, 80, 1, 0},  {7, 80, 2, 2},  {8, 100, 2, 2},
        {9, 80, 2, 0},  {10, 80, 2, 2}, {11, 80, 2, 2}, {12, 60, 2, 2}, {13, 60, 2, 2}, {14, 60, 2, 2},
        {15, 60, 2, 2}, {16, 80, 2, 2}, {17, 120, 2, 0}, {18, 150, 2, 2}, {19, 80, 2, 0}, {20, 80, 2, 0},
        {21, 80, 2, 0}, {54, 120, 1, 0}, {55, 50, 2, 2}, {56, 50, 2, 0}, {57, 50, 1, 0}, {58, 50, 1, 0},
        {59, 50, 1, 2}, {60, 65, 2, 2}, {61, 50, 1, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const CQuotaColItem& item = t.items[i];
        EXPECT_EQ(std::make_tuple(item.fieldId, item.width, item.kind, item.decimals), expected[i]) << i;
        // Field 4, the code, is the one key field. It stands at position 1 in the default order,
        // which is why KeyColumn is expected to be 1 further down.
        EXPECT_EQ(item.key, item.fieldId == 4 ? 1 : 0);
    }
    CQuotaColItem out;
    out.title = "untouched";
    // Field id 5 is not in the table: the result is 0 and the output keeps what it held.
    EXPECT_EQ(FindQuotaColumn(t, 5, &out), 0);
    EXPECT_EQ(out.title, "untouched");
    EXPECT_EQ(FindQuotaColumn(t, 18, &out), 1);
    EXPECT_EQ(out.title, "总额(万)");
}

TEST(QuotaColumnTable, OrderOnlyWithinTheTable)
{
    QuotaColumnTable t;
    t.items.resize(3);
    InitDefaultColumnOrder(&t);
    // Three items allow three default positions. The items are blank, so it is their number and
    // not their ids that limits the order.
    EXPECT_EQ(t.order, (std::map<int, int>{{0, 0}, {1, 4}, {2, 54}}));
}

TEST_F(ListFixture, SheetHeadingsWidthsAndLocks)
{
    EXPECT_EQ(grid_.GetNumberCols(), 6);
    EXPECT_EQ(grid_.GetLockedColumns(), 3);
    EXPECT_EQ(grid_.GetTopHeadingHeight(), 30);
    EXPECT_EQ(list_->KeyColumn(), 1);
    // These are the table widths of the shown fields in column order, for example 80 for field 4
    // and 150 for field 18.
    EXPECT_EQ(list_->MinWidths(), (std::vector<int>{60, 80, 120, 100, 150, 120}));
    // Row -1 is the heading row, and column 4 shows field 18.
    const CUGCell h = Cell(4, -1);
    EXPECT_EQ(h.GetText(), "总额(万)");
    EXPECT_EQ(h.GetTextColor(), 0xFFFFFFu);
    EXPECT_EQ(h.GetHBackColor(), 0x323232u);
    EXPECT_EQ(h.GetBorder(), gridkit::BorderBottom);
    EXPECT_EQ(h.GetBorderColor(), 0x989898u);
    EXPECT_EQ(h.GetFont(), 1);
}

TEST_F(ListFixture, FirstFillInKeyOrderThenAppendedRows)
{
    list_->UpdateFromMap(MapOf({Record("600003"), Record("600001"), Record("600002")}), true);
    ASSERT_EQ(grid_.GetNumberRows(), 3);
    EXPECT_EQ(fits_, 1);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(Text(0, r), std::to_string(r + 1));
        EXPECT_EQ(Text(1, r), "60000" + std::to_string(r + 1));
        EXPECT_EQ(Text(2, r), "字画60000" + std::to_string(r + 1));
        EXPECT_EQ(Text(3, r), "10.00");
        EXPECT_EQ(Text(5, r), "-"); // no volume yet
        EXPECT_EQ(Cell(5, r).GetTextColor(), 0xE1E1E1u);
        EXPECT_EQ(grid_.GetRowHeight(r), 25);
    }
    EXPECT_EQ(Cell(1, 0).GetTextColor(), 0xCCEA43u);
    EXPECT_EQ(Cell(2, 0).GetTextColor(), 0x00FFFFu);

    // A later key is appended (not sorted in), known rows stay; a map that
    // lacks a key leaves its row as it was.
    list_->UpdateFromMap(MapOf({Record("600000", 7), Record("600002")}), true);
    ASSERT_EQ(grid_.GetNumberRows(), 4);
    EXPECT_EQ(Text(0, 3), "4");
    EXPECT_EQ(Text(1, 3), "600000");
    EXPECT_EQ(Text(3, 3), "7.00");
    EXPECT_EQ(Text(1, 0), "600001");
    // Appending a row asks for a new fit of the columns; rewriting a known row does not, as the
    // next test's count of 1 shows.
    EXPECT_EQ(fits_, 2);
    QuoteRecord out;
    ASSERT_EQ(list_->GetRowRecord(3, &out), 1);
    EXPECT_EQ(out.commodityCode, "600000");
    EXPECT_EQ(list_->GetRowRecord(4, &out), 0);
    EXPECT_EQ(list_->RowOfCode("600000"), 3);
}

TEST_F(ListFixture, KnownRowsRewrittenOnlyWithoutNewerOnly)
{
    list_->UpdateFromMap(MapOf({Record("600001", 10, 100)}), true);
    list_->UpdateFromMap(MapOf({Record("600001", 10, 101)}), true); // stamps are 0: not newer
    EXPECT_EQ(Text(5, 0), "100");
    EXPECT_EQ(list_->FlashStateOf(5, 0), 0);
    // With false as the last argument the stamps do not hold the row back; the shown volume goes
    // from 100 to 101, so the cell flashes.
    list_->UpdateFromMap(MapOf({Record("600001", 10, 101)}), false);
    EXPECT_EQ(Text(5, 0), "101");
    EXPECT_EQ(list_->FlashStateOf(5, 0), QuotListModel::FlashNew);
    EXPECT_EQ(fits_, 1);
}

TEST_F(ListFixture, FlashOnShownChangesAndItsEnd)
{
    // Columns 现价 and 总手 beside the defaults.
    QuotaColumnTable t = BuildQuotaColumnTable();
    // Columns 2, 3 and 4 now hold fields 15, 17 and 55. The visible flags below are set for the
    // same five ids.
    t.order = {{0, 0}, {1, 4}, {2, 15}, {3, 17}, {4, 55}};
    for (CQuotaColItem& item : t.items)
        item.visible = item.fieldId == 0 || item.fieldId == 4 || item.fieldId == 15 || item.fieldId == 17 ||
                       item.fieldId == 55;
    Build(t);

    struct Case {
        double curBefore, curAfter, volBefore, volAfter;
        bool priceFlashes, volumeFlashes;
    };
    // What counts is the value as shown, not as stored: 12.341 and 12.349 are both cut to 12.34.
    // Comparing thousandths in an int would fail in the third case, where 3000000 × 1000 is
    // 3000000000, above the limit of 2147483647.
    const Case cases[] = {
        {12.341, 12.349, 100, 100, false, false},           // both show 12.34
        {12.34, 12.35, 100, 101, true, true},               // shown values change
        {12.35, 12.35, 3000000, 3000001, false, true},      // beyond what ×1000 fits in an int
        {12.35, 12.35, 3000000000.0, 3000000000.0, false, false},
    };
    for (const Case& c : cases) {
        QuoteRecord r = Record("600001", 12);
        r.cur = c.curBefore;
        r.volume = c.volBefore;
        // The index -1 appends, so the first case fills row 0, the second row 1, and so on.
        list_->FillRow(-1, r, true); // a new row never flashes
        const int row = grid_.GetNumberRows() - 1;
        EXPECT_EQ(list_->FlashStateOf(2, row), 0);
        r.cur = c.curAfter;
        r.volume = c.volAfter;
        list_->FillRow(row, r, true);
        EXPECT_EQ(list_->FlashStateOf(2, row) == QuotListModel::FlashNew, c.priceFlashes) << c.curAfter;
        EXPECT_EQ(list_->FlashStateOf(3, row) == QuotListModel::FlashNew, c.volumeFlashes) << c.volAfter;
        EXPECT_EQ(Cell(3, row).GetBackColor(), c.volumeFlashes ? 0xFF0000u : 0u);
    }

    // The flash clock: blue for one more tick, then black.
    const int row = 1;
    // The first tick moves the state on but leaves the blue. A change made just before a tick is
    // thus still shown for one full period.
    list_->FlashTick();
    EXPECT_EQ(list_->FlashStateOf(3, row), QuotListModel::FlashShown);
    EXPECT_EQ(Cell(3, row).GetBackColor(), 0xFF0000u);
    list_->FlashTick();
    EXPECT_EQ(list_->FlashStateOf(3, row), 0);
    EXPECT_EQ(Cell(3, row).GetBackColor(), 0u);
    // Without the flash flag a change shows but does not flash.
    QuoteRecord r = Record("600001", 12);
    r.cur = 20;
    list_->FillRow(row, r, false);
    EXPECT_EQ(Text(2, row), "20.00");
    EXPECT_EQ(list_->FlashStateOf(2, row), 0);
}

TEST_F(ListFixture, FlashRestartedBetweenTicksLastsItsFullTime)
{
    // Refreshes come faster than the flash clock: a number that changes,
    // settles and changes again before the next tick is one flashing cell.
    list_->UpdateFromMap(MapOf({Record("600001", 10, 100)}), true);
    for (double volume : {101.0, 101.0, 102.0})
        list_->FillRow(0, Record("600001", 10, volume), true);
    // If the second change queued the cell again, one tick could take it through both steps and
    // end the flash at once.
    ASSERT_EQ(list_->FlashStateOf(5, 0), QuotListModel::FlashNew);
    list_->FlashTick();
    EXPECT_EQ(list_->FlashStateOf(5, 0), QuotListModel::FlashShown);
    EXPECT_EQ(Cell(5, 0).GetBackColor(), 0xFF0000u);
    list_->FlashTick();
    EXPECT_EQ(list_->FlashStateOf(5, 0), 0);
    EXPECT_EQ(Cell(5, 0).GetBackColor(), 0u);
}

TEST_F(ListFixture, PriceColoursAgainstThePreviousClose)
{
    QuotaColumnTable t = BuildQuotaColumnTable();
    t.order = {{0, 0}, {1, 4}, {2, 15}, {3, 55}};
    for (CQuotaColItem& item : t.items)
        item.visible = item.fieldId == 0 || item.fieldId == 4 || item.fieldId == 15 || item.fieldId == 55;
    Build(t);
    struct Case {
        double cur;
        std::string price, change;
        platform::COLORREF priceColour, changeColour;
    };
    // In binary, 9.99 - 10 comes out a little short of -0.01 yet must show as -0.01, so a bare cut
    // to two decimals would not do. The change takes its colour from the shown amount: at 9.996 it
    // reads 0.00 and is white, while the price, below 10, is green.
    const Case cases[] = {
        {10.5, "10.50", "0.50", 0x0000FF, 0x0000FF},
        {9.99, "9.99", "-0.01", 0x00FF00, 0x00FF00},
        {10.01, "10.01", "0.01", 0x0000FF, 0x0000FF},
        {9.996, "9.99", "0.00", 0x00FF00, 0xFFFFFF}, // a change of -0.004 shows 0.00 in white
        {10, "10.00", "0.00", 0xFFFFFF, 0xFFFFFF}, // an unchanged price: the text "0" in a number cell
    };
    for (const Case& c : cases) {
        QuoteRecord r = Record("600001", 10);
        r.cur = c.cur;
        list_->FillRow(-1, r, false);
        const int row = grid_.GetNumberRows() - 1;
        EXPECT_EQ(Text(2, row), c.price);
        EXPECT_EQ(Text(3, row), c.change) << c.cur;
        EXPECT_EQ(Cell(2, row).GetTextColor(), c.priceColour) << c.cur;
        EXPECT_EQ(Cell(3, row).GetTextColor(), c.changeColour) << c.cur;
        // The highlighted text has the same colour, so a selected row still shows rise and fall.
        EXPECT_EQ(Cell(3, row).GetHTextColor(), c.changeColour);
    }
}

TEST_F(ListFixture, RowsPastTheEndAndUnknownCodes)
{
    list_->UpdateFromMap(MapOf({Record("600001")}), true);
    // Row 1 is one past the single row. FillRow appends for -1, but an index such as 1 or -5 that
    // names no row changes nothing.
    list_->FillRow(1, Record("600009"), true);
    list_->FillRow(-5, Record("600009"), true);
    EXPECT_EQ(grid_.GetNumberRows(), 1);
    // An unknown code gets a new row at the end, unlike FillRow with an index out of range.
    list_->UpdateRowByCode("600009", 1, Record("600009"));
    ASSERT_EQ(grid_.GetNumberRows(), 2);
    EXPECT_EQ(Text(0, 1), "2");
    EXPECT_EQ(list_->RowOfCode("600009"), 1);
}

TEST_F(ListFixture, SelectionMarkAndMessages)
{
    list_->UpdateFromMap(MapOf({Record("600001"), Record("600002"), Record("600003")}), true);
    // Drops whatever the fill posted, so the count below belongs to SelectRow alone.
    posted_.clear();
    list_->SelectRow(1);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(Cell(c, 1).GetBorder(), gridkit::BorderBottom);
        EXPECT_EQ(Cell(c, 1).GetBorderColor(), 0xAC8000u);
    }
    ASSERT_EQ(posted_.size(), 1u);
    EXPECT_EQ(posted_[0].msg, UM_QUOTE_ROW_SELECTED);
    EXPECT_EQ(posted_[0].w, 6u);
    EXPECT_EQ(posted_[0].l, 1);
    EXPECT_EQ(grid_.GetCurrentRow(), 1);

    // Down moves the mark; every key goes on to the board.
    posted_.clear();
    EXPECT_TRUE(list_->KeyDown(gridkit::VK_DOWN));
    EXPECT_EQ(Cell(0, 1).GetBorder(), gridkit::BorderNone);
    EXPECT_EQ(Cell(0, 2).GetBorder(), gridkit::BorderBottom);
    // The new selection is posted before the key is passed on, so a receiver gets the key with the
    // row already changed.
    EXPECT_EQ(Messages(), (std::vector<unsigned>{UM_QUOTE_ROW_SELECTED, WM_KEYDOWN}));
    EXPECT_EQ(posted_[1].w, static_cast<platform::WPARAM>(gridkit::VK_DOWN));

    // Down on the last row does nothing but forward the key.
    posted_.clear();
    list_->KeyDown(gridkit::VK_DOWN);
    // The mark already stands on row 2, the last one, so no second selection message is sent.
    EXPECT_EQ(Messages(), (std::vector<unsigned>{WM_KEYDOWN}));
    EXPECT_FALSE(list_->KeyDown(gridkit::VK_RETURN));

    // Up from the first row removes the mark and selects nothing.
    list_->SelectRow(0);
    posted_.clear();
    list_->KeyDown(gridkit::VK_UP);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(Cell(0, r).GetBorder(), gridkit::BorderNone);
    EXPECT_EQ(Messages(), (std::vector<unsigned>{WM_KEYDOWN}));

    posted_.clear();
    list_->DoubleClicked(2, 2);
    // Selecting comes first, so the receiver knows the row before it is told to open it.
    EXPECT_EQ(Messages(), (std::vector<unsigned>{UM_QUOTE_ROW_SELECTED, UM_QUOTE_OPEN_ROW}));
    EXPECT_EQ(posted_[1].w, 2u);
    EXPECT_EQ(posted_[1].l, 2);
}

TEST(QuotListBestFit, NeedAgainstTheAvailableWidth)
{
    // A need that fits gets 2 more. The comparison is made before that addition, so 300 in 300
    // gives 302, while 301 is held to the 300 available.
    EXPECT_EQ(QuotListModel::FittedWidth(80, 300), 82);
    EXPECT_EQ(QuotListModel::FittedWidth(300, 300), 302);
    EXPECT_EQ(QuotListModel::FittedWidth(301, 300), 300);
}
