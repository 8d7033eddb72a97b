// The trade login request as it goes on the wire, and its answer (decoded by
// the trading codec as the trade socket thread does) into the login pack and
// the account record.
#include "login/TradeLogin.h"

#include "protocol/IProtocol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

using Answer = std::unique_ptr<NET_PACK_PARSE>;

// Builds an answer by hand, past the codec, so a test can leave out fields at will; an empty list
// gives a record with the command alone.
Answer Record(const Fields& fields)
{
    auto r = std::make_unique<NET_PACK_PARSE>();
    r->command = kTradeLoginCommand;
    for (const auto& [name, value] : fields)
        r->AddField(name, value);
    return r;
}

struct ProtocolFree {
    void operator()(IProtocol* p) const { delete p; }
};

// GoogleTest makes a new fixture for each test, so no protocol object is shared between them.
class TradeLoginTest : public ::testing::Test {
protected:
    // The answer body decoded as the trade connection delivers it; the first record.
    Answer Decoded(const std::string& body)
    {
        NET_PACK pack;
        pack.objectId = 18;
        pack.command = 200;
        pack.SetData(body.data(), static_cast<unsigned>(body.size()));
        NET_PACK_PARSE* records = nullptr;
        int count = 0;
        // An ASSERT cannot be used here, because it returns without a value. A failed decode is
        // therefore only recorded, and the check on records and count below keeps the copy from
        // reading a missing array.
        EXPECT_EQ(protocol_->DecodeTrans(&pack, &records, &count), 1);
        // The array goes back to the protocol object before the return, so the first record is
        // copied out of it. Without any record the caller gets an empty one, not null.
        auto first = std::make_unique<NET_PACK_PARSE>();
        if (records && count > 0) {
            EXPECT_EQ(records[0].command, kTradeLoginCommand);
            first->CopyFrom(records[0]);
        }
        protocol_->ReleaseArray(records);
        return first;
    }

    std::unique_ptr<IProtocol, ProtocolFree> protocol_{CreateProtocol()};
};

TEST_F(TradeLoginTest, RequestGoesOutAsFunction200WithTheServersFieldOrder)
{
    const auto request = TradeLogin::BuildRequest("880001", "pw123");
    EXPECT_EQ(request->objectId, 1);
    EXPECT_EQ(request->serviceKind, 18);
    EXPECT_EQ(request->command, 566);
    NET_PACK* pack = protocol_->Encode(request.get());
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->command, 200);
    // The length is passed explicitly, so the comparison covers exactly the bytes to be sent and
    // needs no terminator.
    const std::string body(reinterpret_cast<const char*>(pack->Data()), pack->Length());
    // Each field is name=value followed by two BEL characters, the last one included. Fields
    // without a value, such as op_station, are still sent, and the order and spelling of the
    // names, functiion_id among them, are compared byte for byte.
    EXPECT_EQ(body,
              "func=200\a\aversion=1\a\apassword=pw123\a\aaccount_content=880001\a\aidentity_type=\a\a"
              "op_branch_no=1\a\aop_entrust_way=7\a\aop_station=\a\abranch_no=1\a\afunctiion_id=\a\a"
              "input_content=1\a\acontent_type=0\a\a");
    // The encoded pack is handed back to the protocol object that made it, not deleted here.
    protocol_->ReleasePack(pack);
}

TEST_F(TradeLoginTest, AcceptedAnswerFillsTheAccountAndThePack)
{
    const Answer answerRecord = Decoded(
        "error_no=0\a\aerror_info=\a\acontent_type=0\a\aaccount_content=880001A\a\abranch_no=8\a\a"
        "stock_account=A123\a\afund_account=F880001\a\aonline_time=30\a\aclient_id=C9\a\a"
        "client_name=\xD5\xC5\xC8\xFD\a\afundaccount_count=2\a\amoney_count=1\a\amoney_type=2\a\a"
        "enable_balance=12345.678\a\aclient_rights=6\a\abank_no=B1\a\aexchange_type=1\a\a"
        "exchange_name=X\a\alogin_date=20261221\a\alogin_time=93000\a\alast_op_entrust_way=7\a\a"
        "last_op_station=S\a\alast_op_ip=127.0.0.1\a\abank_trans_flag=1\a\atabconfirm_flag=0\a\a"
        "initpasswd_flag=0\a\ainit_date=20200101\a\alast_date=20261220\a\acompany_name=Co\a\a"
        "message_flag=0\a\asys_status=0\a\asys_status_name=ok\a\aremark=r\a\aid_kind=0\a\a"
        "id_no=110101199001011234\a\asvr_date=20261221\a\asvr_time=93001\a\a");
    const NET_PACK_PARSE& answer = *answerRecord;
    // Decoded returns an empty record when decoding fails; stopping here avoids a long run of
    // misleading failures below.
    ASSERT_GT(answer.Count(), 0u);
    NET_PACK_PARSE pack;
    AccountInfo info;
    const auto result = TradeLogin::TakeAnswer(answer, "880001", "pw123", &pack, &info);
    EXPECT_TRUE(result.accepted);

    EXPECT_EQ(info.account_content, "880001A");
    EXPECT_EQ(info.fund_account, "F880001");
    EXPECT_EQ(info.online_time, 30);
    // The name's bytes come through as the server sent them, with no conversion to UTF-8.
    EXPECT_EQ(info.client_name, "\xD5\xC5\xC8\xFD");
    EXPECT_EQ(info.client_id, "C9");
    EXPECT_EQ(info.client_id2, "C9");
    EXPECT_EQ(info.fundaccount_count, 2);
    EXPECT_EQ(info.money_type, 2);
    // Balances are kept as whole thousandths: 12345.678 becomes 12345678. The one field fills both
    // balance members, as client_id fills both client ids.
    EXPECT_EQ(info.enable_balance, 12345678);
    EXPECT_EQ(info.enable_balance2, 12345678);
    EXPECT_EQ(info.login_time, 93000);
    EXPECT_EQ(info.remark, "r");
    EXPECT_EQ(info.spare, 0);
    // The digit character in id_kind=0 becomes the number 0, not its character code 48.
    EXPECT_EQ(info.identity_type, 0);
    EXPECT_EQ(info.id_no, "110101199001011234");
    EXPECT_EQ(info.svr_date, 20261221);
    EXPECT_EQ(info.svr_time, 93001);

    // The answer's fields in order, then the typed password and account;
    // lookups find the answer's own account first.
    ASSERT_EQ(pack.Count(), answer.Count() + 2);
    for (unsigned i = 0; i < answer.Count(); ++i)
        EXPECT_EQ(pack.Name(i), answer.Name(i));
    EXPECT_EQ(pack.Name(answer.Count()), "password");
    EXPECT_EQ(pack.Value(answer.Count()), "pw123");
    EXPECT_EQ(pack.Name(answer.Count() + 1), "account_content");
    EXPECT_EQ(pack.Value(answer.Count() + 1), "880001");
    EXPECT_EQ(*pack.Find("account_content"), "880001A");
    // The answer's client_rights=6 is 4 + 2, so the bit with value 4 is set.
    EXPECT_EQ(TradeLogin::HasAgreementRight(pack), 1);
    std::string fund;
    EXPECT_EQ(TradeLogin::GetFundAccount(pack, &fund), 1);
    EXPECT_EQ(fund, "F880001");
}

TEST_F(TradeLoginTest, AccountRecordConversions)
{
    // The balance is cut, not rounded: as a double, 1.001 times 1000 falls just below 1001 and
    // gives 1000, while 1.002 gives 1002. 1e300 is held at INT64_MAX. Money types 7 and -1 become
    // 0, while 1 and 2 are kept. For id_kind a digit gives its value, a letter its character code
    // (A is 65), and an empty or absent field -1.
    const struct {
        Fields fields;
        int64_t balance;
        int moneyType;
        int identityType;
    } cases[] = {
        {{{"enable_balance", "1.001"}, {"money_type", "7"}, {"id_kind", "3"}}, 1000, 0, 3},
        {{{"enable_balance", "1.002"}, {"money_type", "2"}, {"id_kind", "A"}}, 1002, 2, 65},
        {{{"enable_balance", "-2.5"}, {"money_type", "-1"}, {"id_kind", ""}}, -2500, 0, -1},
        {{{"enable_balance", "1e300"}, {"money_type", "1"}}, INT64_MAX, 1, -1},
        {{}, 0, 0, -1},
    };
    for (const auto& c : cases) {
        AccountInfo info;
        // Old values are put in first to show that fields absent from the answer are cleared, not
        // left over from an earlier login.
        info.remark = "stale";
        info.id_no = "stale";
        TradeLogin::ParseLoginAnswer(*Record(c.fields), &info);
        EXPECT_EQ(info.enable_balance, c.balance);
        EXPECT_EQ(info.enable_balance2, c.balance);
        EXPECT_EQ(info.money_type, c.moneyType);
        EXPECT_EQ(info.identity_type, c.identityType);
        EXPECT_EQ(info.id_no, "");
        EXPECT_EQ(info.remark, "");
        EXPECT_EQ(info.login_date, 0);
    }
}

TEST_F(TradeLoginTest, RefusedLoginKeepsTheServersText)
{
    AccountInfo info;
    // A refusal must leave the account record as it was, so this value has to survive the call.
    info.fund_account = "earlier";
    NET_PACK_PARSE pack;
    const auto result = TradeLogin::TakeAnswer(*Decoded("error_no=-51\a\aerror_info=\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3\a\a"),
                                               "880001", "bad", &pack, &info);
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.message, "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3");
    EXPECT_EQ(info.fund_account, "earlier");

    // A refusal without error_info is still a refusal; its message is empty, not the text left
    // from the call before, though pack and info are used again.
    const auto silent = TradeLogin::TakeAnswer(*Record({{"error_no", "7"}}), "880001", "bad", &pack, &info);
    EXPECT_FALSE(silent.accepted);
    EXPECT_EQ(silent.message, "");
}

TEST_F(TradeLoginTest, AnswerWithoutErrorNumberIsAFailedLogin)
{
    const Fields fields = {{"fund_account", "F1"}, {"client_rights", "4"}};
    // Straight from a record, and as the codec hands a body without it.
    Answer answers[] = {
        Record(fields),
        Decoded("fund_account=F1\a\aclient_rights=4\a\a"),
    };
    // Both routes must end alike: a missing error_no must not be read as 0, which is the accepted
    // answer's number.
    for (const auto& answer : answers) {
        AccountInfo info;
        info.fund_account = "earlier";
        NET_PACK_PARSE pack;
        const auto result = TradeLogin::TakeAnswer(*answer, "880001", "pw", &pack, &info);
        EXPECT_FALSE(result.accepted);
        EXPECT_EQ(result.message, kTradeLoginAnswerIncomplete);
        // Unlike a refusal, which keeps the earlier account, this case empties it. The F1 from the
        // incomplete answer must not show up either.
        EXPECT_EQ(info.fund_account, "");
        EXPECT_EQ(info.account_content, "");
    }
}

TEST_F(TradeLoginTest, AgreementRightIsBitFourOfClientRights)
{
    const struct {
        Fields fields;
        int right;
    } cases[] = {
        {{{"client_rights", "4"}}, 1},
        {{{"client_rights", "6"}}, 1},
        {{{"client_rights", "3"}}, 0},
        {{}, 0},
    };
    // Only the bit with value 4 counts: 6 is 4 + 2 and has it, 3 is 2 + 1 and does not. A record
    // without the field gives no right.
    for (const auto& c : cases)
        EXPECT_EQ(TradeLogin::HasAgreementRight(*Record(c.fields)), c.right);
    // With no fund_account field the result is 0 and the output string is left alone, so callers
    // must look at the result before using the string.
    std::string fund = "untouched";
    EXPECT_EQ(TradeLogin::GetFundAccount(*Record({}), &fund), 0);
    EXPECT_EQ(fund, "untouched");
}

} // namespace
