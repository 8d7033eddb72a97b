/*
 * Checks the model behind the password form without a connection: Submit validates the input and
 * builds the request, and hand-made answers go back in through TakeAnswer. A successful Submit
 * leaves the model pending, and until an answer is taken a further Submit is refused. The new
 * password is published from the submitted input, and only when the answer reports success. A
 * server type has to be set first, or no request is made.
 */
#include "trade/PasswordChangeModel.h"

#include "OrderEntryTestSupport.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

using namespace oetest;

namespace {

using Check = PasswordChangeModel::Check;

Record Answer(const Pairs& pairs) { return Record{kPasswordChangeCommand, pairs}; }

TEST(PasswordChangeModel, InputChecks)
{
    struct Case {
        const char* old;
        std::string fresh;
        std::string confirm;
        Check expected;
    };
    // Each case breaks one rule only. The new password may have 6 to 20 characters, both ends
    // included: 5 and 21 fail while 6 and 20 pass. The bad lengths come with a matching
    // confirmation, so a mismatch cannot be the cause.
    const Case cases[] = {
        {"", "abcdef", "abcdef", Check::EmptyOld},
        {"old", std::string(5, 'a'), std::string(5, 'a'), Check::BadLength},
        {"old", std::string(21, 'a'), std::string(21, 'a'), Check::BadLength},
        {"old", std::string(6, 'a'), std::string(6, 'a'), Check::Ok},
        {"old", std::string(20, 'a'), std::string(20, 'a'), Check::Ok},
        {"old", "abcdefG", "abcdefg", Check::Mismatch}, // only the case differs
    };
    // A new model for each case, because an accepted Submit would leave a shared one pending.
    for (const auto& c : cases) {
        PasswordChangeModel model;
        model.SetServerType(18);
        std::unique_ptr<INTER_PACK_NET_SEND> request;
        EXPECT_EQ(model.Submit(c.old, c.fresh, c.confirm, "F1", &request), c.expected) << c.fresh;
        // A request exists exactly when the input was accepted.
        EXPECT_EQ(request != nullptr, c.expected == Check::Ok);
    }
}

TEST(PasswordChangeModel, RequestLayoutAndNothingWithoutServerType)
{
    PasswordChangeModel model;
    std::unique_ptr<INTER_PACK_NET_SEND> request;
    EXPECT_EQ(model.Submit("old123", "new123", "new123", "F1", &request), Check::NoServerType);
    EXPECT_FALSE(request);
    // A refused Submit must not leave the model pending, or the second attempt below on the same
    // model would fail.
    EXPECT_FALSE(model.Pending());

    model.SetServerType(18);
    ASSERT_EQ(model.Submit("old123", "new123", "new123", "F1", &request), Check::Ok);
    const auto& pack = static_cast<const NET_PACK_PARSE&>(*request->pack);
    EXPECT_EQ(pack.command, kPasswordChangeCommand);
    // The trailing spaces in "branch_no " and "function_id " belong to the field names. The
    // comparison is exact, so trimming them breaks the test.
    const char* names[] = {"version", "op_entrust_way", "identity_type", "op_station", "branch_no ",
                           "function_id ", "fund_account", "password", "password_type", "new_password"};
    const char* values[] = {"1", "7", "", "", "1", "201", "F1", "old123", "2", "new123"};
    // The loop below reads ten fields by index, so a wrong count has to stop the test here. Their
    // order is checked along with their values.
    ASSERT_EQ(pack.Count(), 10u);
    for (unsigned i = 0; i < 10; ++i) {
        EXPECT_EQ(pack.Name(i), names[i]);
        EXPECT_EQ(pack.Value(i), values[i]);
    }
}

TEST(PasswordChangeModel, OneRequestAtATimeAndItsOwnPasswordPublished)
{
    PasswordChangeModel model;
    model.SetServerType(18);
    std::unique_ptr<INTER_PACK_NET_SEND> request;
    ASSERT_EQ(model.Submit("old123", "first1", "first1", "F1", &request), Check::Ok);
    EXPECT_EQ(model.Submit("old123", "second", "second", "F1", &request), Check::Pending);
    model.Activate(); // showing the view again does not free a second submit
    EXPECT_EQ(model.Submit("old123", "second", "second", "F1", &request), Check::Pending);

    PasswordChangeModel::Result result;
    // The temporary list lives until the end of this statement, so the raw pointer stays valid
    // during the call.
    ASSERT_TRUE(model.TakeAnswer(MakeList({Answer({{"error_no", "0"}})}).get(), &result));
    EXPECT_TRUE(result.success);
    // The password of the accepted request, not "second" from the refused ones.
    EXPECT_EQ(result.newPassword, "first1");
    EXPECT_FALSE(model.Pending());
    // An answer nobody waits for publishes nothing.
    EXPECT_FALSE(model.TakeAnswer(MakeList({Answer({{"error_no", "0"}})}).get(), &result));
}

TEST(PasswordChangeModel, AnswerOutcomes)
{
    struct Case {
        Pairs pairs;
        bool success;
        int64_t errorNo;
        std::string textUtf8;
    };
    // An answer without error_no counts as a failure with number -1, and the fixed text replaces
    // its error_info "x".
    const Case cases[] = {
        {{{"error_no", "0"}, {"error_info", "ok"}}, true, 0, "ok"},
        {{{"error_no", "-1"}, {"error_info", "bad"}}, false, -1, "bad"},
        {{{"error_info", "x"}}, false, -1, "异常错误，请重新登录！"},
    };
    for (const auto& c : cases) {
        PasswordChangeModel model;
        model.SetServerType(18);
        std::unique_ptr<INTER_PACK_NET_SEND> request;
        ASSERT_EQ(model.Submit("old123", "new123", "new123", "F1", &request), Check::Ok);
        PasswordChangeModel::Result result;
        ASSERT_TRUE(model.TakeAnswer(MakeList({Answer(c.pairs)}).get(), &result));
        EXPECT_EQ(result.success, c.success);
        EXPECT_EQ(result.errorNo, c.errorNo);
        // The model keeps its text in GBK while the expected texts are UTF-8, so it is converted
        // before comparing.
        EXPECT_EQ(platform::GbkToUtf8(result.text), c.textUtf8);
        EXPECT_EQ(result.newPassword.empty(), !c.success);
    }
}

} // namespace
