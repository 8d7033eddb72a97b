// Every message class, filled with non-default values in every field, must
// clone and copy to an equal, independent object. A field forgotten by a copy
// shows up as its default value in the copy.
#include "common/Messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

// Keeps a null string apart from an empty one, which prints as two quotes, so a copy that turns
// one into the other is noticed.
std::string Str(const PackString& s) { return s.IsNull() ? "<null>" : "'" + s.Str() + "'"; }
template <size_t N>
std::string Bytes(const char (&a)[N])
{
    // Takes the full width of the array, including bytes behind a zero, so a copy made with string
    // functions can't pass by matching only the visible text.
    return std::string(a, N);
}
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }
// Prints the address itself: these pointers refer to objects the message does not own, so a
// correct copy holds the same address and not a duplicate of the object.
std::string Ptr(const void* p) { return std::to_string(reinterpret_cast<uintptr_t>(p)); }

// Renders a vector as its length and the raw bytes of its records. A lost record changes the
// length, and a forgotten member changes the bytes, without a list of members to maintain here.
template <class T>
std::string Records(const std::vector<T>& v)
{
    return std::to_string(v.size()) + ":" + Bytes(v.data(), v.size() * sizeof(T));
}

// Flattens a pack into one comparable string: form, header numbers, raw data and, for a parsed
// pack, its fields in order. A missing pack gets a text of its own, so that losing the pack in a
// copy shows up as a difference.
std::string Pack(const NET_PACK* p)
{
    if (!p)
        return "<none>";
    // The slashes keep neighbouring numbers from running together: 1 and 23 would otherwise look
    // like 12 and 3.
    std::string s = std::to_string(p->Form()) + "/" + std::to_string(p->objectId) + "/" +
                    std::to_string(p->serviceKind) + "/" + std::to_string(p->command) + "/" +
                    std::to_string(p->flag) + "/" + Bytes(p->Data(), p->Length());
    // Only the parsed form has named fields; for a plain pack the cast gives null and the header
    // and data stand alone.
    if (const auto* parse = dynamic_cast<const NET_PACK_PARSE*>(p))
        for (unsigned i = 0; i < parse->Count(); ++i)
            s += "|" + std::string(parse->Name(i)) + "=" + std::string(parse->Value(i));
    return s;
}

// Builds a parsed pack with header numbers, raw data and two fields set. Callers pass different
// commands, so a pack that ends up in the wrong message or list slot can be told apart.
std::unique_ptr<NET_PACK_PARSE> SamplePack(int command)
{
    auto p = std::make_unique<NET_PACK_PARSE>();
    p->objectId = 18;
    p->serviceKind = 18;
    p->command = command;
    p->flag = 0x91;
    p->SetData("raw", 3);
    p->AddField("error_no", "0");
    p->AddField("password", "secret");
    return p;
}

// Fills the given width with one character and writes no closing zero. A copy that stops one byte
// short, or that puts a terminator in the last place, then differs from the sample.
void FillText(char* field, size_t width, char c)
{
    std::memset(field, c, width); // full width, no terminator
}

// Describes one message class to the shared test without naming its type. make builds an object
// with default values, fill changes it, and fields renders it as strings, so that two objects are
// compared by comparing two lists. The numbers are the expected results of Category, Code and
// NeedsUIThread.
struct Row {
    std::string name;
    int category;
    int code;
    int ui;
    std::function<std::unique_ptr<INTER_PACK>()> make;
    std::function<void(INTER_PACK&)> fill;
    std::function<Fields(const INTER_PACK&)> fields;
};

// GoogleTest finds this by argument-dependent lookup and prints the class name for a failed row;
// without it the row would appear as a dump of bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Wraps functions written for T into ones that take the base class. T has to be named at the call,
// because it can't be deduced from a lambda passed as a std::function. The casts are to
// references, so a message of the wrong class throws std::bad_cast instead of being read as
// something else.
template <class T>
Row Make(const char* name, int category, int code, int ui, std::function<void(T&)> fill,
         std::function<Fields(const T&)> fields)
{
    return Row{name,
               category,
               code,
               ui,
               [] { return std::unique_ptr<INTER_PACK>(new T()); },
               [fill](INTER_PACK& m) { fill(dynamic_cast<T&>(m)); },
               [fields](const INTER_PACK& m) { return fields(dynamic_cast<const T&>(m)); }};
}

int g_connection; // stands in for a connection object
int g_frame;      // stands in for the main frame

// The table that drives both tests. To add a class, give it a row at the place its code has in
// ascending order, and let its fill change each entry that its fields function returns. A member
// missing from fields is not checked at all, so both lambdas have to grow along with the class.
std::vector<Row> AllMessages()
{
    using std::to_string;
    return {
        Make<INTER_PACK_NET>(
            "INTER_PACK_NET", 1, 1, 0, [](auto& m) { m.pack = SamplePack(600); },
            [](const auto& m) { return Fields{Pack(m.pack.get())}; }),
        Make<INTER_PACK_NET_SEND>(
            "INTER_PACK_NET_SEND", 1, 2, 0,
            [](auto& m) {
                m.pack = SamplePack(601);
                // Two different numbers, so that a copy which swaps the words is noticed as well.
                m.word1 = 7;
                m.word2 = 8;
            },
            [](const auto& m) { return Fields{Pack(m.pack.get()), to_string(m.word1), to_string(m.word2)}; }),
        Make<IPCS_NET_RECV_QUOTA>(
            "IPCS_NET_RECV_QUOTA", 1, 3, 0,
            [](auto& m) {
                m.pack = SamplePack(602);
                // The address of a plain int poses as a connection. It is compared and never
                // dereferenced here, and a message that tried to delete it would crash the test.
                m.connection = reinterpret_cast<INetObj*>(&g_connection);
            },
            [](const auto& m) { return Fields{Pack(m.pack.get()), Ptr(m.connection)}; }),
        Make<IPCS_NET_RECV_TRANS>(
            "IPCS_NET_RECV_TRANS", 1, 4, 0,
            [](auto& m) {
                m.pack = SamplePack(603);
                m.connection = reinterpret_cast<INetObj*>(&g_connection);
            },
            [](const auto& m) { return Fields{Pack(m.pack.get()), Ptr(m.connection)}; }),
        Make<IPCS_SWITCH_TRANS_VIEW>(
            "IPCS_SWITCH_TRANS_VIEW", 2, 6, 1, [](auto& m) { m.viewId = 14; },
            [](const auto& m) { return Fields{to_string(m.viewId)}; }),
        Make<IPCS_SWITCH_QUOTA_VIEW>(
            "IPCS_SWITCH_QUOTA_VIEW", 2, 8, 1,
            [](auto& m) {
                // The two views differ from each other, so exchanging them in a copy changes the
                // result.
                m.targetView = 5;
                m.sourceView = 1;
                INTER_PACK::SetString(m.marketCode, "M1");
                INTER_PACK::SetString(m.commodityCode, "C001");
            },
            [](const auto& m) {
                return Fields{to_string(m.targetView), to_string(m.sourceView), Str(m.marketCode), Str(m.commodityCode)};
            }),
        Make<IPCS_CON_DIS>(
            "IPCS_CON_DIS", 2, 9, 1, [](auto& m) { m.link = 1; }, [](const auto& m) { return Fields{to_string(m.link)}; }),
        Make<IPCS_PASS_LOCK>(
            "IPCS_PASS_LOCK", 2, 10, 1, [](auto& m) { m.lock = 1; }, [](const auto& m) { return Fields{to_string(m.lock)}; }),
        Make<IPCS_PASS_CHANGE>(
            "IPCS_PASS_CHANGE", 2, 11, 1, [](auto& m) { INTER_PACK::SetString(m.password, "n3w-pass"); },
            [](const auto& m) { return Fields{Str(m.password)}; }),
        Make<IPCS_LOG_MES>(
            "IPCS_LOG_MES", 2, 12, 0,
            [](auto& m) {
                m.form = 1;
                m.module = 4;
                m.level = 2;
                INTER_PACK::SetString(m.title, "title");
                INTER_PACK::SetString(m.text, "text");
                // The middle byte is zero: copying this data as a C string would stop after the
                // first of the three bytes.
                m.SetData("\x01\x00\x02", 3);
            },
            [](const auto& m) {
                return Fields{to_string(m.form), to_string(m.module), to_string(m.level), Str(m.title), Str(m.text),
                              to_string(m.ByteCount()), Bytes(m.Bytes(), static_cast<size_t>(m.ByteCount()))};
            }),
        Make<IPCS_MAIN_INIT>(
            "IPCS_MAIN_INIT", 3, 14, 0,
            [](auto& m) {
                // A handle above 32 bits must survive: handles are pointer-sized.
                m.mainFrameHandle = static_cast<platform::HWND>(0x123456789ull);
                m.mainFrame = reinterpret_cast<CMainFrame*>(&g_frame);
            },
            [](const auto& m) { return Fields{to_string(m.mainFrameHandle), Ptr(m.mainFrame)}; }),
        Make<IPCS_MAIN_MAX_SIZE>(
            "IPCS_MAIN_MAX_SIZE", 3, 15, 0, [](auto&) {}, [](const auto&) { return Fields{}; }),
        Make<IPCS_MAIN_RESTORE_SIZE>(
            "IPCS_MAIN_RESTORE_SIZE", 3, 16, 0, [](auto&) {}, [](const auto&) { return Fields{}; }),
        Make<IPCS_SWITCH_VIEW_COMPLETE>(
            "IPCS_SWITCH_VIEW_COMPLETE", 3, 17, 0,
            [](auto& m) {
                // The view is a message held by value inside this one, so its two strings have to
                // be carried over by the outer copy too.
                m.view.targetView = 5;
                m.view.sourceView = 1;
                INTER_PACK::SetString(m.view.marketCode, "M2");
                INTER_PACK::SetString(m.view.commodityCode, "C002");
            },
            [](const auto& m) {
                return Fields{to_string(m.view.targetView), to_string(m.view.sourceView), Str(m.view.marketCode),
                              Str(m.view.commodityCode)};
            }),
        Make<IPCS_SVR_TYPE>(
            "IPCS_SVR_TYPE", 3, 18, 0,
            [](auto& m) {
                m.serverType = 3;
                m.sequence = 1;
            },
            [](const auto& m) { return Fields{to_string(m.serverType), to_string(m.sequence)}; }),
        Make<IPCS_NET_CON_STATUS>(
            "IPCS_NET_CON_STATUS", 3, 19, 0,
            [](auto& m) {
                m.connected = 1;
                m.link = 1;
            },
            [](const auto& m) { return Fields{to_string(m.connected), to_string(m.link)}; }),
        Make<IPCS_STATUS_COMM>(
            "IPCS_STATUS_COMM", 3, 20, 0,
            [](auto& m) {
                FillText(m.text, sizeof m.text, 'S');
                m.value = 9;
                // The strings exist only after SetCount. The middle one is left null on purpose
                // and has to stay null between its two set neighbours.
                m.SetCount(3);
                INTER_PACK::SetString(m.strings[0], "one");
                INTER_PACK::SetString(m.strings[2], "three");
            },
            [](const auto& m) {
                Fields f{Bytes(m.text), to_string(m.value), to_string(m.Count())};
                std::string all;
                // Joins the strings into one entry, here 'one'<null>'three'. As a separate entry
                // the null string would equal its default and fail the check that the sample
                // changed everything.
                for (const auto& s : m.strings)
                    all += Str(s);
                f.push_back(all);
                return f;
            }),
        Make<IPCS_STATUS_SET>(
            "IPCS_STATUS_SET", 3, 21, 0, [](auto& m) { FillText(m.text, sizeof m.text - 1, 'T'); },
            [](const auto& m) { return Fields{Bytes(m.text)}; }),
        Make<IPCS_TRANS_TREE_NODE>(
            "IPCS_TRANS_TREE_NODE", 3, 22, 0, [](auto& m) { m.node = 4; },
            [](const auto& m) { return Fields{to_string(m.node)}; }),
        Make<IPCS_PACK_TREE_SELECTITEM>(
            "IPCS_PACK_TREE_SELECTITEM", 3, 23, 0,
            [](auto& m) {
                m.rootIndex = 2;
                m.childIndex = 3;
            },
            [](const auto& m) { return Fields{to_string(m.rootIndex), to_string(m.childIndex)}; }),
        Make<IPCS_PACK_CONSIGN>(
            "IPCS_PACK_CONSIGN", 3, 24, 0,
            [](auto& m) {
                m.action = 2;
                FillText(m.marketCode, 9, 'M');
                FillText(m.commodityCode, 9, 'C');
            },
            [](const auto& m) { return Fields{to_string(m.action), Bytes(m.marketCode), Bytes(m.commodityCode)}; }),
        Make<IPCS_LOGIN>(
            "IPCS_LOGIN", 3, 26, 0, [](auto& m) { m.loggedIn = 0; },
            [](const auto& m) { return Fields{to_string(m.loggedIn)}; }),
        Make<IPCS_QUOTA_MARK>(
            "IPCS_QUOTA_MARK", 3, 28, 0,
            [](auto& m) {
                m.state = 3;
                FillText(m.mark_code, sizeof m.mark_code, 'K');
                FillText(m.mark_name, sizeof m.mark_name, 'N');
                m.open_date = 20240102;
                m.open_time = 90000;
                m.close_date = 20240103;
                m.close_time = 150000;
                m.next_date = 20240104;
                m.next_time = 80000;
                // Makes room for the entries before they are written. Different members are set in
                // the two entries, so a copy that repeats the first one or drops the second is
                // caught.
                m.SetCount(2);
                FillText(m.entries[0].comm_code, 9, 'a');
                m.entries[1].exit_time = 150000;
                FillText(m.entries[1].deliver_place, 32, 'p');
            },
            [](const auto& m) {
                return Fields{to_string(m.state),      Bytes(m.mark_code),      Bytes(m.mark_name),
                              to_string(m.open_date),  to_string(m.open_time),  to_string(m.close_date),
                              to_string(m.close_time), to_string(m.next_date),  to_string(m.next_time),
                              Records(m.entries)};
            }),
        Make<IPCS_QUOTA_DATA_REQUEST>(
            "IPCS_QUOTA_DATA_REQUEST", 3, 29, 0,
            [](auto& m) {
                m.startDate = 20230101;
                m.startTime = 93000;
                m.endDate = 20231231;
                m.endTime = 150000;
                m.requestModule = 6;
                // Again an address that is only compared: the request points to its requester
                // without owning it.
                m.requester = reinterpret_cast<IPackRegist*>(&g_frame);
                m.requestId = 77;
                m.requestNum = 120;
                m.N = 3;
                m.requestType = QRT_DEALS;
                m.requestTimeType = QTT_RANGE;
                INTER_PACK::SetString(m.marketCode, "M3");
                INTER_PACK::SetString(m.commodityCode, "C003");
            },
            [](const auto& m) {
                return Fields{to_string(m.startDate),     to_string(m.startTime),   to_string(m.endDate),
                              to_string(m.endTime),       to_string(m.requestModule), Ptr(m.requester),
                              to_string(m.requestId),     to_string(m.requestNum),  to_string(m.N),
                              to_string(m.requestType),   to_string(m.requestTimeType), Str(m.marketCode),
                              Str(m.commodityCode)};
            }),
        Make<IPCS_QUOTA_DATA_RESPOND>(
            "IPCS_QUOTA_DATA_RESPOND", 3, 30, 0,
            [](auto& m) {
                // The request is embedded in the reply. Two of its members are enough here, one
                // number and one string, because the row for the request class covers the rest.
                m.request.requestId = 5;
                INTER_PACK::SetString(m.request.marketCode, "M4");
                m.basePrices.last_close = 10.5f;
                m.quote.sell_volume[4] = 3;
                m.depth.tail[1] = 1; // never filled in use, but copied
                INTER_PACK::SetString(m.f10Text, "f10");
                INTER_PACK::SetString(m.secondText, "second");
                // Each vector gets its size before a record is written. The record changed is the
                // last one, such as bar 1 of 2 or deal 2 of 3, so a copy that loses the tail is
                // noticed.
                m.SetBarCount(2);
                m.bars[1].sell_num = 4;
                m.SetTickCount(1);
                m.ticks[0].direction = -1;
                m.SetDealCount(3);
                m.deals[2].SetSeller("SELLER01");
                m.SetSessionCount(1);
                m.sessions[0].trade_date = 20240105;
                m.SetSpareCount(1);
                m.spares[0].bytes[23] = 9;
                // Changes what IsEmptyReply returns, the last entry below. Without this call that
                // entry would keep its default and the sample would be rejected.
                m.MarkServed();
            },
            [](const auto& m) {
                return Fields{to_string(m.request.requestId), Str(m.request.marketCode),
                              Bytes(&m.basePrices, sizeof m.basePrices), Bytes(&m.quote, sizeof m.quote),
                              Bytes(&m.depth, sizeof m.depth), Str(m.f10Text), Str(m.secondText),
                              Records(m.bars), Records(m.ticks), Records(m.deals), Records(m.sessions),
                              Records(m.spares), to_string(m.IsEmptyReply())};
            }),
        Make<IPCS_QUOTA_FONT>(
            "IPCS_QUOTA_FONT", 3, 32, 0,
            [](auto& m) {
                // Touches the first and the third font, so a copy that carries over only the start
                // of the array doesn't match.
                m.fonts[0].height = -12;
                m.fonts[2].faceName[0] = 'S';
            },
            [](const auto& m) { return Fields{Bytes(m.fonts, sizeof m.fonts)}; }),
        Make<IPCS_QUOTA_COLOR>(
            "IPCS_QUOTA_COLOR", 3, 33, 0,
            [](auto& m) {
                // Sets each colour, so a copy that ends early leaves default colours behind it.
                for (auto& c : m.colors)
                    c = platform::RGB(1, 2, 3);
            },
            [](const auto& m) { return Fields{Bytes(m.colors, sizeof m.colors)}; }),
        Make<IPCS_QUOTA_REFRESH_TIME>(
            "IPCS_QUOTA_REFRESH_TIME", 3, 34, 0,
            [](auto& m) {
                m.period = 3000;
                m.shortPeriod = 500;
                m.count = 2;
            },
            [](const auto& m) { return Fields{to_string(m.period), to_string(m.shortPeriod), to_string(m.count)}; }),
        Make<IPCS_ERROR>(
            "IPCS_ERROR", 3, 35, 0,
            [](auto& m) {
                m.errorCode = -3;
                INTER_PACK::SetString(m.text, "broken");
            },
            [](const auto& m) { return Fields{to_string(m.errorCode), Str(m.text)}; }),
        Make<IPCS_RECV_LIST>(
            "IPCS_RECV_LIST", 3, 36, 0,
            [](auto& m) {
                m.SetCount(3);
                // Fills the three slots with commands 513, 514 and 515, so lost, repeated or
                // reordered items become visible. SetItem takes over ownership of the item.
                for (int i = 0; i < 3; ++i) {
                    auto item = std::make_unique<INTER_PACK_NET>();
                    item->pack = SamplePack(513 + i);
                    m.SetItem(i, std::move(item));
                }
            },
            [](const auto& m) {
                // The loop dereferences each item and expects it to be an INTER_PACK_NET, so a
                // sample for this row must not leave a slot empty.
                std::string all = std::to_string(m.Count());
                for (int i = 0; i < m.Count(); ++i)
                    all += "#" + Pack(dynamic_cast<const INTER_PACK_NET*>(m.GetItem(i))->pack.get());
                return Fields{all};
            }),
        Make<IPCS_VIEW_INIT_DATA>(
            "IPCS_VIEW_INIT_DATA", 3, 37, 0, [](auto& m) { m.loginData.CopyFrom(*SamplePack(200)); },
            [](const auto& m) { return Fields{Pack(&m.loginData)}; }),
        Make<IPCS_TIME_CORRE>(
            "IPCS_TIME_CORRE", 3, 38, 0,
            [](auto& m) {
                m.serverDate = 20240106;
                m.serverTime = 101010;
                m.tick = 123456;
            },
            [](const auto& m) { return Fields{to_string(m.serverDate), to_string(m.serverTime), to_string(m.tick)}; }),
        Make<IPCS_LOG_SET>(
            "IPCS_LOG_SET", 3, 39, 0,
            [](auto& m) {
                m.moduleMask = 0xff;
                m.levelMask = 0x0f;
            },
            [](const auto& m) { return Fields{to_string(m.moduleMask), to_string(m.levelMask)}; }),
        Make<IPCS_COMM_SYNC_SHOW>(
            "IPCS_COMM_SYNC_SHOW", 3, 40, 0,
            [](auto& m) {
                m.action = 3;
                FillText(m.marketCode, 9, 'x');
                FillText(m.commodityCode, 9, 'y');
            },
            [](const auto& m) { return Fields{to_string(m.action), Bytes(m.marketCode), Bytes(m.commodityCode)}; }),
        Make<IPCS_COMM_SYNC_TRANSFER>(
            "IPCS_COMM_SYNC_TRANSFER", 3, 41, 0,
            [](auto& m) {
                m.action = 1;
                FillText(m.marketCode, 9, 'x');
                FillText(m.commodityCode, 9, 'y');
                m.side = 2;
                FillText(m.orderNo, 65, 'o');
                FillText(m.account, 65, 'a');
                // 12.25 has an exact binary form, so its printed text is the same for source and
                // copy without any rounding to consider.
                m.price = 12.25f;
                m.quantity = 40;
            },
            [](const auto& m) {
                return Fields{to_string(m.action), Bytes(m.marketCode), Bytes(m.commodityCode), to_string(m.side),
                              Bytes(m.orderNo),    Bytes(m.account),    to_string(m.price),     to_string(m.quantity)};
            }),
        Make<IPCS_COMM_CURR_SHOW>(
            "IPCS_COMM_CURR_SHOW", 3, 42, 0,
            [](auto& m) {
                FillText(m.marketCode, 9, 'm');
                FillText(m.commodityCode, 9, 'c');
            },
            [](const auto& m) { return Fields{Bytes(m.marketCode), Bytes(m.commodityCode)}; }),
        Make<IPCS_QUOTA_FIGURE_INIT>(
            "IPCS_QUOTA_FIGURE_INIT", 4, 44, 0,
            [](auto& m) {
                m.viewId = 2;
                INTER_PACK::SetString(m.marketCode, "M5");
                INTER_PACK::SetString(m.commodityCode, "C005");
            },
            [](const auto& m) { return Fields{to_string(m.viewId), Str(m.marketCode), Str(m.commodityCode)}; }),
    };
}

// Carries the row as the test parameter; the fixture needs no state of its own.
class MessageCopy : public ::testing::TestWithParam<Row> {};

// Renders a default object, fills it and renders it again, then clones it, copies it into a fresh
// object and copies it onto itself. After the source is destroyed, both copies must still render
// exactly like the filled sample. The order matters: the defaults have to be taken before fill
// runs, and the copies made before the source goes.
TEST_P(MessageCopy, CloneAndCopyCarryEveryFieldDeeply)
{
    const Row& row = GetParam();
    auto sample = row.make();
    const Fields defaults = row.fields(*sample);
    row.fill(*sample);
    const Fields filled = row.fields(*sample);

    EXPECT_EQ(sample->Category(), row.category);
    EXPECT_EQ(sample->Code(), row.code);
    EXPECT_EQ(sample->NeedsUIThread(), row.ui);
    // The loop below indexes both lists together, so a difference in length has to end the test
    // here. It also means that a row renders its vectors as single entries, not as one entry per
    // record.
    ASSERT_EQ(filled.size(), defaults.size());
    // Guards the table itself. If a sample left a member at its default, a copy that forgot this
    // member would look correct and the test would prove nothing.
    for (size_t i = 0; i < filled.size(); ++i)
        EXPECT_NE(filled[i], defaults[i]) << "sample leaves field " << i << " at its default";

    // Clone returns a raw pointer that the caller owns, so it goes straight into a unique_ptr.
    std::unique_ptr<INTER_PACK> clone(sample->Clone());
    auto copy = row.make();
    copy->CopyFrom(*sample);
    // A copy that first frees or clears its own content would lose the source here, since both are
    // the same object.
    sample->CopyFrom(*sample); // onto itself: nothing lost, nothing freed
    EXPECT_EQ(row.fields(*sample), filled);

    // Independence: the copies survive the source (ASan sees shared buffers).
    sample.reset();
    for (const INTER_PACK* m : {clone.get(), copy.get()}) {
        // The second copy was built by make and has the right class. Comparing with it catches a
        // Clone that was inherited from a base class and returns an object of that base.
        EXPECT_EQ(typeid(*m), typeid(*copy));
        EXPECT_EQ(m->Category(), row.category);
        EXPECT_EQ(m->Code(), row.code);
        EXPECT_EQ(row.fields(*m), filled);
    }
}

// Names each test after its class instead of a number. GoogleTest allows only letters, digits and
// underscores in such names and wants them unique, which the class names satisfy.
INSTANTIATE_TEST_SUITE_P(AllClasses, MessageCopy, ::testing::ValuesIn(AllMessages()),
                         [](const ::testing::TestParamInfo<Row>& p) { return p.param.name; });

TEST(MessageCopy, EveryCodeHasItsClass)
{
    // Codes 1 to 44 are used except 5, 7, 13, 25, 27, 31 and 43.
    std::vector<int> codes;
    // Collects the codes in table order without sorting. A missing class, a code used twice or a
    // row out of order therefore fails the comparison below.
    for (const Row& row : AllMessages())
        codes.push_back(row.code);
    std::vector<int> expected;
    for (int c = 1; c <= 44; ++c)
        if (c != 5 && c != 7 && c != 13 && c != 25 && c != 27 && c != 31 && c != 43)
            expected.push_back(c);
    EXPECT_EQ(codes, expected);
}

} // namespace
