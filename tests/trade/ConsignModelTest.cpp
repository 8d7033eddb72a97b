/*
 * Plays both the user and the server against one order-entry model, with no window and no network.
 * A test fills the form and places an order, then feeds answer lists back; the results are read
 * from what the host recorded: boxes, posted messages, signature requests and the time limit. An
 * order passes through a confirmation box, a pre-processing request, the server's echo, the
 * signature, the signed order and its answer. The steps must come in that order, because the echo
 * is built from the request last posted and a signature is made only while a pre-processing answer
 * is awaited.
 */
#include "ConsignTestHost.h"
#include "common/FrameMessages.h"
#include "common/SyncMessages.h"
#include "protocol/TradeAnswer.h"
#include "trade/ConsignModel.h"

#include <gtest/gtest.h>

using namespace oetest;
using namespace trade;

namespace {

class ConsignModelTest : public ::testing::Test {
protected:
    // Declared before the model, which is constructed with it: members are destroyed in reverse
    // order, so the host outlives the model that refers to it.
    FakeHost host;
    ConsignModel model{host};

    // Requester -1 means the model's own id, and 0 stands for delivery to everyone. The model must
    // accept the list, so answers it should refuse are tested with Accepts instead.
    void Feed(const std::vector<Record>& records, int requester = -1) { FeedModel(model, records, requester); }
    void FillIntent(int mode, const char* code, const char* price, const char* quantity)
    {
        // The mode goes first, because a change of mode clears the form and would wipe texts set
        // before it.
        model.SetMode(mode);
        model.SetCodeText(code);
        model.SetPriceText(price);
        model.SetQuantityText(quantity);
    }
    // The server's echo of the last pre-processing request, with changes.
    Record PrecheckEcho(const Pairs& changes = {})
    {
        // Reads the newest request, so an order must have been placed first. The echo repeats the
        // values as sent, not as typed: 12.5 in the form comes back as 12.50.
        const INTER_PACK* request = host.Last(kPrecheckCommand);
        Pairs row = {{"error_no", "0"},
                     {"entrust_action", Field(request, "entrust_action")},
                     {"stock_account", "A1"},
                     {"stock_code", Field(request, "stock_code")},
                     {"entrust_bs", Field(request, "entrust_bs")},
                     {"entrust_price", Field(request, "entrust_price")},
                     {"entrust_amount", Field(request, "entrust_amount")},
                     {"entrust_balance", "1000.00"},
                     {"entrust_prop", "0"},
                     {"entrust_date", "20261226"},
                     {"entrust_time", "101500"},
                     {"entrust_no", "9001"}};
        return Record{kPrecheckCommand, WithChanges(row, changes)};
    }
    void AnswerOrder(const char* entrustNo)
    {
        // This answer ends the placement; until it or a failure arrives, the model ignores another
        // PlaceOrder.
        Feed({Record{kSignedOrderCommand, {{"error_no", "0"}, {"entrust_no", entrustNo}}}});
    }
};

TEST_F(ConsignModelTest, ModesShowTheirFieldsAndAModeChangeClearsTheForm)
{
    model.SetMode(kDealBuy);
    model.SetOrderNoText("123");
    // In a deal mode the code and name come from the order looked up, so they are not open for
    // typing.
    EXPECT_FALSE(model.FieldEnabled(kCodeField));
    EXPECT_FALSE(model.FieldEnabled(kNameField));
    EXPECT_FALSE(model.FieldEnabled(kOrderButton)); // until a lookup finds the order
    model.SetMode(kDealBuy);                        // the same mode keeps the form
    EXPECT_EQ(model.Form().orderNo, "123");
    model.SetMode(kIntentBuy);
    EXPECT_EQ(model.Form().orderNo, "");
    EXPECT_TRUE(model.FieldEnabled(kOrderButton));
    EXPECT_STREQ(ModeLookOf(kIntentSell).maxLabel, "最大可卖(份)");
    // A null label means the mode shows no maximum.
    EXPECT_EQ(ModeLookOf(kDealSell).maxLabel, nullptr);
}

TEST_F(ConsignModelTest, InputChecksOfEachMode)
{
    struct Case {
        int mode;
        const char* code;
        const char* price;
        const char* quantity;
        const char* message; // null: the confirmation comes up
    };
    // Two blanks count as an empty code. The price 0.009 is refused while 0.01 passes, so a price
    // below one cent is not rounded up to a cent before the check.
    const Case cases[] = {
        {kIntentBuy, "  ", "1", "1", "代码不能为空."},
        {kIntentBuy, "100", "0.009", "1", "价格必须大于 0 元."},
        {kIntentSell, "100", "0.01", "0", "数量值必须大于 0."},
        {kIntentBuy, "100", "0.01", "1", nullptr},
    };
    for (const auto& c : cases) {
        host.boxes.clear();
        host.answer = 7; // No: nothing is sent
        FillIntent(c.mode, c.code, c.price, c.quantity);
        model.PlaceOrder();
        // One box either way, the complaint or the confirmation, never both. The assertion also
        // guards the index used below.
        ASSERT_EQ(host.boxes.size(), 1u) << c.price;
        if (c.message)
            EXPECT_EQ(host.boxes[0].text, c.message);
        else
            EXPECT_EQ(host.boxes[0].caption, "下单确认");
    }
    // Covers the whole loop, since the posted messages are not cleared between cases.
    EXPECT_TRUE(host.Requests(kPrecheckCommand).empty());
}

TEST_F(ConsignModelTest, IntentOrderSignsThePrecheckAndSendsWhatWasConfirmed)
{
    FillIntent(kIntentBuy, "100", "12.5", "30");
    // The host answers the box with Yes inside this call, so the pre-processing request is already
    // posted when it returns.
    model.PlaceOrder();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find("买入价格:12.50"), std::string::npos);
    EXPECT_TRUE(model.InProgress());
    EXPECT_EQ(host.timeLimit, kOrderTimeLimitMs);
    EXPECT_FALSE(model.FieldEnabled(kOrderButton));
    EXPECT_FALSE(model.FieldEnabled(kPriceField));

    const INTER_PACK* precheck = host.Last(kPrecheckCommand);
    ASSERT_NE(precheck, nullptr);
    EXPECT_EQ(Field(precheck, "function_id "), "28330");
    EXPECT_EQ(Field(precheck, "entrust_price"), "12.50");
    EXPECT_EQ(Field(precheck, "entrust_amount"), "30");
    EXPECT_EQ(Field(precheck, "entrust_action"), "0");
    // Answers are matched to the model by this id, so a request sent without it would get a reply
    // the model does not accept.
    EXPECT_EQ(static_cast<const INTER_PACK_NET_SEND*>(precheck)->requester, model.RequesterId());

    // A change after "Yes" changes nothing that is sent.
    model.SetPriceText("99");
    // The echo copies the request posted before 99 was typed, so it still says 12.50 and agrees
    // with what was confirmed.
    Feed({PrecheckEcho()});
    ASSERT_EQ(host.signedFields.size(), 1u);
    const OrderSignFields& f = host.signedFields[0];
    EXPECT_EQ(f.transType, "0");
    EXPECT_EQ(f.fundAccount, "F1");
    EXPECT_EQ(f.code, "100");
    EXPECT_EQ(f.bsFlag, "1");
    EXPECT_EQ(f.price, "12.50");
    EXPECT_EQ(f.amount, "30");
    // The amount of money, date, time and order number are taken from the echo; the form has no
    // such values.
    EXPECT_EQ(f.fundAmount, "1000.00");
    EXPECT_EQ(f.date, "20261226");
    EXPECT_EQ(f.time, "101500");
    EXPECT_EQ(f.orderNo, "9001");
    const INTER_PACK* order = host.Last(kSignedOrderCommand);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(Field(order, "entrust_price"), "12.50");
    // A new intent order refers to no earlier order, so the number stays empty even though the
    // echo brought 9001. A deal order sends the number it looked up.
    EXPECT_EQ(Field(order, "entrust_no"), "");
    EXPECT_EQ(Field(order, "kf_sign_b64"), "SIG");
    EXPECT_EQ(Field(order, "client_rights "), "");

    // Counted before the answer, so that the check below shows one fresh position query caused by
    // the success.
    const size_t positionQueries = host.Requests(kPositionsCommand).size();
    AnswerOrder("9001");
    EXPECT_EQ(host.LastBox(), "申报成功!申报单号:9001");
    EXPECT_FALSE(model.InProgress());
    // Zero is what the host records when the limit is stopped; a limit left running would later
    // report a finished order as timed out.
    EXPECT_EQ(host.timeLimit, 0u);
    EXPECT_EQ(model.Form().code, "");
    EXPECT_EQ(host.Requests(kPositionsCommand).size(), positionQueries + 1);
    const auto consigns = host.posted.OfCode<IPCS_PACK_CONSIGN>(IPC_PACK_CONSIGN);
    ASSERT_EQ(consigns.size(), 1u);
    EXPECT_EQ(consigns[0]->CommodityCode(), "100");
    const auto syncs = host.posted.OfCode<IPCS_COMM_SYNC_TRANSFER>(IPC_COMM_SYNC_TRANSFER);
    ASSERT_EQ(syncs.size(), 1u);
    // Action 2 goes out after a successful order. Action 1 is the opposite direction: it hands the
    // model an order number to take up.
    EXPECT_EQ(syncs[0]->action, 2);
    EXPECT_EQ(syncs[0]->side, 1);
    EXPECT_EQ(syncs[0]->OrderNo(), "9001");
}

TEST_F(ConsignModelTest, PrecheckThatDiffersFromTheConfirmedOrderIsNeverSigned)
{
    // Each entry changes one field of an otherwise matching echo, so a refusal can be put down to
    // that field.
    const Pairs changes[] = {
        {{"entrust_price", "12.49"}},  {{"entrust_amount", "31"}},   {{"stock_code", "101"}},
        {{"entrust_bs", "2"}},         {{"entrust_action", "1"}},    // a cancel's answer
        {{"entrust_prop", "0<x>"}},    {{"entrust_no", "9&1"}},       // would change the signed XML
    };
    for (const auto& change : changes) {
        host.boxes.clear();
        host.signedFields.clear();
        FillIntent(kIntentBuy, "100", "12.5", "30");
        model.PlaceOrder();
        Feed({PrecheckEcho(change)});
        EXPECT_TRUE(host.signedFields.empty()) << change[0].first;
        EXPECT_EQ(host.boxes.back().caption, "预处理失败") << change[0].first;
        // The refusal must end the placement as well, or the next round's PlaceOrder would be
        // ignored and its checks would test nothing.
        EXPECT_FALSE(model.InProgress());
        EXPECT_TRUE(model.FieldEnabled(kOrderButton));
    }
    // Holds for the seven rounds together, as the posted messages are kept throughout.
    EXPECT_TRUE(host.Requests(kSignedOrderCommand).empty());
    // The price compares to the cent: a thousandth either side is the same
    // order, and what is signed is the confirmed cent, never the one below.
    for (const char* echoed : {"12.501", "12.495"}) {
        host.signedFields.clear();
        FillIntent(kIntentBuy, "100", "12.5", "30");
        model.PlaceOrder();
        // In cents both prices are 1250. Cutting 12.495 off instead of rounding it would give
        // 1249, a different order.
        Feed({PrecheckEcho({{"entrust_price", echoed}})});
        ASSERT_EQ(host.signedFields.size(), 1u) << echoed;
        EXPECT_EQ(host.signedFields[0].price, "12.50") << echoed;
        // Completes the order so that the next round can place one.
        AnswerOrder("9001");
    }
    EXPECT_EQ(host.Requests(kSignedOrderCommand).size(), 2u);
    // A price typed finer than the cent: the box shows the cent that is sent.
    host.boxes.clear();
    FillIntent(kIntentBuy, "100", "12.495", "30");
    model.PlaceOrder();
    ASSERT_FALSE(host.boxes.empty());
    // The line end in the searched text rules out a longer number, such as 12.501, that merely
    // begins with 12.50.
    EXPECT_NE(host.boxes[0].text.find("买入价格:12.50\n"), std::string::npos) << host.boxes[0].text;
    EXPECT_EQ(Field(host.Last(kPrecheckCommand), "entrust_price"), "12.50");
}

TEST_F(ConsignModelTest, OnlyItsOwnPendingPrecheckLeadsToASignature)
{
    FillIntent(kIntentBuy, "100", "12.5", "30");
    // Not pending: an answer arriving now is someone else's.
    auto early = MakeList({Record{kPrecheckCommand, {{"error_no", "0"}, {"entrust_action", "0"}}}},
                          model.RequesterId());
    // The right command and requester are not enough: no order has been placed yet, so this answer
    // must leave no trace.
    model.Handle(*early);
    model.PlaceOrder();
    // Delivered to another requester (the cancel view): not even accepted.
    auto other = MakeList({PrecheckEcho()}, model.RequesterId() + 1000);
    EXPECT_FALSE(model.Accepts(other.get()));
    // Also covers the early answer above, since the recorded signatures have not been cleared.
    EXPECT_TRUE(host.signedFields.empty());
    EXPECT_TRUE(model.InProgress());
    // Delivered to everyone: the cancel view's answer (action 1) is passed over.
    Feed({PrecheckEcho({{"entrust_action", "1"}})}, 0);
    EXPECT_TRUE(host.signedFields.empty());
    // An answer sent to everyone with action 1 is skipped silently. The same answer addressed to
    // this model ends the order with a failure box, as the test before shows.
    EXPECT_TRUE(host.boxes.size() == 1u); // only the confirmation
    // The skipped answer left the order pending, so the matching echo still leads to a signature.
    Feed({PrecheckEcho()}, 0);
    EXPECT_EQ(host.signedFields.size(), 1u);
}

TEST_F(ConsignModelTest, ButtonStaysDisabledWhileInProgressAndReturnsAfterTheTimeLimit)
{
    FillIntent(kIntentSell, "100", "12.5", "30");
    model.PlaceOrder();
    ASSERT_TRUE(model.InProgress());
    // Editing, leaving the price field and placing again are tried in a row, because none of them
    // may enable the button or start a second order.
    model.SetCodeText("200");
    model.PriceFocusLost();
    model.PlaceOrder(); // a second placement while one runs
    EXPECT_EQ(host.Requests(kPrecheckCommand).size(), 1u);
    EXPECT_FALSE(model.FieldEnabled(kOrderButton));

    // Called by hand, because the fake host only notes the limit and runs no timer.
    model.OnTimeLimit();
    EXPECT_FALSE(model.InProgress());
    EXPECT_TRUE(model.FieldEnabled(kOrderButton));
    EXPECT_EQ(host.boxes.back().caption, "提示");
    // A late pre-processing answer no longer signs anything.
    Feed({PrecheckEcho()});
    EXPECT_TRUE(host.signedFields.empty());
}

TEST_F(ConsignModelTest, FailuresLeaveAUsableForm)
{
    FillIntent(kIntentBuy, "100", "12.5", "30");
    model.PlaceOrder();
    Feed({Record{kPrecheckCommand, {{"error_no", "-7"}, {"error_info", "closed"}}}});
    EXPECT_EQ(host.LastBox(), "错误代码:[-7],错误描述:[closed]");
    EXPECT_TRUE(model.FieldEnabled(kOrderButton));

    host.signs = false;
    // Placed again without refilling the form, which works because the failure before kept its
    // content.
    model.PlaceOrder();
    Feed({PrecheckEcho()});
    // Without a signature the order stops here, and the button comes back for another try.
    EXPECT_TRUE(host.Requests(kSignedOrderCommand).empty());
    EXPECT_TRUE(model.FieldEnabled(kOrderButton));

    host.signs = true;
    model.PlaceOrder();
    Feed({PrecheckEcho()});
    Feed({Record{kSignedOrderCommand, {{"error_no", "-3"}, {"error_info", "no funds"}}}});
    // A refused order shows the server's text with a full stop added, while a refused
    // pre-processing shows the error number too.
    EXPECT_EQ(host.LastBox(), "no funds.");
    EXPECT_EQ(model.Form().code, "100"); // the form keeps its content
    EXPECT_TRUE(model.FieldEnabled(kOrderButton));
}

TEST_F(ConsignModelTest, DealOrderTakesTheLookedUpIntentOrder)
{
    IPCS_NET_CON_STATUS up;
    // The link has to be reported as up first; otherwise the hand-over below would be ignored.
    up.connected = 1;
    up.link = 0;
    model.Handle(up);
    IPCS_COMM_SYNC_TRANSFER handOver;
    handOver.action = 1;
    handOver.side = 2; // an intent sell row: a deal buy
    std::snprintf(handOver.orderNo, sizeof handOver.orderNo, "%s", "5001");
    ASSERT_TRUE(model.Accepts(&handOver));
    model.Handle(handOver);
    EXPECT_EQ(model.Mode(), kDealBuy);
    // The hand-over starts the lookup by itself, with no LookupCommand call.
    const INTER_PACK* lookup = host.Last(kOrderLookupCommand);
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(Field(lookup, "locate_entrust_no"), "5001");
    EXPECT_EQ(Field(lookup, "fund_account"), "");
    EXPECT_EQ(Field(lookup, "password"), "");

    const Record intentSell{kOrderRowCommand,
                            {{"entrust_no", "5001"}, {"stock_code", "100"}, {"stock_name", "n"},
                             {"entrust_bs", "2"}, {"entrust_price", "8.8"}, {"entrust_amount", "40"}}};
    // A lookup answer is a status record followed by the rows found. The price 8.8 is filled in as
    // 8.80.
    Feed({Record{kOrderLookupCommand, {{"error_no", "0"}}}, intentSell});
    EXPECT_EQ(model.Form().price, "8.80");
    EXPECT_EQ(model.Form().quantity, "40");
    EXPECT_TRUE(model.FieldEnabled(kOrderButton));

    model.PlaceOrder();
    EXPECT_NE(host.boxes.back().text.find("申报单号:5001"), std::string::npos);
    Feed({PrecheckEcho()});
    // The number of the intent order taken is sent, not the 9001 from the echo.
    EXPECT_EQ(Field(host.Last(kSignedOrderCommand), "entrust_no"), "5001");
    AnswerOrder("9100");
    const auto syncs = host.posted.OfCode<IPCS_COMM_SYNC_TRANSFER>(IPC_COMM_SYNC_TRANSFER);
    ASSERT_EQ(syncs.size(), 1u);
    // The side is that of the order just placed, a buy, and not of the intent sell it took.
    EXPECT_EQ(syncs[0]->side, 1);

    // The same intent sell cannot be taken by a deal sell; editing the
    // number disables the button again.
    model.SetMode(kDealSell);
    // Needed again because the change of mode cleared the form.
    model.SetOrderNoText("5001");
    model.LookupCommand();
    Feed({Record{kOrderLookupCommand, {{"error_no", "0"}}}, intentSell});
    EXPECT_EQ(host.LastBox(), "订单类型不对，请检查你输入的订单号。");
    EXPECT_FALSE(model.FieldEnabled(kOrderButton));
    model.SetMode(kDealBuy);
    model.SetOrderNoText("5001");
    model.LookupCommand();
    Feed({Record{kOrderLookupCommand, {{"error_no", "0"}}}, intentSell});
    // Asserted so that the last check proves something: the button was enabled before the edit.
    ASSERT_TRUE(model.FieldEnabled(kOrderButton));
    model.SetOrderNoText("50011");
    EXPECT_FALSE(model.FieldEnabled(kOrderButton));
}

TEST_F(ConsignModelTest, LookupEdgeCases)
{
    model.SetMode(kDealBuy);
    // The request drops the leading blank but the field keeps it, so the row found for 5001 does
    // not match the field's text.
    model.SetOrderNoText(" 5001");
    model.LookupCommand();
    EXPECT_EQ(Field(host.Last(kOrderLookupCommand), "locate_entrust_no"), "5001");
    Feed({Record{kOrderLookupCommand, {{"error_no", "0"}}},
          Record{kOrderRowCommand, {{"entrust_no", "5001"}, {"entrust_bs", "2"}, {"stock_code", "100"}}}});
    EXPECT_EQ(model.Form().code, ""); // the field differs from the number found: nothing filled
    model.SetOrderNoText("77");
    model.LookupCommand();
    Feed({Record{kOrderLookupCommand, {{"error_no", "-1"}}}});
    EXPECT_EQ(host.LastBox(), "找不到申报单[77]的信息");
    // A trade link that is down ignores the board.
    IPCS_COMM_SYNC_TRANSFER handOver;
    handOver.action = 1;
    handOver.side = 1;
    const size_t lookups = host.Requests(kOrderLookupCommand).size();
    // No connection status was handled in this test, which counts as a link that is down. The
    // lookups started by hand above went out all the same.
    model.Handle(handOver);
    EXPECT_EQ(host.Requests(kOrderLookupCommand).size(), lookups);
}

TEST_F(ConsignModelTest, NamesMaximaAndPositions)
{
    Feed({Record{kStockListCommand, {{"error_no", "0"}}},
          Record{kStockRowCommand, {{"stock_code", "100"}, {"stock_name", "Ink"}}}});
    model.SetMode(kIntentSell);
    model.SetCodeText("100");
    EXPECT_EQ(model.Form().name, "Ink");
    // In sell mode a code is enough to ask for the maximum; in buy mode the query waits until the
    // price field is left.
    const INTER_PACK* maxSell = host.Last(kMaxSellCommand);
    ASSERT_NE(maxSell, nullptr);
    EXPECT_EQ(Field(maxSell, "function_id "), "335");
    Feed({Record{kMaxSellCommand, {{"error_no", "0"}, {"enable_amount", "70"}}}});
    EXPECT_EQ(model.Form().maxAmount, "70");
    model.SetCodeText("999");
    EXPECT_EQ(model.Form().name, "");

    model.SetMode(kIntentBuy);
    model.SetCodeText("100");
    model.SetPriceText("0.05");
    const size_t buys = host.Requests(kMaxBuyCommand).size();
    model.PriceFocusLost();
    // A price of 0.05 asks for no maximum, while 0.1 does and is sent as 0.10.
    EXPECT_EQ(host.Requests(kMaxBuyCommand).size(), buys);
    model.SetPriceText("0.1");
    model.PriceFocusLost();
    EXPECT_EQ(Field(host.Last(kMaxBuyCommand), "entrust_price"), "0.10");

    model.Reset();
    const INTER_PACK* positions = host.Last(kPositionsCommand);
    EXPECT_EQ(Field(positions, "query_type"), "0");
    EXPECT_EQ(Field(positions, "request_num"), "500");
    Feed({Record{kPositionsCommand, {{"error_no", "0"}}},
          Record{kPositionRowCommand, {{"stock_code", "100"}, {"market_value", "1.5"}}},
          Record{kPositionRowCommand, {{"stock_code", "20"}, {"market_value", "2"}}},
          Record{kPositionRowCommand, {{"stock_code", "3"}, {"market_value", "0.25"}}}});
    ASSERT_EQ(model.Positions().size(), 3u);
    // Codes are ordered as text, highest first, so "3" comes before "20" and "100". The same order
    // puts 4, 3, 2, 1 into rows 0 to 3 further down.
    EXPECT_EQ(model.Positions()[0].stock_code, "3");
    EXPECT_EQ(model.Positions()[2].stock_code, "100");
    // The total is kept in thousandths: 1.5 + 2 + 0.25 = 3.75, which is 3750.
    EXPECT_EQ(model.TotalMarketValue(), 3750);
    // A double-click on a position sells it.
    model.SetMode(kDealBuy);
    model.PositionDoubleClicked("100");
    EXPECT_EQ(model.Mode(), kIntentSell);
    EXPECT_EQ(model.Form().code, "100");
    // A known code is set first, so that a double-click wrongly acted upon would show as a changed
    // form.
    model.SetCodeText("20");
    model.PositionDoubleClicked("汇总"); // the summary row
    EXPECT_EQ(model.Form().code, "20");
    // A profit is coloured as it is shown, to the cent: 0.004 shows 0.00.
    Feed({Record{kPositionsCommand, {{"error_no", "0"}}},
          Record{kPositionRowCommand, {{"stock_code", "4"}, {"income_balance", "0.004"}}},
          Record{kPositionRowCommand, {{"stock_code", "3"}, {"income_balance", "-0.004"}}},
          Record{kPositionRowCommand, {{"stock_code", "2"}, {"income_balance", "0.01"}}},
          Record{kPositionRowCommand, {{"stock_code", "1"}, {"income_balance", "-0.01"}}}});
    const TradeListRows rows = model.PositionRows();
    const gridkit::GridModel grid;
    // By row: 0.004 and -0.004 both show as zero and stay plain, 0.01 takes the buy colour and
    // -0.01 the sell colour.
    const platform::COLORREF expected[] = {kPlainRowColor, kPlainRowColor, kBuyRowColor, kSellRowColor};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(rows.rowColor(grid, row), expected[row]) << model.Positions()[static_cast<size_t>(row)].stock_code;
    // No positions: the row the codec makes of the error fields is no position.
    Feed({Record{kPositionsCommand, {{"error_no", "0"}}},
          Record{kPositionRowCommand, {{"error_no", "0"}, {"error_info", ""}}}});
    EXPECT_TRUE(model.Positions().empty());
    EXPECT_EQ(model.PositionRows().count, 0);
}

TEST_F(ConsignModelTest, AcceptsOnlyWhatItHandles)
{
    EXPECT_FALSE(model.Accepts(MakeList({Record{545, {{"error_no", "0"}}}}).get()));
    EXPECT_FALSE(model.Accepts(MakeList({Record{574, {{"error_no", "0"}}}}).get()));
    IPCS_PACK_CONSIGN consign;
    // The model posts this message itself after an order, but does not take it in.
    EXPECT_FALSE(model.Accepts(&consign));
    // Requester 0 reaches the model too, provided the command is one it handles.
    EXPECT_TRUE(model.Accepts(MakeList({Record{kPositionsCommand, {{"error_no", "0"}}}}, 0).get()));
}

} // namespace
