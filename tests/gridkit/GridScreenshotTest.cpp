// The grids as a person sees them: a quote board, a trading list and a
// transfer list with skinned bars, saved in the build's artifacts folder.
// The checks make sure the picture holds readable cells, not blank areas.
#include "gridkit/UGCtrl.h"
#include "platform/Fonts.h"
#include "platform/QtColor.h"

#include "support/ImageChecks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <functional>

using namespace gridkit;

namespace {

// Fills a black board with locked columns, headings in row -1 and coloured numbers. The column
// widths add up to 440 in a control 390 wide, so the last column is partly out of view.
void QuoteBoard(CUGCtrl& g)
{
    const int f0 = g.AddFont("宋体", 16, 400);
    const int f1 = g.AddFont("宋体", 18, 700);
    g.SetDefFont(f0);
    // Changes a copy of the grid default and writes it back, which keeps the properties not
    // mentioned here.
    CUGCell def;
    g.GetGridDefault(&def);
    def.SetBackColor(0);
    def.SetHBackColor(0);
    def.SetTextColor(0xC0C0C0);
    g.SetGridDefault(def);
    g.SetSH_Width(0);
    g.SetNumberCols(6);
    g.LockColumns(3);
    g.SetTH_Height(30);
    const char* titles[] = {"序号", "代码", "名称", "昨收", "总额(万)", "总手"};
    for (int c = 0; c < 6; ++c) {
        CUGCell h;
        h.SetBackColor(0);
        h.SetTextColor(0xFFFFFF);
        h.SetBorder(BorderBottom);
        h.SetBorderColor(0x989898);
        h.SetAlignment(AlignRight | AlignVCenter);
        h.SetFont(f1);
        h.SetText(titles[c]);
        g.SetCell(c, -1, h);
        g.SetColWidth(c, c == 2 ? 90 : 70);
    }
    g.AddTab("行情汇总", 0);
    g.SetNumberRows(8);
    for (int r = 0; r < 8; ++r) {
        g.SetRowHeight(r, 25);
        g.QuickSetNumber(0, r, r + 1);
        g.QuickSetText(1, r, "60000" + std::to_string(r));
        g.QuickSetText(2, r, "商品" + std::to_string(r));
        for (int c = 3; c < 6; ++c) {
            CUGCell cell;
            // Varies by row and column so that neighbouring cells differ: row 2, column 4 gives
            // 1234.5 + 14.5 + 4 = 1253.
            cell.SetNumber(1234.5 + r * 7.25 + c);
            cell.SetNumberDecimals(c == 5 ? 0 : 2);
            cell.SetAlignment(AlignRight | AlignVCenter);
            // COLORREF keeps red in the lowest byte, so 0x0000FF is red. Rows 0, 3 and 6 are red,
            // 1, 4 and 7 green, 2 and 5 grey.
            cell.SetTextColor(r % 3 == 0 ? 0x0000FF : (r % 3 == 1 ? 0x00FF00 : 0xC0C0C0));
            cell.SetBackColor(r == 2 && c == 4 ? 0xFF0000 : 0); // a flashing number
            g.SetCell(c, r, cell);
        }
    }
    // Runs after the cells are filled, because SetCell replaces a whole cell and would drop the
    // border. The comma joins both calls into one loop body.
    for (int c = 0; c < 6; ++c)
        g.QuickSetBorder(c, 1, BorderBottom), g.QuickSetBorderColor(c, 1, 0xAC8000);
}

// Fills a list of four orders and a summary row, with settings kept in column defaults so that the
// rows below need only their values and colours.
void TradingList(CUGCtrl& g, CUGSortArrowType& arrow)
{
    g.SetCurrentCellMode(CellModeHighlight);
    g.SetMultiSelectMode(true);
    g.SetDefFont(g.AddFont("宋体", 12, 400));
    g.SetNumberCols(4);
    g.SetHighlightRow(true);
    g.SetSH_Width(0);
    const char* titles[] = {"", "代码", "买卖方向", "成交金额"};
    const int arrowId = g.AddCellType(&arrow);
    for (int c = 0; c < 4; ++c) {
        CUGCell def;
        g.GetGridDefault(&def);
        def.SetTextColor(0);
        def.SetBackColor(0xC5D0D4);
        def.SetHBackColor(0xBCBCBC);
        def.SetHTextColor(0);
        def.SetAlignment(AlignRight | AlignVCenter);
        if (c == 3) {
            def.SetNumberDecimals(2);
            def.SetNumberGrouped(true);
        }
        // Stored before the title goes in, so the column default carries no text; the same object
        // then becomes the heading.
        g.SetColDefault(c, def);
        def.SetText(titles[c]);
        g.SetCell(c, -1, def);
        g.SetColWidth(c, c == 0 ? 40 : 75);
    }
    // Set after the heading cell was written, as that write would have replaced the type and its
    // arrow direction.
    g.QuickSetCellType(3, -1, arrowId);
    g.QuickSetCellTypeEx(3, -1, SortArrowDown);
    g.SetNumberRows(5);
    const char* sides[] = {"买入", "卖出", "买入", "卖出"};
    for (int r = 0; r < 4; ++r) {
        g.QuickSetCellType(0, r, CellTypeCheckBox);
        g.QuickSetCellTypeEx(0, r, CheckBoxCheckMark | CheckBoxUseAlign);
        g.QuickSetAlignment(0, r, AlignCenter | AlignVCenter);
        g.QuickSetBool(0, r, r == 1);
        g.QuickSetText(1, r, "10000" + std::to_string(r));
        g.QuickSetText(2, r, sides[r]);
        // The amounts are 1, 2, 3 and 4 times 1234.5, which add up to the 12345 in the summary
        // row.
        g.QuickSetNumber(3, r, 1234.5 * (r + 1));
        for (int c = 0; c < 4; ++c) {
            g.QuickSetBackColor(c, r, r % 2 ? 0xFFFFFF : 0xFFFEF2);
            const COLORREF colour = r % 2 ? 0x008000 : 0x0000FF;
            g.QuickSetTextColor(c, r, colour);
            // Highlight text gets the row's own colour; otherwise the column's black would replace
            // it on the selected row.
            g.QuickSetHTextColor(c, r, colour);
        }
    }
    g.QuickSetText(0, 4, "汇总");
    g.QuickSetNumber(3, 4, 12345.0);
    // Row 2 is even and therefore red, which the check of the selected row relies on.
    g.GotoCell(1, 2);
}

// Fills a black list whose last column holds buttons drawn by the given cell type.
void TransferList(CUGCtrl& g, CUGButtonType& button)
{
    g.SetCurrentCellMode(CellModeHighlight);
    g.SetHighlightRow(true);
    g.SetDefFont(g.AddFont("宋体", 12, 400));
    CUGCell def;
    g.GetGridDefault(&def);
    def.SetTextColor(0xC0C0C0);
    def.SetBackColor(0);
    def.SetHBackColor(0xBCBCBC);
    def.SetHTextColor(0);
    def.SetAlignment(AlignRight | AlignVCenter);
    g.SetGridDefault(def);
    g.SetSH_Width(0);
    g.SetTH_Height(25);
    g.SetNumberCols(3);
    const char* titles[] = {"单号", "价格", "操作"};
    for (int c = 0; c < 3; ++c) {
        CUGCell h = def;
        h.SetText(titles[c]);
        // Only the first heading has a left edge and only the last a right edge, so the three
        // cells together form one red frame.
        h.SetBorder(BorderTop | BorderBottom | (c == 0 ? BorderLeft : 0) | (c == 2 ? BorderRight : 0));
        h.SetBorderColor(0x0000FF);
        g.SetCell(c, -1, h);
        g.SetColWidth(c, c == 2 ? 70 : 50);
    }
    const int id = g.AddCellType(&button);
    g.SetNumberRows(12);
    for (int r = 0; r < 12; ++r) {
        g.QuickSetText(0, r, std::to_string(1000 + r));
        CUGCell price;
        price.SetNumber(12.5 + r);
        price.SetNumberDecimals(2);
        // Sets no colours or alignment, so the price takes them from the grid default.
        g.SetCell(1, r, price);
        CUGCell b;
        b.SetText("成交申报");
        b.SetCellType(id);
        b.SetCellTypeEx(ButtonUseCellColors);
        b.SetTextColor(0x0099FF);
        b.SetBackColor(0x2D2D2D);
        // Normal and highlight colours are equal, so the button looks the same when its row is
        // highlighted.
        b.SetHTextColor(0x0099FF);
        b.SetHBackColor(0x2D2D2D);
        g.SetCell(2, r, b);
    }
}

} // namespace

// Builds three grids on one panel, renders it to an image and counts pixels of expected colours in
// fixed areas. The counts are low minimums, so small differences in font drawing do not matter,
// but an empty area fails.
TEST(GridScreenshot, ThreeGrids)
{
    // Comes before the grids add their fonts, so that the substitutions are already in place when
    // text is drawn.
    platform::InstallFontSubstitutions();
    const QString dir = QStringLiteral(VELMORA_ARTIFACTS_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));

    QWidget panel;
    panel.resize(900, 280);
    panel.setAutoFillBackground(true);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, platform::ToQColor(0xF0F0F0));
    panel.setPalette(pal);

    CUGCtrl quote, list, transfer;
    CUGSortArrowType arrow;
    CUGButtonType button;
    quote.CreateGrid(QRect(5, 5, 390, 270), &panel, 23422);
    list.CreateGrid(QRect(400, 5, 300, 160), &panel, 1014);
    transfer.UseSkinnedScrollBars(true);
    transfer.CreateGrid(QRect(705, 5, 190, 270), &panel, 1056);
    QuoteBoard(quote);
    TradingList(list, arrow);
    TransferList(transfer, button);
    panel.show();
    // Waits until the window is on screen, then handles pending events, so that layout and
    // painting have settled before the picture is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QApplication::processEvents();

    const QImage img = panel.grab().toImage();
    // Saved ahead of the pixel checks, so the picture is there to look at when one of them fails.
    ASSERT_TRUE(img.save(dir + "/gridkit.png"));

    // Quote board: white heading text on black, coloured numbers in the rows.
    EXPECT_GT(CountPixels(img, QRect(5, 5, 390, 30), [](QColor c) { return c.lightness() > 200; }), 40);
    // Starts at y 35, below the heading of 30, and covers eight rows of 25. Low green and blue
    // limits leave out the grey and green numbers and the blue cell.
    EXPECT_GT(CountPixels(img, QRect(215, 35, 180, 200), [](QColor c) { return c.red() > 180 && c.green() < 80 && c.blue() < 80; }), 20);
    // Trading list: the selected row keeps its red text on the grey highlight.
    const QRect selected(440, 5 + 20 + 2 * 20, 230, 20);
    // The area begins at x 440, past the 40 wide tick box column, and at y 65, below the heading
    // and two rows of 20. An exact match works because the highlight is a flat fill.
    EXPECT_GT(CountPixels(img, selected, [](QColor c) { return c == QColor(0xBC, 0xBC, 0xBC); }), 200);
    // The grey of the highlight has a green value of 188 and cannot pass as red text.
    EXPECT_GT(CountPixels(img, selected, [](QColor c) { return c.red() > 200 && c.green() < 80; }), 10);
    // Transfer list: the buttons' orange text and the skinned bar beside them.
    EXPECT_GT(CountPixels(img, QRect(705 + 100, 30, 70, 240), [](QColor c) { return c.red() > 200 && c.green() > 100 && c.blue() < 60; }), 10);
    QWidget* bar = transfer.GetScrollBarCtrl(SB_VERT);
    ASSERT_NE(bar, nullptr);
    // Compares the runtime class name, which tells the skinned bar from a plain one; QByteArray
    // makes it a comparison of contents, not of pointers.
    EXPECT_EQ(bar->metaObject()->className(), QByteArray("gridkit::CUGVScrollX"));
}
