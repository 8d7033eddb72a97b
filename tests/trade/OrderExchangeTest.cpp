// Order entry and the cancel view against the test exchange over 127.0.0.1,
// with real signatures: the bank stand-in library signs with the demo user's
// key, and the exchange verifies each signature with the user's certificate
// over the text made from its own pre-processing answer.
#include "ConsignTestHost.h"
#include "ExchangeSim.h"
#include "banksafe/BankLibraryApi.h"
#include "common/SyncMessages.h"
#include "exchange-sim/SimClient.h"
#include "SigningSetup.h"
#include "platform/ProgramDirectory.h"
#include "protocol/IProtocol.h"
#include "protocol/TradeAnswer.h"
#include "protocol/TradeRequest.h"
#include "support/ScratchDir.h"
#include "trade/ConsignModel.h"
#include "trade/PasswordChangeModel.h"
#include "trade/ReConsignModel.h"
#include "trade/TradeTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using namespace oetest;
using namespace trade;

namespace {

// Sends every request through the client's codec to the exchange and keeps
// each answer, decoded, for the model (as the controller would deliver it).
class ExchangeHost : public FakeHost {
public:
    // The host keeps references only, so the connection, codec and signing client have to outlive
    // it. The login record is filled in the constructor body because password has its default
    // value by then. It is filled once: a later change of password reaches Account() but not this
    // record.
    ExchangeHost(simtest::SimClient& client, IProtocol& protocol, BankSignClient& bank, const std::string& account)
        : client_(client), protocol_(protocol), bank_(bank), account_(account)
    {
        login.Clear();
        login.AddField("fund_account", account);
        login.AddField("password", password);
        login.AddField("account_content", account);
    }
    // Reads password at the time of the call, so assigning a new one changes the next request
    // built from this account.
    TradeAccount Account() const override { return {account_.c_str(), password.c_str(), account_.c_str()}; }
    // Makes the whole round trip before it returns: the base class records the message, a send
    // request is encoded and sent, and its decoded answer is queued in answers. False means that
    // encoding or sending failed. A dropped or missing answer still gives true, so the model goes
    // on waiting as it would on a silent link.
    bool Post(const INTER_PACK& message) override
    {
        FakeHost::Post(message);
        const auto* send = dynamic_cast<const INTER_PACK_NET_SEND*>(&message);
        if (!send)
            return true;
        // Works on a clone because the message is const and the object id must be set before
        // encoding. The cast relies on every send request here carrying a NET_PACK_PARSE.
        auto* pack = static_cast<NET_PACK_PARSE*>(send->pack->Clone());
        pack->objectId = 3;
        NET_PACK* encoded = protocol_.Encode(pack);
        delete pack;
        if (!encoded)
            return false;
        // Taken now because the encoded pack is given back to the codec before the answer is
        // awaited.
        const int function = encoded->command;
        const bool sent = client_.SendPack(*encoded);
        protocol_.ReleasePack(encoded);
        if (!sent)
            return false;
        // The request has already gone out at this point; only its answer is left unread. The flag
        // clears itself, so it silences one request.
        if (dropNext) {
            dropNext = false;
            return true;
        }
        // The answer is matched by the request's function number. When none comes, nothing is
        // queued.
        const auto answer = client_.NextOf(static_cast<uint16_t>(function));
        if (!answer)
            return true;
        auto list = std::make_unique<IPCS_RECV_LIST>();
        // The answer carries the requester of its request, by which a model's Accepts can tell its
        // own answers from those of another view.
        list->requester = send->requester;
        tradetest::DecodeInto(protocol_, answer->objectId, answer->command, answer->body, list.get());
        answers.push_back(std::move(list));
        return true;
    }
    // The base call records the fields in signedFields, which lets a test prove that nothing was
    // signed. Its result is ignored: success depends on the bank client alone.
    bool Sign(const OrderSignFields& fields, std::string* signature) override
    {
        FakeHost::Sign(fields, signature);
        return bank_.SignOrder(fields, signature);
    }
    // Hands the answers to the receiver as its queue would.
    template <class Model>
    void Deliver(Model& model)
    {
        // Handling an answer may post the next request, whose answer lands in the same queue. One
        // call therefore runs the chain from pre-processing through the signed order to the final
        // answer. Each list is moved out and popped before Handle, so that a push during handling
        // cannot disturb it. Answers the model does not accept are thrown away.
        while (!answers.empty()) {
            auto list = std::move(answers.front());
            answers.pop_front();
            if (model.Accepts(list.get()))
                model.Handle(*list);
        }
    }

    std::string password = "888888";
    bool dropNext = false;
    std::deque<std::unique_ptr<IPCS_RECV_LIST>> answers;

private:
    simtest::SimClient& client_;
    IProtocol& protocol_;
    BankSignClient& bank_;
    std::string account_;
};

// Starts one exchange and two client connections for each test, so that two accounts can deal with
// each other.
class OrderExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in here skips the test body, but TearDown still runs.
        ASSERT_TRUE(scratch_.Ok());
        const fs::path dir = scratch_.Path();
        // Has to come before the exchange starts, since it writes the user.crt that the exchange
        // is given to verify signatures with.
        ASSERT_EQ(StartSigning(dir, bank_), "");
        std::string error;
        options_.quoteMovesPerSecond = 0;
        options_.signerCertFiles = {(dir / "user.crt").string()};
        ASSERT_TRUE(sim_.Start(options_, &error)) << error;
        // Reading the answer to the hello here keeps it out of the way of the answers the tests
        // wait for.
        for (auto* client : {&clientA_, &clientB_}) {
            ASSERT_TRUE(client->Connect(sim_.TradePort()));
            ASSERT_TRUE(client->SendHello(6));
            ASSERT_TRUE(client->Next());
        }
    }
    void TearDown() override
    {
        // The bank client lets go of its libraries while the scratch directory they were copied to
        // still exists. The directory override is global to the process, so leaving it set would
        // point later tests at this test's directory.
        bank_.Release();
        platform::SetProgramDirectoryOverride("");
    }

    // Places the filled form's order: Yes, pre-processing, signature, order.
    void Place(ConsignModel& model, ExchangeHost& host)
    {
        // Cleared so that boxes[0] is the confirmation of this order and not a box left from an
        // earlier one. A failed ASSERT leaves only this helper and not the calling test, so
        // callers check the outcome themselves.
        host.boxes.clear();
        model.PlaceOrder();
        ASSERT_FALSE(host.boxes.empty());
        ASSERT_EQ(host.boxes[0].caption, "下单确认") << host.boxes[0].text;
        host.Deliver(model);
    }
    // Takes the order number from the last message box. rfind with position 0 matches only at the
    // start, so a text of the head followed by 1001 gives "1001", and any other text, such as a
    // refusal, gives an empty string.
    std::string LastOrderNo(const ExchangeHost& host)
    {
        const std::string text = host.LastBox();
        const std::string head = "申报成功!申报单号:";
        return text.rfind(head, 0) == 0 ? text.substr(head.size()) : std::string();
    }
    // The account's day orders and positions as the lists ask for them.
    std::vector<OrderRecord> DayOrders(ExchangeHost& host)
    {
        // Posts the query directly, without a model. The answer is read from the back of the queue
        // because Post appends it there, and the queue is then cleared. Call this only when no
        // model still has answers to be delivered.
        TradeRequest r(kDayOrdersCommand);
        BuildDayOrdersRequest(host.Account(), &r);
        host.Post(*r.BuildSend());
        std::vector<OrderRecord> out;
        TradeAnswer answer;
        if (host.answers.empty() || !ReadTradeAnswer(host.answers.back().get(), 668, 669, &answer))
            return out;
        for (const NET_PACK_PARSE* row : answer.rows) {
            OrderRecord o;
            o.Read(*row);
            out.push_back(o);
        }
        host.answers.clear();
        return out;
    }
    // Gives nullopt for an unknown number. Callers that go on with value() then get an exception,
    // which fails the test instead of reading a missing order.
    static std::optional<OrderRecord> Find(const std::vector<OrderRecord>& orders, const std::string& number)
    {
        for (const auto& o : orders)
            if (o.entrust_no == number)
                return o;
        return std::nullopt;
    }
    // Works like DayOrders and also clears the queue. An unreadable or refused answer gives an
    // empty list, which the password test uses as its sign of refusal.
    std::vector<PositionRecord> Positions(ExchangeHost& host)
    {
        TradeRequest r(kPositionsCommand);
        BuildPositionsRequest(host.Account(), &r);
        host.Post(*r.BuildSend());
        std::vector<PositionRecord> out;
        TradeAnswer answer;
        if (!host.answers.empty() && ReadTradeAnswer(host.answers.back().get(), 551, 552, &answer))
            for (const NET_PACK_PARSE* row : answer.rows) {
                PositionRecord p;
                p.Read(*row);
                out.push_back(p);
            }
        host.answers.clear();
        return out;
    }
    // Zero for a code that is not held, so a first purchase needs no special case: 0 before and 10
    // after still fits "before + 10".
    static int64_t Held(const std::vector<PositionRecord>& positions, const std::string& code)
    {
        for (const auto& p : positions)
            if (p.stock_code == code)
                return p.current_amount;
        return 0;
    }

    // Declared first and so destroyed last, after the members that work with files in this
    // directory.
    testsupport::ScratchDir scratch_{"orderentry"};
    BankSignClient bank_;
    exsim::SimOptions options_;
    exsim::ExchangeSim sim_;
    simtest::SimClient clientA_;
    simtest::SimClient clientB_;
    std::unique_ptr<IProtocol> protocol_{CreateProtocol()};
};

TEST_F(OrderExchangeTest, EachModePlacesASignedOrderThatTheListsShow)
{
    // A places a bid and an offer, then B takes each of them from its own connection. Both hosts
    // share the codec and the signing client.
    ExchangeHost a(clientA_, *protocol_, bank_, "10000001");
    ExchangeHost b(clientB_, *protocol_, bank_, "10000002");
    ConsignModel entryA(a);
    ConsignModel entryB(b);
    // The baseline for the position checks below, so it has to be read before the first order.
    const auto heldA = Positions(a);
    const auto heldB = Positions(b);
    ASSERT_FALSE(heldA.empty());
    ASSERT_FALSE(heldB.empty());
    const std::string sellCode = heldA[0].stock_code; // A offers what it holds
    const std::string buyCode = heldB[0].stock_code;  // A bids for what B holds
    // Each deal below moves 10 units out of one of these positions.
    ASSERT_GE(heldA[0].enable_amount, 10);
    ASSERT_GE(heldB[0].enable_amount, 10);

    // 意向买入
    entryA.SetMode(kIntentBuy);
    entryA.SetCodeText(buyCode);
    entryA.SetPriceText("5.5");
    entryA.SetQuantityText("10");
    // Counted after the Positions calls above, which post the same command. The rise by one
    // further down is then the entry form's own refresh after a successful order.
    const size_t queries = a.Requests(kPositionsCommand).size();
    Place(entryA, a);
    const std::string bid = LastOrderNo(a);
    ASSERT_FALSE(bid.empty()) << a.LastBox();
    EXPECT_EQ(entryA.Form().code, "");
    EXPECT_EQ(a.Requests(kPositionsCommand).size(), queries + 1);
    ASSERT_EQ(a.posted.OfCode<IPCS_PACK_CONSIGN>(IPC_PACK_CONSIGN).size(), 1u);
    EXPECT_EQ(a.posted.OfCode<IPCS_PACK_CONSIGN>(IPC_PACK_CONSIGN)[0]->CommodityCode(), buyCode);
    ASSERT_TRUE(sim_.Intents().Find(bid));
    // This is the exchange's own constant, distinct from the form mode of the same name in trade.
    EXPECT_EQ(sim_.Intents().Find(bid)->side, exsim::kIntentBuy);
    const auto bidOrder = Find(DayOrders(a), bid);
    ASSERT_TRUE(bidOrder);
    // In these tests an order reads "2" while it stands open, "8" once it has been taken in full
    // and "6" after it is cancelled.
    EXPECT_EQ(bidOrder->entrust_status, "2");

    // 意向卖出
    entryA.SetMode(kIntentSell);
    entryA.SetCodeText(sellCode);
    entryA.SetPriceText("6");
    entryA.SetQuantityText("10");
    Place(entryA, a);
    const std::string offer = LastOrderNo(a);
    ASSERT_FALSE(offer.empty()) << a.LastBox();
    EXPECT_EQ(sim_.Intents().Find(offer)->side, exsim::kIntentSell);
    // Posted messages add up over the whole test, so entry 0 belongs to the bid above and entry 1
    // to this offer.
    const auto syncs = a.posted.OfCode<IPCS_COMM_SYNC_TRANSFER>(IPC_COMM_SYNC_TRANSFER);
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_EQ(syncs[1]->side, 2);
    EXPECT_EQ(syncs[1]->OrderNo(), offer);

    // 成交买入: B takes A's offer.
    entryB.SetMode(kDealBuy);
    // B types only the number of A's order. The lookup answer has to be delivered before the order
    // button is enabled and the form holds the stock code.
    entryB.SetOrderNoText(offer);
    entryB.LookupCommand();
    b.Deliver(entryB);
    ASSERT_TRUE(entryB.FieldEnabled(kOrderButton)) << b.LastBox();
    EXPECT_EQ(entryB.Form().code, sellCode);
    Place(entryB, b);
    ASSERT_FALSE(LastOrderNo(b).empty()) << b.LastBox();
    EXPECT_EQ(Held(Positions(b), sellCode), Held(heldB, sellCode) + 10);
    // One deal seen from both sides: if A held 500 before, it now holds 490, while B has 10 more
    // than its baseline.
    EXPECT_EQ(Held(Positions(a), sellCode), heldA[0].current_amount - 10);
    EXPECT_EQ(Find(DayOrders(a), offer).value().entrust_status, "8");
    // An offer taken in full also leaves the exchange's list of open intents.
    EXPECT_FALSE(sim_.Intents().Find(offer));

    // 成交卖出: B sells A what A bid for.
    entryB.SetMode(kDealSell);
    entryB.SetOrderNoText(bid);
    entryB.LookupCommand();
    b.Deliver(entryB);
    ASSERT_TRUE(entryB.FieldEnabled(kOrderButton)) << b.LastBox();
    Place(entryB, b);
    ASSERT_FALSE(LastOrderNo(b).empty()) << b.LastBox();
    // Held is used for the baseline because A may not have owned this code, in which case 10 is
    // expected. The sum relies on buyCode and sellCode being different: with one code, A's sale of
    // 10 and purchase of 10 would cancel out.
    EXPECT_EQ(Held(Positions(a), buyCode), Held(heldA, buyCode) + 10);
    EXPECT_EQ(Find(DayOrders(a), bid).value().entrust_status, "8");

    // Two intents and two deals, one signature each. The lookups and list queries add none.
    EXPECT_EQ(sim_.Orders().VerifiedSignatures(), 4);
    EXPECT_EQ(sim_.Orders().RefusedSignatures(), 0);
}

TEST_F(OrderExchangeTest, APrecheckThatDiffersIsNeverSignedAndSilenceEndsAtTheTimeLimit)
{
    ExchangeHost a(clientA_, *protocol_, bank_, "10000001");
    ConsignModel entry(a);
    // Each value makes the exchange's pre-processing answer disagree with the order in another
    // way, or fail outright.
    const exsim::PrecheckFault faults[] = {exsim::PrecheckFault::Price, exsim::PrecheckFault::Amount,
                                           exsim::PrecheckFault::Code, exsim::PrecheckFault::OtherAction,
                                           exsim::PrecheckFault::Error};
    // The fault is set before the order is placed, and the form is filled again in each round so
    // that the rounds do not depend on each other.
    for (const auto fault : faults) {
        sim_.Orders().SetPrecheckFault(fault);
        entry.SetMode(kIntentBuy);
        entry.SetCodeText("100001");
        entry.SetPriceText("5");
        entry.SetQuantityText("3");
        Place(entry, a);
        EXPECT_EQ(a.boxes.back().caption, "预处理失败") << static_cast<int>(fault);
        // The refusal must leave the form usable, or the next round could not place its order.
        EXPECT_TRUE(entry.FieldEnabled(kOrderButton));
    }
    // Both records cover all the rounds above: no fields reached signing and no signed order was
    // sent.
    EXPECT_TRUE(a.signedFields.empty());
    EXPECT_TRUE(a.Requests(kSignedOrderCommand).empty());

    sim_.Orders().SetPrecheckFault(exsim::PrecheckFault::None);
    a.dropNext = true; // the pre-processing answer never comes
    entry.SetCodeText("100001");
    entry.SetPriceText("5");
    entry.SetQuantityText("3");
    Place(entry, a);
    // The queue was empty, so Place delivered nothing and the form is still waiting for its
    // answer.
    EXPECT_FALSE(entry.FieldEnabled(kOrderButton));
    // The test calls the time limit itself instead of waiting for a timer.
    entry.OnTimeLimit();
    EXPECT_TRUE(entry.FieldEnabled(kOrderButton));
}

TEST_F(OrderExchangeTest, CancelOfTheCheckedOrderAndBulkCancelsUnsignedAreRefused)
{
    ExchangeHost a(clientA_, *protocol_, bank_, "10000001");
    ConsignModel entry(a);
    // Two orders give the bulk cancel more than one row to work on. Their different quantities
    // show later which of them was cancelled.
    for (const char* quantity : {"7", "9"}) {
        entry.SetMode(kIntentBuy);
        entry.SetCodeText("100001");
        entry.SetPriceText("4.2");
        entry.SetQuantityText(quantity);
        Place(entry, a);
    }
    // The last box belongs to the second order, so this is the order for 9.
    const std::string number = LastOrderNo(a);
    ASSERT_FALSE(number.empty()) << a.LastBox();

    ReConsignModel cancels(a);
    cancels.Activate();
    a.Deliver(cancels);
    // With no orders listed, the cancel commands do nothing and the checks below would prove
    // nothing.
    ASSERT_FALSE(cancels.NoOrders());
    // The bulk cancel carries no signature: the exchange refuses it.
    cancels.CancelMany(ReConsignModel::Bulk::All);
    a.Deliver(cancels);
    // Still open, although the bulk cancel did reach the exchange.
    EXPECT_EQ(Find(DayOrders(a), number).value().entrust_status, "2");

    // A pre-processing answer naming another order is not signed.
    sim_.Orders().SetPrecheckFault(exsim::PrecheckFault::Number);
    cancels.CancelOne(number);
    a.Deliver(cancels);
    EXPECT_EQ(a.boxes.back().caption, "预处理失败");
    EXPECT_EQ(Find(DayOrders(a), number).value().entrust_status, "2");
    sim_.Orders().SetPrecheckFault(exsim::PrecheckFault::None);

    cancels.CancelOne(number);
    a.Deliver(cancels);
    const INTER_PACK* precheck = a.Last(kPrecheckCommand);
    EXPECT_EQ(Field(precheck, "entrust_no"), number);
    // Nothing of this order has been dealt, so the amount to cancel is the full 9.
    EXPECT_EQ(Field(precheck, "entrust_amount"), "9");
    EXPECT_EQ(Find(DayOrders(a), number).value().entrust_status, "6");
    EXPECT_FALSE(sim_.Intents().Find(number));
    // Two order entries and one single cancel. Neither the unsigned bulk cancel nor the mismatched
    // pre-processing answer adds to the count.
    EXPECT_EQ(sim_.Orders().VerifiedSignatures(), 3);
}

TEST_F(OrderExchangeTest, PasswordChangeTakesEffectAtTheExchange)
{
    ExchangeHost a(clientA_, *protocol_, bank_, "10000001");
    PasswordChangeModel change;
    // Submit makes no request until a server type is set.
    change.SetServerType(18);
    std::unique_ptr<INTER_PACK_NET_SEND> request;
    ASSERT_EQ(change.Submit("888888", "newpass1", "newpass1", "10000001", &request), PasswordChangeModel::Check::Ok);
    a.Post(*request);
    PasswordChangeModel::Result result;
    // Post has already completed the round trip, so the answer is waiting at the back of the
    // queue.
    ASSERT_TRUE(change.TakeAnswer(a.answers.back().get(), &result));
    EXPECT_TRUE(result.success);
    a.answers.clear();
    EXPECT_TRUE(Positions(a).empty()); // the old password no longer works
    // Account() reads this member on each call, so the next query goes out with the new password.
    a.password = result.newPassword;
    EXPECT_FALSE(Positions(a).empty());
}

} // namespace
