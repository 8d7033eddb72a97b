/*
 * Checks NET_PACK, a message header with a byte body, and NET_PACK_PARSE, which adds an ordered
 * list of name and value pairs. The tests fill a record, pass it on through Clone, CopyFrom or
 * TakeFrom, and read it back by index or by name. Much of the checking concerns memory: when the
 * body buffer is reused, what happens when a setter is given text the record itself stores, and
 * whether copies are independent. The public mark decides whether a record's texts are wiped, so
 * its tests follow that mark through each way of copying.
 */
#include "common/NetPack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

TEST(NetPack, SetDataGrowsAndReusesItsBuffer)
{
    NET_PACK p;
    EXPECT_EQ(p.Form(), 0);
    p.SetData("0123456789", 10);
    // Ten bytes need a capacity of 11, because SetData adds a zero behind the body. That zero is
    // not part of the length.
    EXPECT_EQ(p.Capacity(), 11u);
    EXPECT_EQ(p.Data()[10], 0);
    const unsigned char* first = p.Data();
    p.SetData("abcdefghij", 10);
    // An equal pointer proves the buffer was reused. Eleven bytes no longer fit beside the zero,
    // so the next call grows it to 12.
    EXPECT_EQ(p.Data(), first);
    EXPECT_EQ(p.Capacity(), 11u);
    p.SetData("abcdefghijk", 11);
    EXPECT_EQ(p.Capacity(), 12u);
    // Length 0 keeps the buffer and its bytes.
    p.SetData("x", 0);
    EXPECT_EQ(p.Length(), 0u);
    EXPECT_EQ(p.Capacity(), 12u);
    EXPECT_EQ(std::memcmp(p.Data(), "abcdefghijk", 11), 0);
    char out[4];
    unsigned n = sizeof out;
    // The old bytes are still in the buffer, yet nothing is copied. Readers must go by Length, not
    // by Data being non-null.
    EXPECT_EQ(p.GetData(out, &n), 0u);
    EXPECT_EQ(n, 0u);
}

TEST(NetPack, GetDataCopiesTheSmallerLength)
{
    NET_PACK p;
    p.SetData("hello", 5);
    char out[8] = {};
    unsigned n = 3;
    EXPECT_EQ(p.GetData(out, &n), 3u);
    EXPECT_EQ(std::string(out, 3), "hel");
    // Set again before the call, because GetData treats it as room on entry and overwrites it with
    // the count copied.
    n = 8;
    EXPECT_EQ(p.GetData(out, &n), 5u);
}

TEST(NetPack, CloneKeepsClassPairsAndIndependence)
{
    NET_PACK_PARSE src;
    src.objectId = 18;
    src.serviceKind = 18;
    src.command = 513;
    src.flag = 0x90;
    src.SetData("body", 4);
    src.AddField("error_no", "0");
    src.AddField("error_info", "ok");
    src.AddField("error_no", "7");
    std::unique_ptr<NET_PACK> clone(src.Clone());
    auto* parse = dynamic_cast<NET_PACK_PARSE*>(clone.get());
    ASSERT_NE(parse, nullptr);
    EXPECT_EQ(parse->Form(), 1);
    EXPECT_EQ(parse->objectId, 18);
    EXPECT_EQ(parse->command, 513);
    EXPECT_EQ(parse->flag, 0x90);
    // Equal names are stored as separate pairs and not merged, so there are three and index 2 is
    // the second "error_no".
    ASSERT_EQ(parse->Count(), 3u);
    EXPECT_EQ(parse->Name(2), "error_no");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(parse->Data()), parse->Length()), "body");
    // Changing the source after cloning shows that the two records share no pair storage.
    src.SetValue(1, "changed");
    EXPECT_EQ(parse->Value(1), "ok");
    int v = -1;
    EXPECT_EQ(parse->GetInt("error_no", &v), 1);
    EXPECT_EQ(v, 0); // the first of two equal names wins
}

TEST(NetPack, TakeFromMovesEverythingAndEmptiesTheSource)
{
    NET_PACK_PARSE src;
    src.objectId = 5;
    src.serviceKind = 5;
    src.command = 0x124;
    src.flag = 1;
    src.SetData("body", 4);
    src.AddField("comm_code", "800001");
    src.AddField("cur", "12.5");
    NET_PACK_PARSE dst;
    // The target starts with a longer body and a pair of its own, so anything left over from
    // before the move would show up.
    dst.SetData("old body that is longer", 23);
    dst.AddField("stale", "x");
    dst.TakeFrom(src);
    EXPECT_EQ(dst.objectId, 5);
    EXPECT_EQ(dst.command, 0x124);
    EXPECT_EQ(dst.flag, 1);
    ASSERT_EQ(dst.Count(), 2u);
    EXPECT_EQ(dst.Value(1), "12.5");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dst.Data()), dst.Length()), "body");
    EXPECT_EQ(src.Count(), 0u);
    EXPECT_EQ(src.Length(), 0u);
    // The source gives up its buffer as well as its length, so its next SetData has to allocate
    // again.
    EXPECT_EQ(src.Data(), nullptr);
    src.SetData("again", 5); // the source stays usable
    EXPECT_EQ(src.Length(), 5u);
    // Without a check for this case, emptying the source would empty the target too, as they are
    // one object.
    dst.TakeFrom(dst); // onto itself: nothing changes
    EXPECT_EQ(dst.Count(), 2u);
}

TEST(NetPack, CopyFromParseIntoRawKeepsFormAndDropsPairs)
{
    NET_PACK_PARSE src;
    src.command = 7;
    src.SetData("ab", 2);
    src.AddField("k", "v");
    NET_PACK raw;
    // The target decides the class: a plain NET_PACK takes the header and body but has no place
    // for pairs.
    raw.CopyFrom(src);
    EXPECT_EQ(raw.Form(), 0);
    EXPECT_EQ(raw.command, 7);
    EXPECT_EQ(raw.Length(), 2u);
}

TEST(NetPack, CopyOntoItselfKeepsEverything)
{
    NET_PACK_PARSE p;
    p.SetData("abc", 3);
    p.AddField("a", "1");
    p.CopyFrom(p);
    EXPECT_EQ(p.Count(), 1u);
    EXPECT_EQ(p.Value(0), "1");
    EXPECT_EQ(p.Length(), 3u);
    NET_PACK r;
    r.SetData("xyz", 3);
    r.CopyFrom(r);
    EXPECT_EQ(std::memcmp(r.Data(), "xyz", 3), 0);
}

TEST(NetPack, LookupsAreExactAndBounded)
{
    NET_PACK_PARSE p;
    p.AddField("price", "12345");
    p.AddField("empty", "");
    p.AddField("big", " 9999999999999");
    char buf[8];
    unsigned n;
    int i = 99;
    // Names must match in case and in trailing spaces. A miss returns 0 and leaves the output
    // alone, so i keeps its 99.
    EXPECT_EQ(p.GetInt("Price", &i), 0);
    EXPECT_EQ(p.GetInt("price ", &i), 0);
    EXPECT_EQ(i, 99);
    // Capacity 5 for a five-character value: five bytes, no terminator, capacity kept.
    std::memset(buf, 'x', sizeof buf);
    n = 5;
    EXPECT_EQ(p.GetValue("price", buf, &n), 1);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(buf[5], 'x');
    // Capacity 6: the text and its terminator, capacity becomes 5.
    n = 6;
    EXPECT_EQ(p.GetValue("price", buf, &n), 1);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(buf[5], '\0');
    // An empty value is found but has length 0.
    EXPECT_EQ(p.GetLength("empty"), 0);
    n = 4;
    EXPECT_EQ(p.GetValue("empty", buf, &n), 1);
    EXPECT_EQ(buf[0], '\0');
    std::string s = "untouched";
    EXPECT_TRUE(GetString(&p, "empty", &s));
    EXPECT_EQ(s, "");
    EXPECT_FALSE(GetString(&p, "missing", &s));
    // An empty value counts as found and reads as 0, so a result of 0 does not prove that a number
    // was sent.
    EXPECT_EQ(p.GetInt("empty", &i), 1);
    EXPECT_EQ(i, 0);
    int64_t big = 0;
    // The stored text begins with a space, which the conversion skips.
    EXPECT_EQ(p.GetInt64("big", &big), 1);
    EXPECT_EQ(big, 9999999999999LL);
    EXPECT_EQ(p.GetInt("big", &i), 1);
    EXPECT_EQ(i, 2147483647); // saturates to INT_MAX
}

TEST(NetPack, SettersRefuseNullAndOutOfRange)
{
    NET_PACK_PARSE p;
    // Alloc creates two empty pairs that count at once. The valid indexes are 0 and 1, so the name
    // for index 2 is ignored.
    p.Alloc(2);
    p.SetName(0, "a");
    p.SetName(2, "beyond");
    p.SetName(1, nullptr);
    p.SetValue(0, nullptr);
    EXPECT_EQ(p.Count(), 2u);
    EXPECT_EQ(p.Name(0), "a");
    EXPECT_EQ(p.Name(1), "");
    EXPECT_EQ(p.Value(0), "");
    EXPECT_FALSE(p.AddField(nullptr, "v"));
    EXPECT_FALSE(p.AddField("n", nullptr));
    EXPECT_EQ(p.Count(), 2u);
    const char* names[] = {"x", nullptr};
    const char* values[] = {"1", "2"};
    // A null name does not drop its pair: the name is empty but the value "2" is stored, so later
    // indexes do not shift.
    p.SetFields(2, names, values);
    EXPECT_EQ(p.Name(1), "");
    EXPECT_EQ(p.Value(1), "2");
}

TEST(NetPack, SettersAcceptTheirOwnStoredText)
{
    // Each setter must copy its source before wiping or freeing what it replaces.
    NET_PACK raw;
    raw.SetData("abcdef", 6);
    // The source lies inside the buffer being overwritten: four bytes from offset 2 give "cdef".
    raw.SetData(raw.Data() + 2, 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.Data()), raw.Length()), "cdef");

    NET_PACK_PARSE p;
    for (int i = 0; i < 8; ++i)
        p.AddField(("name" + std::to_string(i)).c_str(), ("value" + std::to_string(i)).c_str());
    p.AddField(p.Name(0).data(), p.Value(0).data()); // grows the arrays
    EXPECT_EQ(p.Name(8), "name0");
    EXPECT_EQ(p.Value(8), "value0");
    p.SetValue(1, p.Value(1).data());
    EXPECT_EQ(p.Value(1), "value1");
    const char* names[] = {p.Name(2).data(), p.Name(3).data()};
    const char* values[] = {p.Value(2).data(), p.Value(3).data()};
    // The call cuts nine pairs down to two, and its sources are the texts of pairs 2 and 3, which
    // it discards.
    p.SetFields(2, names, values);
    ASSERT_EQ(p.Count(), 2u);
    EXPECT_EQ(p.Name(0), "name2");
    EXPECT_EQ(p.Value(1), "value3");
}

TEST(NetPack, PublicMarkNeverPassesFromASecretRecord)
{
    // Public records are left unwiped: a copy that takes anything from a
    // record that may hold secrets must stay wiped.
    NET_PACK_PARSE secret;
    secret.AddField("password", "hunter2");
    NET_PACK_PARSE market;
    // The mark has to be set before the first pair is added; a record that already holds pairs
    // refuses it, as shown further down.
    market.SetPublic(true);
    market.AddField("price", "12.34");

    std::unique_ptr<NET_PACK> marketClone(market.Clone());
    EXPECT_TRUE(static_cast<NET_PACK_PARSE&>(*marketClone).IsPublic());
    std::unique_ptr<NET_PACK> secretClone(secret.Clone());
    EXPECT_FALSE(static_cast<NET_PACK_PARSE&>(*secretClone).IsPublic());

    NET_PACK_PARSE copied;
    copied.SetPublic(true);
    copied.CopyFrom(secret);
    EXPECT_FALSE(copied.IsPublic());
    EXPECT_EQ(copied.Value(0), "hunter2");

    NET_PACK_PARSE taken;
    taken.SetPublic(true);
    taken.TakeFrom(secret);
    EXPECT_FALSE(taken.IsPublic());

    // TakeFrom emptied this record, so it needs a pair again for the refusal below to be tested.
    secret.AddField("password", "hunter2");
    secret.SetPublic(true); // it holds pairs already
    EXPECT_FALSE(secret.IsPublic());

    NET_PACK_PARSE fresh; // a new record is not public, so a copy into it stays wiped
    fresh.CopyFrom(market);
    // CopyFrom does not hand on the mark even from a public source, whereas Clone above keeps it.
    EXPECT_FALSE(fresh.IsPublic());
    EXPECT_EQ(fresh.Value(0), "12.34");
}

TEST(NetPack, AppendFieldIntoReservedRoomTakesItsOwnText)
{
    for (bool isPublic : {false, true}) {
        NET_PACK_PARSE p;
        p.SetPublic(isPublic);
        p.Reserve(3);
        // Both texts are too long for the short buffer inside a std::string, so they live on the
        // heap, where a reference to freed text would matter.
        p.AppendField("a_long_name_past_the_short_buffer", "first value, long enough for the heap");
        p.AppendField(p.Name(0), p.Value(0)); // within the reserved room
        p.AppendField(p.Value(1), p.Name(1));
        // The fourth pair exceeds the three reserved, so the storage grows while the name argument
        // still refers to text inside it.
        p.AppendField(p.Name(2), "grows now");
        ASSERT_EQ(p.Count(), 4u);
        EXPECT_EQ(p.Name(1), "a_long_name_past_the_short_buffer");
        EXPECT_EQ(p.Value(1), "first value, long enough for the heap");
        EXPECT_EQ(p.Name(2), "first value, long enough for the heap");
        EXPECT_EQ(p.Name(3), p.Name(2));
        EXPECT_EQ(p.Value(3), "grows now");
        p.Reserve(2); // clears
        EXPECT_EQ(p.Count(), 0u);
    }
}
