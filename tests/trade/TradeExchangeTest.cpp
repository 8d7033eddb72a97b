// Each trading list against the test exchange over 127.0.0.1: the lists'
// requests go out as the controller sends them (the client's codec, trade
// object id), the answers come back through the codec into the lists'
// models and fill their grids. The expected figures come from the
// exchange's own account state for the same seed and day.
#include "trade/DayOrdersModel.h"
#include "trade/DealListModel.h"
#include "trade/DeliveryModel.h"
#include "trade/FundsPositionsModel.h"
#include "trade/TradeGridRules.h"

#include "ExchangeSim.h"
#include "exchange-sim/SimClient.h"
#include "platform/NumberText.h"
#include "protocol/TradeAnswer.h"
#include "trade/TradeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace trade;

// Each test lets a list model post its query, passes it through the exchange and compares the
// filled grid with the expected account state.
class TradeExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.quoteMovesPerSecond = 0;
        std::string error;
        ASSERT_TRUE(sim.Start(options, &error)) << error;
        ASSERT_TRUE(client.Connect(sim.TradePort()));
        ASSERT_TRUE(client.SendHello(6));
        ASSERT_TRUE(client.Next());
        // The same state the exchange draws for the account.
        expected = reference.ListState("10000001");
        // Drops whatever was posted before the test, so index 0 is the test's first own request.
        receiver.posted.clear();
    }

    // Sends what the receiver posted last and hands the answer list to take.
    template <class Take>
    void Exchange(size_t index, Take take)
    {
        // The index counts the posts since SetUp, so a test with several queries passes 0, 1, 2 in
        // sending order. A failed ASSERT in here leaves only this helper.
        const auto& sent = receiver.Sent(index);
        // A clone, so that setting the object id does not alter the recorded request.
        auto pack = receiver.Request(index).Clone();
        pack->objectId = 3;
        NET_PACK* encoded = protocol->Encode(static_cast<NET_PACK_PARSE*>(pack));
        delete pack;
        ASSERT_NE(encoded, nullptr);
        // Read before the encoded pack is released, because the answer is awaited by this number.
        const int function = encoded->command;
        ASSERT_TRUE(client.SendPack(*encoded));
        protocol->ReleasePack(encoded);
        const auto answer = client.NextOf(static_cast<uint16_t>(function));
        ASSERT_TRUE(answer);
        // Starts from a list without rows that already carries the requester of the request, then
        // fills it from the body received.
        std::vector<tradetest::Row> none;
        auto list = tradetest::Answer(function, none, sent.requester);
        // Decode the real body instead of a made one.
        ASSERT_TRUE(tradetest::DecodeInto(*protocol, answer->objectId, answer->command, answer->body, list.get()));
        take(*list);
    }

    static gridkit::GridModel Grid(TradeGridKind kind)
    {
        gridkit::GridModel grid;
        SetupTradeGrid(grid, GridSpecOf(kind));
        gridkit::NumberLocale plain;
        plain.groupSeparator = "";
        grid.SetNumberLocale(plain); // totals read back without grouping
        return grid;
    }

    static double Shown(const gridkit::GridModel& grid, int col, int row)
    {
        return platform::ParseDouble(grid.QuickGetText(col, row));
    }

    // The colour is read from column 0, which stands for its whole row in these checks.
    static platform::COLORREF TextColor(const gridkit::GridModel& grid, int row)
    {
        gridkit::CUGCell cell;
        grid.GetResolvedCell(0, row, &cell);
        return cell.GetTextColor();
    }

    exsim::SimOptions options;
    exsim::ExchangeSim sim;
    simtest::SimClient client;
    std::unique_ptr<IProtocol> protocol{CreateProtocol()};
    // A second instance of the exchange's trade service inside the test. Its figures do not pass
    // through the codec, so a decoding error cannot hide on both sides of a comparison.
    exsim::TradeService reference{exsim::DemoAccounts(), [] { return time(nullptr); }, {}, "KBQ", "KBQ"};
    exsim::AccountState expected;
    tradetest::Receiver receiver;
};

TEST_F(TradeExchangeTest, DayOrdersAndDealsFillWithColoursAndTotals)
{
    DayOrdersModel orders;
    ASSERT_TRUE(orders.Activate(receiver));
    Exchange(0, [&](const INTER_PACK& list) { ASSERT_TRUE(orders.AcceptPack(&list) && orders.TakeAnswer(list)); });
    auto grid = Grid(TradeGridKind::Consign);
    FillTradeList(grid, TradeGridSort{}, orders.Rows());
    ASSERT_EQ(orders.Records().size(), expected.orders.size());
    // One row more than there are orders, for the totals. Orders of 10, 20 and 30 give four rows,
    // with 60 in column 7 of the last.
    ASSERT_EQ(grid.GetNumberRows(), static_cast<int>(expected.orders.size()) + 1);
    int64_t amount = 0;
    for (const auto& o : expected.orders)
        amount += o.amount;
    EXPECT_EQ(Shown(grid, 7, grid.GetNumberRows() - 1), static_cast<double>(amount));
    // Stops before the totals row, which has no record and would index past the end.
    for (int r = 0; r + 1 < grid.GetNumberRows(); ++r) {
        const auto& record = orders.Records()[static_cast<size_t>(r)];
        EXPECT_EQ(TextColor(grid, r), record.entrust_bs == 1 ? kBuyRowColor : kSellRowColor);
        if (r > 0) {
            // Newest first; equal times are allowed.
            EXPECT_GE(orders.Records()[static_cast<size_t>(r - 1)].entrust_time, record.entrust_time);
        }
    }

    DealListModel deals(DealListModel::Kind::DayDeals);
    ASSERT_TRUE(deals.SendQuery(receiver));
    // Index 1, because the day orders query was this test's first post.
    Exchange(1, [&](const INTER_PACK& list) { ASSERT_TRUE(deals.AcceptPack(&list) && deals.TakeAnswer(list)); });
    ASSERT_EQ(deals.Records().size(), expected.deals.size());
    auto dealGrid = Grid(TradeGridKind::Bargain);
    FillTradeList(dealGrid, TradeGridSort{}, deals.Rows());
    double balance = 0;
    for (const auto& d : expected.deals)
        balance += d.Balance();
    // The margin accepts a total rounded to two decimals, which is off by at most 0.005.
    EXPECT_NEAR(Shown(dealGrid, 8, dealGrid.GetNumberRows() - 1), balance, 0.006);
}

TEST_F(TradeExchangeTest, DealHistoryOverADateRange)
{
    // front() and back() below need at least one entry.
    ASSERT_FALSE(expected.history.empty());
    const int first = expected.history.front().date;
    const int last = expected.history.back().date;
    DealListModel history(DealListModel::Kind::History);
    // Dates are whole numbers such as 20261226: dividing by 10000 gives 2026, dividing by 100 and
    // taking the remainder by 100 gives 12, and the remainder by 100 gives 26.
    ASSERT_TRUE(history.SendQuery(receiver, {first / 10000, first / 100 % 100, first % 100},
                                  {last / 10000, last / 100 % 100, last % 100}));
    Exchange(0, [&](const INTER_PACK& list) { ASSERT_TRUE(history.TakeAnswer(list)); });
    EXPECT_EQ(history.Records().size(), expected.history.size());
    // The expected history runs from oldest to newest and the model's list the other way, so its
    // first record has the last date.
    EXPECT_EQ(history.Records().front().date, last) << "newest first";

    // The same day as start and end: both limits are included, so that day's deals must all come
    // back.
    ASSERT_TRUE(history.SendQuery(receiver, {last / 10000, last / 100 % 100, last % 100},
                                  {last / 10000, last / 100 % 100, last % 100}));
    Exchange(1, [&](const INTER_PACK& list) { ASSERT_TRUE(history.TakeAnswer(list)); });
    size_t onLastDay = 0;
    for (const auto& d : expected.history)
        onLastDay += d.date == last ? 1 : 0;
    EXPECT_EQ(history.Records().size(), onLastDay);
}

TEST_F(TradeExchangeTest, FundsPositionsAndDeliveryStatements)
{
    FundsPositionsModel funds;
    // Posts two requests, funds at index 0 and positions at index 1. The delivery query further
    // down therefore has index 2.
    ASSERT_EQ(funds.SendQueries(receiver), 2);
    Exchange(0, [&](const INTER_PACK& list) { EXPECT_EQ(funds.TakeAnswer(list), FundsPositionsModel::TookFunds); });
    Exchange(1, [&](const INTER_PACK& list) { EXPECT_EQ(funds.TakeAnswer(list), FundsPositionsModel::TookPositions); });
    // The figures are compared as text, so the number of decimals counts too: three here and two
    // in the lines below.
    EXPECT_EQ(funds.Figures().enable, platform::FormatFixed(expected.enableBalance, 3));
    // Frozen money is the balance less what is available: 1000 with 900 available shows as
    // "100.00".
    EXPECT_EQ(funds.Figures().frozen, platform::FormatFixed(expected.fundBalance - expected.enableBalance, 2));
    EXPECT_EQ(funds.Figures().market, platform::FormatFixed(expected.MarketValue(), 2));
    ASSERT_EQ(funds.Records().size(), expected.positions.size());
    auto grid = Grid(TradeGridKind::Order);
    FillTradeList(grid, TradeGridSort{}, funds.Rows());
    EXPECT_NEAR(Shown(grid, 5, grid.GetNumberRows() - 1), expected.MarketValue(), 0.006);
    // Codes run in descending order. Starting at 1 keeps i - 1 in range and skips lists with fewer
    // than two records.
    for (size_t i = 1; i < funds.Records().size(); ++i)
        EXPECT_GE(funds.Records()[i - 1].stock_code, funds.Records()[i].stock_code);

    DeliveryModel delivery;
    // Takes the whole span of the expected statements, so that none falls outside the query.
    const int from = expected.deliveries.front().date;
    const int to = expected.deliveries.back().date;
    ASSERT_TRUE(delivery.SendQuery(receiver, {from / 10000, from / 100 % 100, from % 100},
                                   {to / 10000, to / 100 % 100, to % 100}));
    Exchange(2, [&](const INTER_PACK& list) { ASSERT_TRUE(delivery.TakeAnswer(list)); });
    EXPECT_EQ(delivery.Records().size(), expected.deliveries.size());
    auto statements = Grid(TradeGridKind::PurchaseOrder);
    FillTradeList(statements, TradeGridSort{}, delivery.Rows());
    EXPECT_EQ(statements.GetNumberRows(), static_cast<int>(expected.deliveries.size())) << "no summary row";
}

TEST_F(TradeExchangeTest, AWrongPasswordLeavesThePlaceholder)
{
    // A receiver of its own, because the fixture's receiver already holds a login that works.
    tradetest::Receiver wrong;
    IPCS_VIEW_INIT_DATA init;
    init.loginData.AddField("fund_account", "10000001");
    init.loginData.AddField("password", "wrong");
    init.loginData.AddField("account_content", "10000001");
    wrong.Push(&init);
    DealListModel deals(DealListModel::Kind::DayDeals);
    ASSERT_TRUE(deals.SendQuery(wrong));
    // Exchange reads from the fixture's receiver, so the request made with the wrong password is
    // moved there and becomes index 0.
    receiver.posted = std::move(wrong.posted);
    // The model still takes the refusal as the answer to its query; it just brings no deals.
    Exchange(0, [&](const INTER_PACK& list) { ASSERT_TRUE(deals.TakeAnswer(list)); });
    auto grid = Grid(TradeGridKind::Bargain);
    FillTradeList(grid, TradeGridSort{}, deals.Rows());
    EXPECT_TRUE(GridShowsEmptyRow(grid));
}

} // namespace
