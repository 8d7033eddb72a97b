// The trading list views and the function tree offscreen: what they post to
// the controller, how answers reach their grids, export, date checks, login.
#include "trade/CTradeListGrid.h"
#include "trade/CViewBargainHistoryP.h"
#include "trade/CViewBargainP.h"
#include "trade/CViewConsignInQueryP.h"
#include "trade/CViewFuncTreeP.h"
#include "trade/CViewOrderP.h"
#include "trade/CViewPurchaseOrderP.h"
#include "trade/TemplateControls.h"
#include "trade/TradeMessages.h"
#include "trade/TradeViews.h"

#include "common/CommandMessages.h"
#include "common/FrameMessages.h"
#include "controls/CColorStatic.h"
#include "platform/MessageBox.h"
#include "trade/TradeTestSupport.h"
#include "TemplatePlace.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

using namespace trade;
using tradetest::Answer;
using tradetest::Row;

// Posted window messages and layout work are handled only when a test calls this, so a check
// placed before it sees the state from before their delivery.
void Pump()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents();
}

// Gives a view its post callback and login data, as registering it with the controller does.
struct Posts {
    // The callback keeps a pointer to this object, so a Posts must stay where it was built for as
    // long as the view can post. Each message is cloned because the pointer is only lent for the
    // call.
    explicit Posts(IPkRgTransView& view)
    {
        // The callback is in place before the login data is pushed, so a request sent in response
        // to the login data would be recorded too. The checks that nothing was sent depend on this
        // order.
        view.SetPostCallback([this](const INTER_PACK* m) { sent.emplace_back(m->Clone()); });
        IPCS_VIEW_INIT_DATA init;
        init.loginData.AddField("fund_account", "10000001");
        init.loginData.AddField("password", "888888");
        init.loginData.AddField("account_content", "10000001");
        view.Push(&init);
    }
    // The cast assumes that post i is a network request. An index past the end throws from at()
    // and fails the test instead of reading beyond the list.
    int Command(size_t i) const
    {
        return static_cast<const INTER_PACK_NET_SEND&>(*sent.at(i)).pack->command;
    }
    std::vector<std::unique_ptr<INTER_PACK>> sent;
};

// Follows the delivery order of asking Accept first and pushing only what was accepted. The pump
// afterwards lets work that the view posted to itself finish before the test looks at the result.
void Offer(IPackRegist& receiver, const INTER_PACK& message)
{
    if (receiver.Accept(&message))
        receiver.Push(&message);
    Pump();
}

const Row kOk = {{"error_no", "0"}, {"error_info", ""}};

// Puts the success fields in front of a row's own pairs. In an answer of several rows only the
// first one is wrapped, as in the day orders test.
Row WithError(Row row)
{
    row.insert(row.begin(), kOk.begin(), kOk.end());
    return row;
}

TEST(TradeListGridTest, HeadingPressSortsAndTheCheckColumnDoesNot)
{
    CConsignPWithdrawGrid grid;
    grid.CreateGrid(QRect(0, 0, 600, 200), nullptr, 1014);
    ASSERT_EQ(grid.GetNumberCols(), 10);
    grid.SetNumberRows(3);
    for (int r = 0; r < 3; ++r) {
        GridAddCheckCell(grid.Model(), r);
        // Column 7 gets 3, 2, 1 from top to bottom, so an ascending sort must visibly reverse the
        // rows.
        grid.QuickSetNumber(7, r, 3 - r);
    }
    grid.show();
    QTest::mouseClick(grid.GetGridWidget(), Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(grid.Sort().SortColumn(), TradeGridSort::kNone) << "column 0 holds the check boxes";
    // Column 7 starts at 560: the sort runs when the button goes down.
    QTest::mousePress(grid.GetGridWidget(), Qt::LeftButton, {}, QPoint(570, 10));
    EXPECT_EQ(grid.Sort().SortColumn(), 7);
    // The smallest value has moved from the last row to the first, shown with two decimals. This
    // is checked before the release, which proves that the press alone did the sorting.
    EXPECT_EQ(grid.QuickGetText(7, 0), "1.00");
    QTest::mouseRelease(grid.GetGridWidget(), Qt::LeftButton, {}, QPoint(570, 10));
    EXPECT_TRUE(grid.Sort().Ascending()) << "the release does not sort again";
    // The kit has toggled the clicked box before it notifies.
    grid.QuickSetBool(0, 2, true);
    grid.OnCellTypeNotify(gridkit::CellTypeCheckBox, 0, 2, gridkit::NotifyCheckBoxSet, 1);
    grid.QuickSetBool(0, 1, true);
    grid.OnCellTypeNotify(gridkit::CellTypeCheckBox, 0, 1, gridkit::NotifyCheckBoxSet, 1);
    // Row 2 was ticked first and row 1 second, and only row 1 is still ticked. Ticking one box
    // clears the other, so the grid holds at most one checked row.
    EXPECT_TRUE(GridIsRowChecked(grid.Model(), 1));
    EXPECT_FALSE(GridIsRowChecked(grid.Model(), 2));
}

TEST(TradeViewsTest, DayOrdersQueryOnActivationAndFillFromTheirOwnAnswer)
{
    CViewConsignInQueryP view;
    Posts posts(view);
    view.resize(600, 400);
    view.show();
    Pump();
    EXPECT_TRUE(posts.sent.empty()) << "the first display sends nothing";
    // The message is only queued here and reaches the view in the Pump that follows. Activation,
    // not display, is what starts this view's query.
    ASSERT_TRUE(platform::PostWindowMessage(&view.m_hWnd, UM_VIEW_ACTIVATE, 0, 0));
    Pump();
    ASSERT_EQ(posts.sent.size(), 1u);
    // Requests and answers are numbered differently: the view posts command 668, and the rows come
    // back under function 431.
    EXPECT_EQ(posts.Command(0), 668);

    // The requester is the view's own number plus 1000, so the answer has the right function but
    // belongs to somebody else. The list must stay empty.
    const auto other = Answer(431, {WithError({{"entrust_no", "9"}})}, view.Model().Requester() + 1000);
    Offer(view, *other);
    EXPECT_TRUE(GridShowsEmptyRow(view.Grid().Model())) << "another requester's answer";

    const auto mine = Answer(431,
                             {WithError({{"entrust_no", "5"}, {"entrust_bs", "1"}, {"entrust_amount", "10"}}),
                              {{"entrust_no", "6"}, {"entrust_bs", "2"}, {"entrust_amount", "20"}}},
                             view.Model().Requester());
    Offer(view, *mine);
    // Two orders and the summary row make three. The summary stands last, at row 2, and its column
    // 7 adds the amounts of both entrust_bs values: 10 + 20 = 30.
    ASSERT_EQ(view.Grid().GetNumberRows(), 3);
    EXPECT_EQ(view.Grid().QuickGetText(0, 2), "汇总");
    EXPECT_EQ(view.Grid().QuickGetText(7, 2), "30");

    IPCS_LOGIN login;
    Offer(view, login);
    EXPECT_TRUE(GridShowsEmptyRow(view.Grid().Model())) << "a new login empties the list";
    EXPECT_EQ(posts.sent.size(), 2u) << "and queries again";
}

TEST(TradeViewsTest, ExportWritesTheGridAndReportsFailures)
{
    // The process id in the folder name keeps test runs going on at the same time out of each
    // other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("velmora_views_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    CViewBargainP view;
    Posts posts(view);
    view.show();
    // No requester is given, so the answer carries 0, and this view takes it all the same.
    Offer(view, *Answer(432, {WithError({{"stock_code", "A1"}, {"business_amount", "100"}, {"date", "20130506"}})}));
    std::string proposed;
    const std::string path = (dir / "deals.csv").string();
    // The chooser stands in for the file dialog: it receives the proposed name and returns the
    // path to write. The proposed name only has to begin with the list's name, so the rest of it
    // is left open.
    view.SetExportChooser([&](const std::string& name) -> std::optional<std::string> {
        proposed = name;
        return path;
    });
    ASSERT_EQ(view.Export(), 1);
    EXPECT_EQ(proposed.substr(0, 7), "Bargain");
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string csv = bytes.str();
    // Three lines with two line ends: the last line, the summary, is not closed by a newline.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << "headings, one deal, the summary";

    std::vector<QString> boxes;
    // The hook answers each box with OK, so no modal dialog can hold up the test, and it collects
    // the texts so that they can be counted.
    platform::ScopedMessageBoxHook hook([&](const platform::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return platform::IDOK;
    });
    // The folder "missing" is never created, so the file cannot be opened. Export must then return
    // 0 and show exactly one box.
    view.SetExportChooser([&](const std::string&) { return (dir / "missing" / "x.csv").string(); });
    EXPECT_EQ(view.Export(), 0);
    EXPECT_EQ(boxes.size(), 1u) << "a failed export is told";
    std::filesystem::remove_all(dir);
}

TEST(TradeViewsTest, DealHistoryChecksItsRangeAndResetsOnLogin)
{
    CViewBargainHistoryP view;
    Posts posts(view);
    view.show();
    Pump();
    EXPECT_EQ(view.StartPicker()->date(), QDate::currentDate());
    std::vector<QString> boxes;
    platform::ScopedMessageBoxHook hook([&](const platform::MessageBoxRequest& r) {
        boxes.push_back(r.text + "|" + r.caption);
        return platform::IDOK;
    });
    view.StartPicker()->setDate(QDate(2013, 5, 7));
    // The end lies one day before the start, so the click must stop at the message box and post
    // nothing.
    view.EndPicker()->setDate(QDate(2013, 5, 6));
    view.QueryButton()->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QStringLiteral("开始日期大于结束日期,请修改!|提示"));
    EXPECT_TRUE(posts.sent.empty());

    // Moving only the start makes the range valid again, from 5 January to 6 May 2013, and the
    // same button now posts one request.
    view.StartPicker()->setDate(QDate(2013, 1, 5));
    view.QueryButton()->click();
    ASSERT_EQ(posts.sent.size(), 1u);
    EXPECT_EQ(posts.Command(0), 672);
    // The same message that makes the day orders view query must leave the count at one here; this
    // list is asked for only by its button.
    platform::PostWindowMessage(&view.m_hWnd, UM_VIEW_ACTIVATE, 0, 0);
    Pump();
    EXPECT_EQ(posts.sent.size(), 1u) << "showing the view again does not query";

    Offer(view, *Answer(441, {WithError({{"stock_code", "A1"}, {"occur_amount", "3"}})}, view.Model().Requester()));
    // One record and the summary row.
    EXPECT_EQ(view.Grid().GetNumberRows(), 2);
    IPCS_LOGIN login;
    Offer(view, login);
    // The end picker stood at 6 May 2013, so today's date can only come from the reset that the
    // login caused. The rows go as well, since they belonged to the earlier login.
    EXPECT_EQ(view.EndPicker()->date(), QDate::currentDate());
    EXPECT_TRUE(GridShowsEmptyRow(view.Grid().Model()));
}

TEST(TradeViewsTest, FundsViewSendsFundsFirstAndShowsTheFigures)
{
    CViewOrderP view;
    Posts posts(view);
    view.show();
    EXPECT_EQ(view.Figure(0)->GetStoredText(), QStringLiteral("-"));
    view.QueryButton()->click();
    // One click sends two requests, and their order is part of the check: 562 for the funds comes
    // before 551 for the positions.
    ASSERT_EQ(posts.sent.size(), 2u);
    EXPECT_EQ(posts.Command(0), 562);
    EXPECT_EQ(posts.Command(1), 551);
    Offer(view, *Answer(405, {{{"error_no", "0"}, {"current_balance", "1"}, {"fund_balance", "1000.5"},
                               {"enable_balance", "800.25"}, {"market_value", "12.5"}, {"asset_balance", "1013"}}}));
    EXPECT_EQ(view.Figure(0)->GetStoredText(), QStringLiteral("800.25"));
    // This figure is not a field of the answer but a difference: fund_balance 1000.5 less
    // enable_balance 800.25 gives 200.25. Figures 0 and 3 show enable_balance and asset_balance as
    // they came.
    EXPECT_EQ(view.Figure(1)->GetStoredText(), QStringLiteral("200.25"));
    EXPECT_EQ(view.Figure(3)->GetStoredText(), QStringLiteral("1013"));
    Offer(view, *Answer(403, {WithError({{"stock_code", "A001"}, {"market_value", "12.5"}})}));
    EXPECT_EQ(view.Grid().GetNumberRows(), 2);
    // Row 0 is the position and row 1 the summary, so this is the total of column 5. With a single
    // position it equals that position's 12.5, written with two decimals.
    EXPECT_EQ(view.Grid().QuickGetText(5, 1), "12.50");
}

TEST(TradeViewsTest, DeliveryFitsColumnsAndHasNoSummary)
{
    CViewPurchaseOrderP view;
    Posts posts(view);
    view.show();
    view.QueryButton()->click();
    ASSERT_EQ(posts.sent.size(), 1u);
    Offer(view, *Answer(338, {WithError({{"date", "20130506"}, {"business_name", "买入交割买入交割买入交割"}})},
                        view.Model().Requester()));
    // One record gives one row here, where the other lists would add a summary. The next check
    // makes sure that this row is not itself the summary.
    ASSERT_EQ(view.Grid().GetNumberRows(), 1);
    EXPECT_NE(view.Grid().QuickGetText(0, 0), "汇总");
    // The business name has twelve characters, too many for a width of 75, so the column can only
    // pass if it was widened after the rows came in.
    EXPECT_GT(view.Grid().GetColWidth(2), 75) << "fitted to its long text";
}

TEST(TradeViewsTest, ListViewsStandOnTheirTemplatesAndTheFrameFollowsTheSize)
{
    struct Case {
        const char* name;
        // A function rather than a finished view, so each case builds its view only when its turn
        // comes and drops it before the next.
        std::function<std::unique_ptr<CTradeListView>()> make;
        int templateId;
        int ownControl; // one of the view's own controls
        QSize minimum;
    };
    const Case cases[] = {
        {"day orders", [] { return std::make_unique<CViewConsignInQueryP>(); }, kConsignInQueryTemplateId, 1032, {450, 300}},
        {"day deals", [] { return std::make_unique<CViewBargainP>(); }, kBargainTemplateId, 1032, {450, 300}},
        {"deal history", [] { return std::make_unique<CViewBargainHistoryP>(); }, kBargainHistoryTemplateId, 1004, {450, 300}},
        {"delivery", [] { return std::make_unique<CViewPurchaseOrderP>(); }, kPurchaseOrderTemplateId, 6054, {450, 300}},
        {"funds", [] { return std::make_unique<CViewOrderP>(); }, kOrderTemplateId, 1041, {400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CTradeListView> view = c.make();
        view->resize(720, 420);
        view->show();
        Pump();
        for (int id : {c.ownControl, 6063, 1049})
            EXPECT_EQ(FindControl(view.get(), id)->geometry(), TemplatePlace(c.templateId, id)) << id;
        // The second size lies below every minimum in the table, so the layout must stop shrinking
        // there. With a minimum of 450 by 300 the frame is 430 by 268 and the grid 426 by 231,
        // although the widget itself is only 200 by 120.
        for (QSize size : {QSize(720, 420), QSize(200, 120)}) {
            view->resize(size);
            Pump();
            const int w = std::max(size.width(), c.minimum.width());
            const int h = std::max(size.height(), c.minimum.height());
            EXPECT_EQ(FindControl(view.get(), 1036)->geometry(), QRect(0, 0, w, 25));
            EXPECT_EQ(FindControl(view.get(), 6082)->geometry(), QRect(10, 22, w - 20, h - 32));
            EXPECT_EQ(view->Grid().geometry(), QRect(12, 57, w - 24, h - 69));
            // The query button keeps its template place at both sizes; only the bar, the frame and
            // the grid follow the view.
            EXPECT_EQ(view->QueryButton()->geometry(), TemplatePlace(c.templateId, 6063));
        }
    }
}

TEST(TradeViewsTest, FactoryMakesTheViewsOfTheirIds)
{
    QWidget pane;
    for (int id : {kViewDayDeals, kViewDealHistory, kViewDayOrders, kViewFundsPositions, kViewDelivery,
                   kViewFunctionTree}) {
        const TradeView v = CreateTradeView(id, &pane);
        // The result offers one view in three roles, and a caller may use each of them, so none
        // may be null for a known id.
        EXPECT_TRUE(v.widget && v.receiver && v.window) << id;
    }
    // An id without a view gives a null widget instead of an error, so callers have to check for
    // it. The tree can send this id, as its first entry switches to 14.
    EXPECT_EQ(CreateTradeView(14, &pane).widget, nullptr) << "order entry is not built here";
}

class FuncTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the tree is filled, so a switch sent during filling would be recorded as
        // well. Messages of other types are passed over without a trace.
        tree.SetPostCallback([this](const INTER_PACK* m) {
            if (const auto* s = dynamic_cast<const IPCS_SWITCH_TRANS_VIEW*>(m))
                switches.push_back(s->viewId);
        });
        tree.FillDefault();
    }
    CViewFuncTreeP tree;
    std::vector<int> switches;
};

TEST_F(FuncTreeTest, EveryEntrySwitchesToItsView)
{
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    const std::vector<std::vector<int>> expected = {{14, 15, 16, 17, 13}, {11, 10, 8, 19, 9}};
    for (int root = 0; root < 2; ++root)
        for (int child = 0; child < 5; ++child) {
            // Cleared before each selection, so the comparison demands exactly one switch per
            // entry, not merely the right one among several.
            switches.clear();
            ASSERT_TRUE(tree.SelectByIndex(root, child));
            EXPECT_EQ(switches, std::vector<int>{expected[static_cast<size_t>(root)][static_cast<size_t>(child)]});
        }
    switches.clear();
    // The loop ended on this very entry, so it is still the current one.
    tree.SelectByIndex(1, 4);
    EXPECT_TRUE(switches.empty()) << "the selected item again: no change, nothing sent";
    // Both indexes are one past the end: the first root has children 0 to 4, and the roots run
    // from 0 to 2.
    EXPECT_FALSE(tree.SelectByIndex(0, 5));
    EXPECT_FALSE(tree.SelectByIndex(3, 0));
    EXPECT_TRUE(switches.empty()) << "a missing item changes nothing";
    tree.setCurrentItem(tree.topLevelItem(0));
    EXPECT_EQ(switches, std::vector<int>{14}) << "the root 交易 is order entry in mode 0";

    // The frame's way: one image per child, root by root.
    const char* texts[] = {"资金持仓", "当日申报"};
    const int data[] = {11, 10};
    const int images[] = {8, 9};
    tree.AddChildrenWithImages(1, 2, texts, data, images);
    // The two new children join the five from FillDefault instead of replacing them, so child 6 is
    // the last one added.
    EXPECT_EQ(tree.topLevelItem(1)->childCount(), 7);
    EXPECT_FALSE(tree.topLevelItem(1)->child(6)->icon(0).isNull());
    tree.AddChildrenWithImages(5, 2, texts, data, images); // no such root: nothing
}

TEST_F(FuncTreeTest, BroadcastsSelectByIndexAndByData)
{
    IPCS_PACK_TREE_SELECTITEM byIndex;
    byIndex.rootIndex = 0;
    byIndex.childIndex = 3;
    Offer(tree, byIndex);
    EXPECT_EQ(switches, std::vector<int>{17});
    IPCS_TRANS_TREE_NODE node;
    // Both a root and one of the children carry 11. The search by data must settle on the child,
    // which the text of the current item shows.
    node.node = 11;
    Offer(tree, node);
    EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("资金持仓")) << "the child, not the root with 11";
    node.node = 12; // only the root 更改密码 carries it
    Offer(tree, node);
    EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("资金持仓"));
    IPCS_LOGIN other;
    EXPECT_FALSE(tree.Accept(&other));
    // The whole record of the test: 17 from the selection by index and 11 from the selection by
    // data. Node 12 and the refused login added nothing.
    EXPECT_EQ(switches, (std::vector<int>{17, 11}));
}

} // namespace
