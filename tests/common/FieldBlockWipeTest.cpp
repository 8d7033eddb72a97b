// Records that may hold secrets leave none behind in memory they give back:
// not when they grow, replace a text, are overwritten by a copy or are freed.
// A public record, which is not wiped, shows that the check sees a text left
// behind.
#include "FreedMemoryWatch.h"
#include "common/NetPack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace {

constexpr std::string_view kSecret = "Tr4d1ngPassw0rd";
int LeaksOf(bool isPublic, const std::function<void(NET_PACK_PARSE&)>& act)
{
    freedwatch::Watch(kSecret);
    {
        NET_PACK_PARSE r;
        r.SetPublic(isPublic);
        r.Reserve(2, 40);
        r.AppendField("password", kSecret);
        act(r);
    }
    return freedwatch::Stop();
}

} // namespace

TEST(FieldBlockWipe, NoSecretInFreedMemory)
{
    const struct {
        const char* what;
        std::function<void(NET_PACK_PARSE&)> act;
    } cases[] = {
        {"freed", [](NET_PACK_PARSE&) {}},
        {"grown", [](NET_PACK_PARSE& r) {
             for (int i = 0; i < 40; ++i)
                 r.AppendField("account_content", "880001A");
         }},
        {"value replaced", [](NET_PACK_PARSE& r) { r.SetValue(0, "new"); }},
        {"name replaced", [](NET_PACK_PARSE& r) { r.SetName(0, "pwd"); }},
        {"all set anew", [](NET_PACK_PARSE& r) {
             const char* names[] = {"a"};
             const char* values[] = {"b"};
             r.SetFields(1, names, values);
         }},
        {"copied over", [](NET_PACK_PARSE& r) {
             NET_PACK_PARSE other;
             other.AddField("x", "y");
             r.CopyFrom(other);
         }},
        {"cleared", [](NET_PACK_PARSE& r) { r.Clear(); }},
        {"reserved anew", [](NET_PACK_PARSE& r) { r.Reserve(4, 100); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeaksOf(false, c.act), 0) << c.what;
        EXPECT_GT(LeaksOf(true, c.act), 0) << c.what << ": the check must see an unwiped text";
    }
}
