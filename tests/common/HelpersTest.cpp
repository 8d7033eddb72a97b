// Shared helpers: short strings of the settings files, answer errors, the
// account record, the program directory and the request builders.
#include "common/AccountInfo.h"
#include "common/NetMessages.h"
#include "common/RecvList.h"
#include "common/SharedHelpers.h"
#include "platform/ProgramDirectory.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::istringstream Bytes(std::string bytes) { return std::istringstream(std::move(bytes), std::ios::binary); }

// The format is a two-byte little-endian length followed by that many bytes. The bytes 03 00 'A'
// 00 'B' give the text "A", yet all five are consumed, so the next read starts at the right place.
TEST(ReadShortString, LengthPrefixedTextEndsAtItsFirstZero)
{
    struct Case {
        std::string bytes;
        bool ok;
        std::string text;
        std::streamoff consumed;
    };
    // The literals are split because a hex escape would otherwise swallow a following letter such
    // as A or B. Lengths are passed explicitly, since the texts contain zero bytes.
    const Case cases[] = {
        {std::string("\x03\x00" "A\x00" "B", 5), true, "A", 5},
        {std::string("\x02\x00" "AB" "rest", 8), true, "AB", 4},
        {std::string("\x00\x00" "X", 3), true, "", 2},
        {std::string("\x05\x00" "ABC", 5), false, "", -1}, // too few bytes
        {std::string("\x01", 1), false, "", -1},           // no whole length
        {std::string(), false, "", -1},                    // end of file
        {std::string("\x00\x01", 2) + std::string(256, 'q'), true, std::string(256, 'q'), 258}, // little-endian
    };
    for (const Case& c : cases) {
        auto in = Bytes(c.bytes);
        // Starts non-empty to show that a failed read clears the output too.
        std::string out = "previous";
        EXPECT_EQ(ReadShortString(in, &out), c.ok) << testing::PrintToString(c.bytes);
        EXPECT_EQ(out, c.text);
        // tellg returns -1 on a failed stream, so the position is compared only after a successful
        // read.
        if (c.ok) {
            EXPECT_EQ(in.tellg(), c.consumed);
        }
    }
}

// Builds one answer record. With parse set to false it carries a plain NET_PACK, which has the
// command but no fields to look up.
std::unique_ptr<INTER_PACK_NET> Answer(int command, const std::vector<std::pair<std::string, std::string>>& fields,
                                       bool parse = true)
{
    auto item = std::make_unique<INTER_PACK_NET>();
    if (parse) {
        auto pack = std::make_unique<NET_PACK_PARSE>();
        pack->command = command;
        for (const auto& [n, v] : fields)
            pack->AddField(n, v);
        item->pack = std::move(pack);
    } else {
        item->pack = std::make_unique<NET_PACK>();
        item->pack->command = command;
    }
    return item;
}

// An error is found only if the message is a list whose first item is a parsed record with the
// expected command and an error_no field. In the other cases the call returns false and leaves
// both outputs as they were.
TEST(GetAnswerError, ReadsOnlyTheFirstRecordOfTheAnswer)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<INTER_PACK>()> make;
        bool ok;
        int64_t errorNo;
        std::string errorInfo;
    };
    auto list = [](std::vector<std::unique_ptr<INTER_PACK>> items) {
        auto l = std::make_unique<IPCS_RECV_LIST>();
        // The slots have to exist before SetItem can fill them; each item is then moved into the
        // list.
        l->SetCount(static_cast<int>(items.size()));
        for (size_t i = 0; i < items.size(); ++i)
            l->SetItem(static_cast<int>(i), std::move(items[i]));
        return l;
    };
    // An initializer list can only be copied from, which a unique_ptr forbids, so the vector is
    // filled with push_back.
    auto one = [&](std::unique_ptr<INTER_PACK> item) {
        std::vector<std::unique_ptr<INTER_PACK>> v;
        v.push_back(std::move(item));
        return list(std::move(v));
    };
    const Case cases[] = {
        {"found", [&] { return one(Answer(513, {{"error_no", "-12"}, {"error_info", "bad"}})); }, true, -12, "bad"},
        {"64-bit", [&] { return one(Answer(513, {{"error_no", "9000000000"}})); }, true, 9000000000, "kept"},
        {"no error_no", [&] { return one(Answer(513, {{"error_info", "x"}})); }, false, -1, "kept"},
        {"other command first",
         [&] {
             // The matching record stands second here and must not be found: the search doesn't go
             // past the first item.
             std::vector<std::unique_ptr<INTER_PACK>> v;
             v.push_back(Answer(600, {{"error_no", "1"}}));
             v.push_back(Answer(513, {{"error_no", "2"}}));
             return list(std::move(v));
         },
         false, -1, "kept"},
        {"raw record", [&] { return one(Answer(513, {}, false)); }, false, -1, "kept"},
        {"no pack", [&] { return one(std::make_unique<INTER_PACK_NET>()); }, false, -1, "kept"},
        {"not a list", [&] { return Answer(513, {{"error_no", "1"}}); }, false, -1, "kept"},
        {"empty list", [&] { return list({}); }, false, -1, "kept"},
    };
    for (const Case& c : cases) {
        auto message = c.make();
        // These starting values reveal any write to the outputs. In the "64-bit" row the call
        // succeeds without an error_info field, and the text stays "kept".
        int64_t errorNo = -1;
        std::string errorInfo = "kept";
        EXPECT_EQ(GetAnswerError(message.get(), 513, &errorNo, &errorInfo), c.ok) << c.name;
        EXPECT_EQ(errorNo, c.errorNo) << c.name;
        EXPECT_EQ(errorInfo, c.errorInfo) << c.name;
    }
    EXPECT_FALSE(GetAnswerError(nullptr, 513, nullptr, nullptr));
}

TEST(AccountInfo, ResetAndAssignCoverEveryField)
{
    AccountInfo a;
    a.fund_account = "F001";
    a.client_id2 = "C2";
    a.enable_balance2 = 123456;
    a.identity_type = 2;
    a.id_no = "ID";
    a.svr_time = 101010;
    a.remark = std::string(64, 'r'); // on the heap, wiped when reset
    AccountInfo b;
    b.Assign(a);
    // Assigning an account to itself must not clear it first; the checks below would then find
    // empty fields.
    b.Assign(b);
    EXPECT_EQ(b.fund_account, "F001");
    EXPECT_EQ(b.client_id2, "C2");
    EXPECT_EQ(b.enable_balance2, 123456);
    EXPECT_EQ(b.identity_type, 2);
    EXPECT_EQ(b.svr_time, 101010);
    EXPECT_EQ(b.remark, a.remark);

    // Remembers the buffer's address so that its bytes can be inspected after Reset. Reading
    // through it is valid only while the string still owns that buffer, which is asserted before
    // the read.
    const char* heap = a.remark.data();
    a.Reset();
    EXPECT_TRUE(a.fund_account.empty());
    EXPECT_TRUE(a.remark.empty());
    EXPECT_EQ(a.enable_balance2, 0);
    EXPECT_EQ(a.identity_type, 0);
    // The old text's buffer is still owned by the string and now blank.
    ASSERT_EQ(a.remark.data(), heap);
    EXPECT_EQ(std::string(heap, 64), std::string(64, '\0'));
}

TEST(ModuleDirectory, EndsWithSlashAndFillsItsOutputs)
{
    platform::SetProgramDirectoryOverride("/tmp/velmora-dir");
    std::string dir = "old", name = "old";
    EXPECT_EQ(ModuleDirectory(&dir, &name), "/tmp/velmora-dir/");
    EXPECT_EQ(dir, "/tmp/velmora-dir/");
    // The name is that of the running test program, not part of the overridden directory, so this
    // check depends on what the binary is called.
    EXPECT_EQ(name, "common_tests");
    EXPECT_EQ(ModuleDirectory(nullptr, nullptr), "/tmp/velmora-dir/");
    platform::SetProgramDirectoryOverride("");
    const std::string real = ModuleDirectory(nullptr, nullptr);
    ASSERT_FALSE(real.empty());
    // The real path differs between machines, so only its closing slash is checked.
    EXPECT_EQ(real.back(), '/');
}

TEST(RequestBuilders, ArraysBecomeARequestAndNullsAreRefused)
{
    // An empty list yields null rather than an empty array, and FreeStringArray accepts that null
    // with a count of 0.
    EXPECT_EQ(CopyStringArray({}), nullptr);
    FreeStringArray(nullptr, 0);

    char** names = CopyStringArray({"version", "op_branch_no ", "password"});
    char** values = CopyStringArray({"1", "1", "s3cret"});
    INTER_PACK_NET_SEND send;
    send.SetRequest(18, 200, 3, names, values);
    // The arrays are freed before the request is examined, so the request must hold its own copies
    // of the texts. The count has to match the one the array was built with.
    FreeStringArray(names, 3);
    FreeStringArray(values, 3);
    auto* request = dynamic_cast<NET_PACK_PARSE*>(send.pack.get());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->serviceKind, 18);
    EXPECT_EQ(request->command, 200);
    EXPECT_EQ(request->objectId, 0);
    ASSERT_EQ(request->Count(), 3u);
    EXPECT_EQ(request->Name(1), "op_branch_no "); // trailing blank kept
    EXPECT_EQ(request->Value(2), "s3cret");

    // A null array gives a request without fields; null entries become empty.
    const char* threeNames[] = {"a", "b", "c"};
    // With the value array missing, the count of 3 is ignored, but the request still gets its
    // command.
    send.SetRequest(18, 201, 3, threeNames, nullptr);
    ASSERT_NE(send.pack, nullptr);
    EXPECT_EQ(dynamic_cast<NET_PACK_PARSE&>(*send.pack).Count(), 0u);
    EXPECT_EQ(send.pack->command, 201);
    // Here the arrays exist and single entries are null: field 0 lacks a value and field 1 a name.
    // Both fields are kept, with an empty text in the gap.
    const char* someNames[] = {"a", nullptr};
    const char* someValues[] = {nullptr, "b"};
    send.SetRequest(5, 1, 2, someNames, someValues);
    auto& partial = dynamic_cast<NET_PACK_PARSE&>(*send.pack);
    ASSERT_EQ(partial.Count(), 2u);
    EXPECT_EQ(partial.Name(1), "");
    EXPECT_EQ(partial.Value(0), "");
}

} // namespace
