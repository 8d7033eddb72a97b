// The five trading lists without windows: what each sends, which answers it
// takes, how its records become rows, and answers routed to their requester.
#include "trade/DayOrdersModel.h"
#include "trade/DealListModel.h"
#include "trade/DeliveryModel.h"
#include "trade/FundsPositionsModel.h"
#include "trade/TradeGridRules.h"

#include "common/SyncMessages.h"
#include "protocol/AnswerRouting.h"
#include "protocol/TradeAnswer.h"
#include "trade/TradeTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace trade;
using tradetest::Answer;
using tradetest::Receiver;
using tradetest::Row;

// A successful answer without records still has one row, holding just the error fields.
const Row kOk = {{"error_no", "0"}, {"error_info", ""}};

// Only the arguments vary between orders. The rest is fixed on purpose: a report time of 93000
// that differs from the entrust time, and an amount of 100 that makes totals easy to follow.
Row Order(const char* no, const char* time, const char* bs, const char* status)
{
    return {{"entrust_no", no},         {"entrust_time", time}, {"report_time", "93000"},
            {"entrust_bs", bs},         {"entrust_status", status}, {"stock_code", "A001"},
            {"stock_name", "青花瓷"},   {"entrust_price", "2.01"},  {"entrust_amount", "100"}};
}

// Puts the error fields in front of a record, as in the first row of an answer. Both inserts go to
// the beginning, so error_no, inserted last, ends up first. The row is taken by value and the
// caller's copy stays as it was.
Row WithError(Row row)
{
    row.insert(row.begin(), {"error_info", ""});
    row.insert(row.begin(), {"error_no", "0"});
    return row;
}

std::vector<std::string> Column(const gridkit::GridModel& grid, int c)
{
    std::vector<std::string> out;
    for (int r = 0; r < grid.GetNumberRows(); ++r)
        out.push_back(grid.QuickGetText(c, r));
    return out;
}

// Gives a grid with its columns set and no rows. The tests pass a fresh TradeGridSort to each
// fill, so the rows appear in the order the model chose.
gridkit::GridModel Grid(TradeGridKind kind)
{
    gridkit::GridModel grid;
    SetupTradeGrid(grid, GridSpecOf(kind));
    return grid;
}

// Follows one query from Activate to the grid. AcceptPack only says whether a message concerns
// this list; TakeAnswer stores the records and ends the pending query.
TEST(DayOrdersModelTest, QueriesNewestFirstAndIgnoresAnswersItDidNotAskFor)
{
    Receiver receiver;
    DayOrdersModel model;
    ASSERT_TRUE(model.Activate(receiver));
    ASSERT_EQ(receiver.posted.size(), 1u);
    EXPECT_EQ(receiver.Sent(0).requester, model.Requester());
    EXPECT_EQ(*receiver.Request(0).Find("password"), "888888");
    EXPECT_TRUE(model.QueryPending());

    const auto answer = Answer(431, {WithError(Order("11", "20130506093000", "1", "W")),
                                     Order("12", "20130506101500", "2", "22"), Order("13", "20130506101500", "3", "")},
                               model.Requester());
    EXPECT_TRUE(model.AcceptPack(answer.get()));
    ASSERT_TRUE(model.TakeAnswer(*answer));
    EXPECT_FALSE(model.QueryPending());

    auto grid = Grid(TradeGridKind::Consign);
    FillTradeList(grid, TradeGridSort{}, model.Rows());
    // Order 11 is from 09:30, while 12 and 13 share 10:15; the tie keeps the order in which the
    // server sent them.
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"12", "13", "11", "汇总"})) << "later orders first";
    // W has a text of its own, while "22" and an empty status both fall back to the undefined
    // text. The summary row leaves the column blank.
    EXPECT_EQ(Column(grid, 2), (std::vector<std::string>{"未定义", "未定义", "待确认", ""}));
    // The entrust time of this order is 10:15, so the cell can only come from report_time, whose
    // five digits 93000 are padded to six.
    EXPECT_EQ(grid.QuickGetText(1, 0), "09:30:00") << "report_time is shown";
    EXPECT_EQ(grid.QuickGetText(6, 0), "2.01");
    // Three orders of 100 each.
    EXPECT_EQ(grid.QuickGetText(7, 3), "300");
    // Direction 2 takes the sell colour, 1 the buy colour, and 3 stays plain. The rows are read in
    // display order, so order 11 is row 2.
    gridkit::CUGCell cell;
    grid.GetResolvedCell(0, 0, &cell);
    EXPECT_EQ(cell.GetTextColor(), kSellRowColor);
    grid.GetResolvedCell(0, 2, &cell);
    EXPECT_EQ(cell.GetTextColor(), kBuyRowColor);
    grid.GetResolvedCell(0, 1, &cell);
    EXPECT_EQ(cell.GetTextColor(), kPlainRowColor);

    // No query pending: the same answer changes nothing.
    const auto another = Answer(431, {kOk}, model.Requester());
    // Had it been taken, this answer without records would have emptied the list; the three
    // records show that the pending check comes first.
    EXPECT_FALSE(model.TakeAnswer(*another));
    EXPECT_EQ(model.Records().size(), 3u);

    // A consign push is let through as well, although it is not a list answer.
    IPCS_PACK_CONSIGN consign;
    EXPECT_TRUE(model.AcceptPack(&consign));
    const auto deals = Answer(432, {kOk});
    EXPECT_FALSE(model.AcceptPack(deals.get())) << "another list's answer";

    Receiver silent(false);
    EXPECT_FALSE(model.SendQuery(silent)) << "no post callback: nothing sent";
}

TEST(DayOrdersModelTest, ZeroRowAndErrorAnswersShowThePlaceholder)
{
    Receiver receiver;
    DayOrdersModel model;
    auto grid = Grid(TradeGridKind::Consign);
    // A success without records and a failure must look the same in the grid, so both go through
    // one model and one grid.
    for (const Row& first : {kOk, Row{{"error_no", "-1"}, {"error_info", "bad"}}}) {
        // Each round needs a new query, because TakeAnswer refuses an answer when none is pending.
        model.Activate(receiver);
        ASSERT_TRUE(model.TakeAnswer(*Answer(431, {first})));
        EXPECT_TRUE(model.Records().empty()) << "the error fields alone are not an order";
        FillTradeList(grid, TradeGridSort{}, model.Rows());
        EXPECT_TRUE(GridShowsEmptyRow(grid));
    }
}

// Both models ask function 431, so the function number alone cannot tell their answers apart; the
// requester that the routing hands back has to.
TEST(AnswerRoutingTest, TwoRequestersOfOneFunctionEachGetTheirOwnRows)
{
    Receiver receiver;
    DayOrdersModel dayOrders;
    DayOrdersModel cancelList; // asks the same function
    AnswerRouting routing;
    dayOrders.Activate(receiver);
    cancelList.Activate(receiver);
    // Requests are noted in the order they were posted, which is the order TakeRequester gives
    // them back.
    for (const auto& sent : receiver.posted)
        routing.RequestSent(431, static_cast<const INTER_PACK_NET_SEND&>(*sent).requester);

    // The server answers in order; the link tags each answer with its requester.
    const auto first = Answer(431, {WithError(Order("1", "1", "1", "2"))}, *routing.TakeRequester(431));
    const auto second = Answer(431, {WithError(Order("2", "1", "1", "2")), Order("3", "1", "1", "2")},
                               *routing.TakeRequester(431));
    EXPECT_FALSE(routing.TakeRequester(431)) << "a third answer would be dropped";
    // Every answer is offered to both lists, as a broadcast would do, and AcceptPack alone decides
    // which one takes it.
    for (const auto* list : {first.get(), second.get()}) {
        if (dayOrders.AcceptPack(list))
            dayOrders.TakeAnswer(*list);
        if (cancelList.AcceptPack(list))
            cancelList.TakeAnswer(*list);
    }
    // One row against two: the sizes differ so that swapped answers would show.
    ASSERT_EQ(dayOrders.Records().size(), 1u);
    EXPECT_EQ(dayOrders.Records()[0].entrust_no, "1");
    ASSERT_EQ(cancelList.Records().size(), 2u);
}

// The balance of 950.006 has a third decimal on purpose, so totals reveal whether rounding happens
// before or after adding.
Row Deal(const char* date, const char* time, const char* amount, const char* bsName, const char* bs)
{
    return {{"date", date},          {"business_time", time}, {"stock_code", "A001"}, {"stock_name", "瓷"},
            {"business_price", "9.5"}, {"business_amount", amount}, {"occur_amount", amount},
            {"business_balance", "950.006"}, {"bs_name", bsName}, {"entrust_bs", bs}, {"business_no", "77"}};
}

TEST(DealListModelTest, DayDealsByDateThenTimeWithTotals)
{
    Receiver receiver;
    DealListModel model(DealListModel::Kind::DayDeals);
    ASSERT_TRUE(model.SendQuery(receiver));
    // The request goes out under command 670, while its answer comes back as function 432.
    EXPECT_EQ(receiver.Request(0).command, 670);
    // An older day's late deal must not outrank today's early one.
    ASSERT_TRUE(model.TakeAnswer(*Answer(432, {WithError(Deal("20130505", "150000", "100", "买入成交", "1")),
                                               Deal("20130506", "093000", "200", "", "2"),
                                               Deal("20130506", "100000", "300", "", "1")})));
    auto grid = Grid(TradeGridKind::Bargain);
    FillTradeList(grid, TradeGridSort{}, model.Rows());
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"10:00:00", "09:30:00", "15:00:00", ""}));
    // An empty bs_name is filled from entrust_bs, 1 as buy and 2 as sell; a name the server did
    // send is shown unchanged.
    EXPECT_EQ(Column(grid, 6), (std::vector<std::string>{"买入", "卖出", "买入成交", ""}));
    EXPECT_EQ(grid.QuickGetText(5, 3), "600");
    // The sum is 2850.018, rounded once for display to 2,850.02. Adding the rounded 950.01 three
    // times would give 2,850.03.
    EXPECT_EQ(grid.QuickGetText(8, 3), "2,850.02") << "three times 950.006";
    EXPECT_EQ(grid.QuickGetText(7, 0), "77");
    gridkit::CUGCell cell;
    // This deal has entrust_bs 1 but its own direction text, so the colour follows the text shown
    // and not the code.
    grid.GetResolvedCell(0, 2, &cell);
    EXPECT_EQ(cell.GetTextColor(), kPlainRowColor) << "only the exact direction texts colour a row";
    grid.GetResolvedCell(0, 1, &cell);
    EXPECT_EQ(cell.GetTextColor(), kSellRowColor);

    // Taken without a new query: unlike the day orders, this list does not insist on a pending
    // request, and the new answer replaces the old rows.
    ASSERT_TRUE(model.TakeAnswer(*Answer(432, {kOk})));
    FillTradeList(grid, TradeGridSort{}, model.Rows());
    EXPECT_TRUE(GridShowsEmptyRow(grid)) << "no summary row without deals";
}

TEST(DealListModelTest, HistoryAsksForItsDateRange)
{
    EXPECT_TRUE(DateRangeValid({2013, 5, 6}, {2013, 5, 6}));
    EXPECT_FALSE(DateRangeValid({2013, 5, 7}, {2013, 5, 6}));
    // The years decide first; comparing month and day alone would refuse December 31 to January 1.
    EXPECT_TRUE(DateRangeValid({2012, 12, 31}, {2013, 1, 1}));

    Receiver receiver;
    DealListModel model(DealListModel::Kind::History);
    ASSERT_TRUE(model.SendQuery(receiver, {2013, 1, 5}, {2013, 5, 6}));
    // Month and day are padded to two digits, so January 5 becomes 0105.
    EXPECT_EQ(*receiver.Request(0).Find("start_date"), "20130105");
    EXPECT_EQ(*receiver.Request(0).Find("end_date"), "20130506");
    ASSERT_TRUE(model.TakeAnswer(*Answer(441, {WithError(Deal("20130105", "1", "5", "", "1")),
                                               Deal("20130506", "1", "7", "", "2")},
                                         model.Requester())));
    auto grid = Grid(TradeGridKind::BargainHistory);
    FillTradeList(grid, TradeGridSort{}, model.Rows());
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"2013-05-06", "2013-01-05", "汇总"}));
    // 5 and 7 shares.
    EXPECT_EQ(grid.QuickGetText(5, 2), "12");
    // Twice 950.006 is 1900.012 and shows as 1,900.01; rounding each deal first would give
    // 1,900.02.
    EXPECT_EQ(grid.QuickGetText(7, 2), "1,900.01");
}

// One model holds two answers that arrive separately, and TakeAnswer tells its caller which part
// changed.
TEST(FundsPositionsModelTest, FundsFirstThenPositionsByCodeDescending)
{
    Receiver receiver;
    FundsPositionsModel model;
    // The result is the number of queries sent: funds under 562, answered as 405, then positions
    // under 551, answered as 403.
    ASSERT_EQ(model.SendQueries(receiver), 2);
    EXPECT_EQ(receiver.Request(0).command, 562);
    EXPECT_EQ(receiver.Request(1).command, 551);

    EXPECT_EQ(model.Figures().enable, "-");
    const auto funds = Answer(405, {{{"error_no", "0"}, {"current_balance", "1"}, {"fund_balance", "1000.5"},
                                     {"enable_balance", "800.250"}, {"asset_balance", "5000"}}});
    EXPECT_EQ(model.TakeAnswer(*funds), FundsPositionsModel::TookFunds);
    EXPECT_EQ(model.Figures().enable, "800.250") << "shown as the server sent it";
    // Frozen money is not in the answer; it is fund_balance less enable_balance, 1000.5 - 800.25 =
    // 200.25. The current_balance of 1 would give a visibly different figure if it were used.
    EXPECT_EQ(model.Figures().frozen, "200.25");
    // The answer has no market value, so that figure keeps its dash.
    EXPECT_EQ(model.Figures().market, "-");
    EXPECT_EQ(model.Figures().asset, "5000");
    model.TakeAnswer(*Answer(405, {{{"error_no", "-5"}, {"error_info", "x"}}}));
    EXPECT_EQ(model.Figures().enable, "-") << "an error clears the figures";

    // The loss of 0.004 disappears at two decimals, which makes it the edge case for the profit
    // colour below.
    const auto positions = Answer(
        403, {WithError({{"stock_code", "A001"}, {"stock_name", "甲"}, {"income_balance", "-0.004"},
                         {"market_value", "100.5"}}),
              {{"stock_code", "B002"}, {"stock_name", "乙"}, {"income_balance", "1234"}, {"market_value", "1"}}});
    ASSERT_EQ(model.TakeAnswer(*positions), FundsPositionsModel::TookPositions);
    auto grid = Grid(TradeGridKind::Order);
    FillTradeList(grid, TradeGridSort{}, model.Rows());
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"B002", "A001", "汇总"}));
    EXPECT_EQ(grid.QuickGetText(6, 0), "1,234.00");
    // 100.5 and 1 added up.
    EXPECT_EQ(grid.QuickGetText(5, 2), "101.50");
    gridkit::CUGCell cell;
    grid.GetResolvedCell(0, 0, &cell);
    // A profit of 1234 takes the buy colour; a real loss, such as -10 below, takes the sell
    // colour.
    EXPECT_EQ(cell.GetTextColor(), kBuyRowColor);
    grid.GetResolvedCell(0, 1, &cell);
    EXPECT_EQ(cell.GetTextColor(), kPlainRowColor) << "-0.00 is no loss";
    EXPECT_EQ(FundsPositionsModel::ProfitColor(-10), kSellRowColor);
}

TEST(DeliveryModelTest, StatementsWithoutSummaryColouredByBusinessName)
{
    Receiver receiver;
    DeliveryModel model;
    ASSERT_TRUE(model.SendQuery(receiver, {2013, 5, 6}, {2013, 5, 6}));
    EXPECT_EQ(receiver.Request(0).Find("function_id"), "338");
    // Ten statements one second apart, 90000 to 90009. The last two are a buy and a sell, so
    // sorting newest first must bring them to rows 0 and 1.
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({{"date", "20130506"},
                        {"report_time", std::to_string(90000 + i)},
                        {"business_name", i == 9 ? "买入交割" : (i == 8 ? "卖出交割" : "红利")},
                        {"fund_account", "10000001"},
                        {"fare0", "1.006"}});
    // Only the first row of the answer carries the error fields.
    rows[0] = WithError(rows[0]);
    ASSERT_TRUE(model.TakeAnswer(*Answer(338, rows)));
    auto grid = Grid(TradeGridKind::PurchaseOrder);
    FillTradeList(grid, TradeGridSort{}, model.Rows());
    ASSERT_EQ(grid.GetNumberRows(), 10) << "no summary row";
    EXPECT_EQ(grid.QuickGetText(2, 0), "买入交割") << "newest report first";
    EXPECT_EQ(grid.QuickGetText(13, 0), "10000001");
    EXPECT_EQ(grid.QuickGetText(12, 0), "1.01");
    gridkit::CUGCell cell;
    // The name here is longer than the bare word for buying and still colours the row, unlike the
    // deal lists, which need the exact text.
    grid.GetResolvedCell(0, 0, &cell);
    EXPECT_EQ(cell.GetTextColor(), kBuyRowColor);
    grid.GetResolvedCell(0, 1, &cell);
    EXPECT_EQ(cell.GetTextColor(), kSellRowColor);
    grid.GetResolvedCell(0, 2, &cell);
    EXPECT_EQ(cell.GetTextColor(), kPlainRowColor);
}

} // namespace
