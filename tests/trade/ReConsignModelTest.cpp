/*
 * Drives the cancel view's model with hand-made answers and a fake host that records requests,
 * signatures and message boxes. Activating the model sends the list query, whose answer fills the
 * orders. A single cancel then goes through a pre-processing request, a comparison of its answer
 * with the order, a signature and the cancel request. Bulk cancels skip the pre-processing and the
 * signature. The list has to be loaded before a cancel has anything to work on.
 */
#include "ConsignTestHost.h"
#include "trade/ReConsignModel.h"

#include <gtest/gtest.h>

using namespace oetest;
using namespace trade;

namespace {

// A listed order with a fixed code and price. The tests vary what they depend on: the direction
// ("1" buy, "2" sell), the time, and the dealt amount that leaves a remainder to cancel.
Record Order(const char* no, const char* bs, const char* time, const char* amount, const char* dealt)
{
    return Record{kOrderRowCommand,
                  {{"entrust_no", no}, {"stock_code", "100"}, {"entrust_bs", bs}, {"entrust_price", "8.8"},
                   {"entrust_amount", amount}, {"business_amount", dealt}, {"entrust_time", time}}};
}

class ReConsignModelTest : public ::testing::Test {
protected:
    FakeHost host;
    ReConsignModel model{host};

    // With the default requester the model takes the answer as its own. Tests pass another value
    // to play an answer meant for someone else.
    void Feed(const std::vector<Record>& records, int requester = -1) { FeedModel(model, records, requester); }
    // Activate comes first because a list answer is taken only while a query is pending. Order 11
    // is a buy of 100 with 40 dealt, order 12 a later sell of 50 with nothing dealt.
    void List()
    {
        model.Activate();
        Feed({Record{kOrderLookupCommand, {{"error_no", "0"}}}, Order("11", "1", "093000", "100", "40"),
              Order("12", "2", "101500", "50", "0")});
    }
    // Builds the matching pre-processing answer from the last request, so call it after CancelOne.
    // The changes replace single fields to make the answer disagree.
    Record CancelEcho(const Pairs& changes = {})
    {
        const INTER_PACK* request = host.Last(kPrecheckCommand);
        Pairs row = {{"error_no", "0"},
                     {"entrust_action", "1"},
                     {"stock_code", Field(request, "stock_code")},
                     {"entrust_bs", Field(request, "entrust_bs")},
                     {"entrust_price", Field(request, "entrust_price")},
                     {"entrust_amount", Field(request, "entrust_amount")},
                     {"entrust_no", Field(request, "entrust_no")},
                     {"entrust_date", "20261226"}};
        return Record{kPrecheckCommand, WithChanges(row, changes)};
    }
};

TEST_F(ReConsignModelTest, ListQueryAndOrderNewestFirst)
{
    List();
    const INTER_PACK* query = host.Last(kOrderLookupCommand);
    EXPECT_EQ(Field(query, "action_in"), "1");
    EXPECT_EQ(Field(query, "entrust_no"), "0");
    EXPECT_EQ(Field(query, "fund_account"), "F1");
    ASSERT_EQ(model.Orders().size(), 2u);
    // Fed as 11 then 12, listed with 12 first: its time 101500 is later than 093000.
    EXPECT_EQ(model.Orders()[0].entrust_no, "12");
    // Someone else's list answer (the day orders) while nothing is pending.
    Feed({Record{kOrderLookupCommand, {{"error_no", "0"}}}}, 0);
    // The foreign answer had no order rows, so taking it would have emptied the list.
    EXPECT_EQ(model.Orders().size(), 2u);
    // Nothing left to cancel: the row the codec makes of the error fields is
    // no order, so the list shows its placeholder.
    model.Activate();
    Feed({Record{kOrderLookupCommand, {{"error_no", "0"}}},
          Record{kOrderRowCommand, {{"error_no", "0"}, {"error_info", ""}}}});
    EXPECT_TRUE(model.Orders().empty());
    EXPECT_TRUE(model.NoOrders());
}

TEST_F(ReConsignModelTest, SignedCancelOfTheCheckedOrderWithItsRemainingAmount)
{
    List();
    model.CancelOne("11");
    const INTER_PACK* precheck = host.Last(kPrecheckCommand);
    ASSERT_NE(precheck, nullptr);
    EXPECT_EQ(Field(precheck, "entrust_action"), "1");
    EXPECT_EQ(Field(precheck, "entrust_no"), "11");
    // Only what is left can be cancelled: 100 ordered less 40 dealt is 60.
    EXPECT_EQ(Field(precheck, "entrust_amount"), "60");
    EXPECT_EQ(Field(precheck, "entrust_bs"), "1");

    // Order entry's pre-processing answer is not this view's.
    EXPECT_FALSE(model.Accepts(MakeList({CancelEcho()}, model.RequesterId() + 7).get()));
    // Handling this one answer compares it, signs and sends the cancel, which is why all three can
    // be checked right after it.
    Feed({CancelEcho()});
    ASSERT_EQ(host.signedFields.size(), 1u);
    EXPECT_EQ(host.signedFields[0].transType, "1");
    EXPECT_EQ(host.signedFields[0].amount, "60");
    EXPECT_EQ(host.signedFields[0].orderNo, "11");
    const INTER_PACK* cancel = host.Last(kCancelCommand);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(Field(cancel, "function_id "), "334");
    EXPECT_EQ(Field(cancel, "entrust_no"), "11");
    EXPECT_EQ(Field(cancel, "entrust_amount"), "60");
    EXPECT_EQ(Field(cancel, "kf_sign_b64"), "SIG");

    // Counted just before the answer, so the rise by one shows that a successful cancel asks for
    // the list again.
    const size_t queries = host.Requests(kOrderLookupCommand).size();
    Feed({Record{kCancelCommand, {{"error_no", "0"}}}});
    EXPECT_EQ(host.Requests(kOrderLookupCommand).size(), queries + 1);
}

TEST_F(ReConsignModelTest, RefusalsAndNothingChecked)
{
    List();
    model.CancelOne("");
    EXPECT_EQ(host.LastBox(), "无可撤的单.");
    // One difference each from the request: another order number, the full 100 instead of the
    // remaining 60, and an action other than the cancel's "1".
    const Pairs changes[] = {{{"entrust_no", "12"}}, {{"entrust_amount", "100"}}, {{"entrust_action", "0"}}};
    for (const auto& change : changes) {
        // Each round starts a new cancel, so a refused answer must also leave the model ready for
        // the next one.
        model.CancelOne("11");
        Feed({CancelEcho(change)});
        EXPECT_EQ(host.boxes.back().caption, "预处理失败") << change[0].first;
    }
    EXPECT_TRUE(host.signedFields.empty());
    model.CancelOne("11");
    Feed({CancelEcho()});
    // This time the answer matched and the cancel was sent, so the refusal comes from the exchange
    // and its error text is shown.
    Feed({Record{kCancelCommand, {{"error_no", "-5"}, {"error_info", "dealt"}}}});
    EXPECT_EQ(host.LastBox(), "撤单失败:dealt.");
}

TEST_F(ReConsignModelTest, BulkCancelsAreUnsignedAndPerDirection)
{
    List();
    model.CancelMany(ReConsignModel::Bulk::Sells);
    auto cancels = host.Requests(kCancelCommand);
    // Only order 12 is a sell. Its cancel goes out at once, with no pre-processing answer fed in
    // between.
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(Field(cancels[0], "entrust_no"), "12");
    EXPECT_EQ(Field(cancels[0], "kf_sign_b64"), "");
    model.CancelMany(ReConsignModel::Bulk::All);
    // One request from the sells and two more from cancelling both listed orders.
    EXPECT_EQ(host.Requests(kCancelCommand).size(), 3u);

    // After a trade login the list is empty: nothing to cancel.
    model.OnLogin();
    model.CancelMany(ReConsignModel::Bulk::All);
    EXPECT_EQ(host.LastBox(), "无可撤的单.");
    // No orders listed at all: the commands do nothing.
    model.Activate();
    host.boxes.clear();
    // An answer without rows marks the list as having no orders. Unlike the emptied list after a
    // login, this state makes the commands return without a message box.
    Feed({Record{kOrderLookupCommand, {{"error_no", "0"}}}});
    model.CancelOne("11");
    model.CancelMany(ReConsignModel::Bulk::Buys);
    EXPECT_TRUE(host.boxes.empty());
}

} // namespace
