// The agreement-transfer board's rules on a fake host: answers into the
// books and page labels, the 656 request, deals, the grid fills, the row
// button, Esc and the timers.
#include "quote/TransferBoardModel.h"
#include "quote/TransferGridModel.h"
#include "quote/QuoteViewMessages.h"

#include "FakeTimers.h"

#include "common/CommandMessages.h"
#include "common/FixedText.h"
#include "common/NetMessages.h"
#include "common/PackRegist.h"
#include "common/QuotaDataRequest.h"
#include "common/QuotaDataRespond.h"
#include "common/QuotaMark.h"
#include "common/RecvList.h"
#include "common/StatusMessages.h"
#include "common/SyncMessages.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quote;

namespace {

// The board is constructed with this object's address, and the deals test puts the same address
// into its request as the requester. The tests never read anything back from it.
class NullReceiver : public IPackRegist {
public:
    bool Accept(const INTER_PACK*) override { return true; }
};

// Records what the board does instead of acting on it: sent messages are cloned into a list,
// labels are kept by id, and posted messages wait until the fixture hands them back. Tests look at
// these members after each step.
class FakeHost : public ITransferBoardHost {
public:
    void SetTimer(unsigned id, unsigned ms) override { timers.Set(id, ms); }
    void KillTimer(unsigned id) override { timers.Kill(id); }
    bool Send(const INTER_PACK& m) override
    {
        // A clone is kept because the board passes a reference that need not outlive this call.
        // The clones stay in sending order, which the tests rely on when they index this list.
        sent.emplace_back(m.Clone());
        return true;
    }
    // Nothing is dispatched here. Calling the board back at once would run OnMessage while it is
    // still inside the method that posted.
    void PostSelf(unsigned msg, platform::WPARAM w, platform::LPARAM l) override { posted.push_back({msg, w, l}); }
    bool IsBoardVisible() const override { return visible; }
    int FindQuoteRecord(std::string_view market, std::string_view code, QuoteRecord* out) override
    {
        return quotes.Get(market, code, out);
    }
    void SetLabel(int id, const std::string& text) override { labels[id] = text; }
    gridkit::GridModel& Grid(int i) override { return grids[i]; }

    // The 656 requests sent, as name -> value.
    std::vector<std::map<std::string, std::string>> IntentRequests() const
    {
        std::vector<std::map<std::string, std::string>> out;
        for (const auto& m : sent) {
            // Deals requests, view switches and transfer hand-overs share the same list under
            // other codes and are passed over. The cast below relies on every IPC_NET_SEND message
            // of this board holding a NET_PACK_PARSE.
            if (m->Code() != IPC_NET_SEND)
                continue;
            const auto* p = static_cast<const NET_PACK_PARSE*>(static_cast<const INTER_PACK_NET_SEND&>(*m).pack.get());
            std::map<std::string, std::string> fields;
            // Going through a map loses the order of the fields. IntentRequestFields checks that
            // order on the pack itself.
            for (unsigned i = 0; i < p->Count(); ++i)
                fields[std::string(p->Name(i))] = p->Value(i);
            out.push_back(fields);
        }
        return out;
    }
    int Count(int code) const
    {
        int n = 0;
        for (const auto& m : sent)
            n += m->Code() == code ? 1 : 0;
        return n;
    }

    struct Post {
        unsigned msg;
        platform::WPARAM w;
        platform::LPARAM l;
    };
    FakeTimers timers;
    bool visible = true;
    QuoteMap quotes;
    std::vector<std::unique_ptr<INTER_PACK>> sent;
    std::vector<Post> posted;
    std::map<int, std::string> labels;
    gridkit::GridModel grids[3];
};

// One intent row for Answer. Brace lists such as {"100", "", 5} set the leading members and leave
// the rest at these defaults, so an unadorned row belongs to 600001 at price 12.5 for 1000.
struct Row {
    std::string no;
    std::string flag;
    int time = 0;
    std::string code = "600001";
    double price = 12.5;
    double num = 1000;
    std::string account = "12345678";
};

// An answer as the decoder gives it: a summary record, then one record per row;
// the first row carries the header.
// page -1: no page_num.
std::unique_ptr<IPCS_RECV_LIST> Answer(int side, const std::vector<Row>& rows, int total, int page = -1)
{
    std::vector<std::unique_ptr<NET_PACK_PARSE>> records;
    auto summary = std::make_unique<NET_PACK_PARSE>();
    summary->command = kIntentRequest;
    summary->AddField("error_no", "0");
    records.push_back(std::move(summary));
    // The loop runs at least once, so an answer without rows still has a record for the header. No
    // rows give two records, summary and header; three rows give four.
    for (size_t i = 0; i < std::max<size_t>(rows.size(), 1); ++i) {
        auto r = std::make_unique<NET_PACK_PARSE>();
        r->command = kIntentRecord;
        if (i == 0) {
            r->AddField("error_no", "0");
            r->AddField("entrust_bs", std::to_string(side));
            r->AddField("total_items", std::to_string(total));
            // Leaving the field out is a different input from sending 0 or 1, and the label test
            // expects a result of its own for it.
            if (page != -1)
                r->AddField("page_num", std::to_string(page));
        }
        if (i < rows.size()) {
            const Row& row = rows[i];
            r->AddField("entrust_no", row.no);
            // A flagged row carries just its number and flag, without price or commodity. This
            // lets the tests show that "U" leaves the stored price alone.
            if (row.flag.empty()) {
                r->AddField("comm_code", row.code);
                r->AddField("stock_account", row.account);
                r->AddField("price", std::to_string(row.price));
                r->AddField("num", std::to_string(row.num));
                r->AddField("time", std::to_string(row.time));
            }
            r->AddField("flag", row.flag);
        }
        records.push_back(std::move(r));
    }
    auto list = std::make_unique<IPCS_RECV_LIST>();
    // The count includes the summary record in front, so it is one more than the number of data
    // records. It is set before the items are placed by index.
    list->SetCount(static_cast<int>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        auto item = std::make_unique<INTER_PACK_NET>();
        item->pack = std::move(records[i]);
        list->SetItem(static_cast<int>(i), std::move(item));
    }
    return list;
}

// Times are packed as hours, minutes and seconds in one number: 93000 is shown as 09:30:00.
// Value-initialising the entry leaves zeros in the fields that are not set here.
DealEntry Deal(int time, float price, float volume, const char* buyer = "10000001", const char* seller = "20000002")
{
    DealEntry d{};
    d.date = 20261226;
    d.time = time;
    d.cur = price;
    d.volume = volume;
    WriteFixedText(d.buyer, buyer);
    WriteFixedText(d.seller, seller);
    return d;
}

class TransferFixture : public ::testing::Test {
protected:
    TransferFixture() : board_(host_, &self_)
    {
        // The grids are set up before any message arrives, because the board fills them while it
        // handles answers. Grids 0 and 1 are the buy and sell intents, grid 2 the deals.
        SetupIntentGrid(host_.grids[0], 0, 1);
        SetupIntentGrid(host_.grids[1], 0, 1);
        SetupDealGrid(host_.grids[2], 0, 1);
        // Connects the fake clock to the board, so that Advance fires the board's own timer
        // handling without real waiting.
        host_.timers.onTimer = [this](unsigned id) { board_.OnTimer(id); };
    }

    // Takes a message along the whole path: the board must accept it, handles it, and then gets
    // the messages it posted to itself. A refused message fails the test and is not handled.
    void Deliver(const INTER_PACK& m)
    {
        ASSERT_TRUE(board_.Accept(&m)) << m.Code();
        board_.Handle(m);
        RunPosted();
    }
    void RunPosted()
    {
        // The message is copied and removed before the call, since OnMessage may post again and so
        // change the vector. The loop goes on until such follow-up posts are used up too.
        while (!host_.posted.empty()) {
            const auto p = host_.posted.front();
            host_.posted.erase(host_.posted.begin());
            board_.OnMessage(p.msg, p.w, p.l);
        }
    }
    // Chooses a commodity in two steps: the mark with its state and the commodity's name, then the
    // figure message that selects the code. With an open market and a visible board this already
    // sends requests, so many tests clear the sent list afterwards.
    void Select(const std::string& code, int state = MARKET_OPEN)
    {
        IPCS_QUOTA_MARK mark;
        mark.state = state;
        WriteFixedText(mark.mark_code, "KBQ");
        mark.open_date = 20261226;
        mark.open_time = 90000;
        mark.SetCount(1);
        WriteFixedText(mark.entries[0].comm_code, code);
        WriteFixedText(mark.entries[0].comm_name, "\xD7\xD6\xBB\xAD"); // 字画
        Deliver(mark);
        IPCS_QUOTA_FIGURE_INIT figure;
        figure.marketCode.Assign("KBQ", 3);
        figure.commodityCode.Assign(code.data(), code.size());
        Deliver(figure);
    }
    std::string Text(int grid, int col, int row) const { return host_.grids[grid].QuickGetText(col, row); }

    // The host and receiver are declared before the board because it is built from both. Members
    // are constructed in this order and destroyed in reverse, so the board goes first.
    FakeHost host_;
    NullReceiver self_;
    TransferBoardModel board_;
};

} // namespace

// One or two characters stay readable, three or four show the last two, and longer accounts show
// the last four. So "1234" becomes "**34", while "12345" becomes "*2345".
TEST(TransferGrids, MaskAccount)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"1", "1"}, {"12", "12"}, {"123", "*23"}, {"1234", "**34"}, {"12345", "*2345"}, {"12345678", "****5678"},
    };
    for (const auto& [account, masked] : cases)
        EXPECT_EQ(MaskAccount(account), masked) << account;
    EXPECT_EQ(MaskAccount("123456", '#'), "##3456");
}

// Widths grow in proportion to the current ones and are rounded down, with the last column taking
// the remainder. For 500 over a sum of 360, 50 becomes 69; the first five add up to 415, which
// leaves 85. Zero columns stay zero, and a width of 0 changes nothing.
TEST(TransferGrids, FitColumns)
{
    const std::vector<int> mins = {50, 60, 55, 60, 75, 60}; // sum 360
    struct Case {
        std::vector<int> current;
        std::vector<int> minimum;
        int width;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {mins, mins, 720, {100, 120, 110, 120, 150, 120}},
        {mins, mins, 500, {69, 83, 76, 83, 104, 85}}, // the last takes what is left
        {mins, mins, 100, {50, 60, 55, 60, 75, 60}},  // never below the minimum
        {{0, 0, 0, 0, 0, 0}, mins, 500, {0, 0, 0, 0, 0, 0}},
        {mins, mins, 0, mins},
        {mins, {50, 60, 55, 60}, 720, mins}, // too few minimum widths
        {mins, {50, 60, 55, 60, 75}, 720, {100, 120, 110, 120, 150, 120}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitColumnWidths(c.current, c.minimum, c.width), c.expected) << c.width;
}

// Numbers holding a control character, "|" or "=" are left out of the echo rather than escaped. Of
// the six given here, "11" and "12" remain and are joined by "|", the separator itself.
TEST(TransferGrids, IntentRequestFields)
{
    auto request = BuildIntentRequest("KBQ", "600001", 2, 3, {"11", "1\a2", "a|b", "x=y", "\x01", "12"});
    const auto* p = static_cast<const NET_PACK_PARSE*>(request->pack.get());
    EXPECT_EQ(p->serviceKind, 6);
    EXPECT_EQ(p->command, 656);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"mark_code", "KBQ"}, {"comm_code", "600001"}, {"entrust_bs", "2"},
        {"page_num", "3"},    {"entrust_nos", "11|12"}, {"request_num", "12"}};
    // Equal counts are required before the loop, which uses the same index for both lists. The
    // comparison therefore checks field order as well as content.
    ASSERT_EQ(p->Count(), expected.size());
    for (unsigned i = 0; i < p->Count(); ++i)
        EXPECT_EQ(std::make_pair(std::string(p->Name(i)), std::string(p->Value(i))), expected[i]);
}

// Stored deals from the first new time onward are replaced. The new list starts at 100000, so
// 100000 and 100500 go, two remain and two are added, which gives four. An empty list has no
// starting time and leaves the deals untouched.
TEST(TransferGrids, DealMerge)
{
    std::vector<DealEntry> deals = {Deal(93000, 10, 1), Deal(95959, 11, 2), Deal(100000, 12, 3), Deal(100500, 13, 4)};
    MergeDeals(&deals, {Deal(100000, 12.5f, 3), Deal(101000, 14, 5)});
    ASSERT_EQ(deals.size(), 4u);
    EXPECT_EQ(deals[1].time, 95959);
    EXPECT_EQ(deals[2].cur, 12.5f);
    EXPECT_EQ(deals[3].time, 101000);
    MergeDeals(&deals, {});
    EXPECT_EQ(deals.size(), 4u);
}

TEST_F(TransferFixture, AnswersIntoBooksAndPageLabels)
{
    Select("600001");
    struct Case {
        int total;
        int page; // -1: no page_num
        size_t rows;
        std::string label;
    };
    // The page count is the total divided by 12, rounded up, and at least 1: 30 gives 3, 24 gives
    // 2, and 0 gives 1. An answer without a page number shows "0/1" despite its total of 30.
    const Case cases[] = {{30, 2, 2, "2/3"}, {24, 2, 2, "2/2"}, {0, 1, 0, "1/1"}, {30, -1, 0, "0/1"}};
    for (const Case& c : cases) {
        // Two rows are sent in every case, so an expected count of 0 means the board emptied the
        // book itself.
        Deliver(*Answer(1, {{"100", ""}, {"101", ""}}, c.total, c.page));
        EXPECT_EQ(host_.labels[LabelPageBuy], c.label) << c.total;
        EXPECT_EQ(board_.Book(1).Size(), c.rows);
        EXPECT_EQ(host_.grids[0].GetNumberRows(), static_cast<int>(c.rows));
        // An answer for the buy side must leave the sell label alone.
        EXPECT_EQ(host_.labels[LabelPageSell], "1/1");
    }

    // "U" and "D" of numbers the book does not hold change nothing; "D" of a
    // held number removes it, "U" keeps the entry as it was.
    Deliver(*Answer(1, {{"100", ""}, {"101", ""}, {"102", ""}}, 3, 1));
    // Four flagged records meet a book of 100, 101 and 102. Removing 101 leaves two entries; an
    // unknown "U" must not create one, as its record has no price to show.
    Deliver(*Answer(1, {{"100", "U"}, {"999", "U"}, {"998", "D"}, {"101", "D"}}, 3, 1));
    ASSERT_EQ(board_.Book(1).Size(), 2u);
    EXPECT_EQ(board_.Book(1).Orders().count("100"), 1u);
    EXPECT_EQ(board_.Book(1).Orders().at("100").price, 12.5);
    EXPECT_EQ(board_.Book(1).Orders().count("102"), 1u);
    // The list of shown numbers has to follow the book, because it is what the next request for
    // the same page echoes.
    EXPECT_EQ(board_.List(1).shownNos.size(), 2u);

    // A record of another commodity inside an answer is dropped.
    Row other{"555", ""};
    other.code = "600009";
    // The header's total of 2 does not decide the size of the book; the one row that matches the
    // selected commodity does.
    Deliver(*Answer(2, {{"300", ""}, other}, 2, 1));
    EXPECT_EQ(board_.Book(2).Size(), 1u);
    EXPECT_EQ(board_.Book(2).Orders().count("555"), 0u);
}

TEST_F(TransferFixture, StaleAnswerAfterACommoditySwitch)
{
    Select("600001");
    Deliver(*Answer(1, {{"100", ""}}, 13, 2));
    Select("600002");
    EXPECT_EQ(host_.grids[0].GetNumberRows(), 0);
    Deliver(*Answer(1, {{"100", ""}, {"101", ""}}, 30, 3)); // rows of 600001
    EXPECT_EQ(board_.Book(1).Size(), 0u);
    // Page and total stay at the values of the earlier answer, 2 and 13. The late one is ignored
    // as a whole, header included, and not merely stripped of its rows.
    EXPECT_EQ(board_.List(1).shownPage, 2);
    EXPECT_EQ(board_.List(1).totalItems, 13);
    EXPECT_EQ(host_.grids[0].GetNumberRows(), 0);
    // The switch kept the pages, so the new commodity is asked for page 2 with nothing echoed.
    const auto requests = host_.IntentRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().at("comm_code"), "600002");
    EXPECT_EQ(requests.back().at("entrust_nos"), "");
}

TEST_F(TransferFixture, PagingRequests)
{
    Select("600001");
    Deliver(*Answer(1, {{"100", "", 5}, {"101", "", 9}}, 30, 3));
    // Drops the requests sent by Select, so that the indexes below count from the first paging
    // call.
    host_.sent.clear();
    board_.NextPage(1); // 3 of 3: page 3 again, echoing the shown rows newest first
    // Asking for page 2 while page 1 is shown marks a page change, and its request echoes nothing.
    // The next call asks for the shown page 1 again and clears that mark.
    board_.RequestIntentPage(2, 1, 2);
    board_.PreviousPage(2); // shown page 1 (the sell list's answer never came)
    const auto r = host_.IntentRequests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].at("page_num"), "3");
    EXPECT_EQ(r[0].at("entrust_nos"), "101|100");
    EXPECT_EQ(r[0].at("entrust_bs"), "1");
    EXPECT_EQ(r[1].at("page_num"), "2");
    EXPECT_EQ(r[1].at("entrust_nos"), "");
    EXPECT_FALSE(board_.List(2).pageChange); // the last request was a same-page one
    EXPECT_EQ(r[2].at("page_num"), "1");
    EXPECT_EQ(r[2].at("entrust_bs"), "2");

    // A page change empties the book when its answer arrives.
    board_.PreviousPage(1);
    EXPECT_TRUE(board_.List(1).pageChange);
    // Answers for the same page are merged into the book, so without the page change 100 and 101
    // would remain beside 200 and the size would be 3.
    Deliver(*Answer(1, {{"200", ""}}, 30, 2));
    EXPECT_EQ(board_.Book(1).Size(), 1u);
    EXPECT_EQ(host_.labels[LabelPageBuy], "2/3");
}

TEST_F(TransferFixture, PagingBoundsOfHugeServerCounts)
{
    // Totals and pages come from the service as text: the largest ints must
    // still give a page count and a next page within the book.
    Select("600001");
    const int huge = std::numeric_limits<int>::max();
    Deliver(*Answer(1, {{"100", ""}}, huge, huge));
    // 2147483647 / 12 is 178956970 with 7 left over, hence one page more. Adding 11 before
    // dividing, the usual way to round up, would overflow an int here.
    const int pages = huge / 12 + 1;
    EXPECT_EQ(board_.List(1).pageCount, pages);
    // The label repeats the page as the service gave it, while the requests below are held to the
    // page count.
    EXPECT_EQ(host_.labels[LabelPageBuy], std::to_string(huge) + "/" + std::to_string(pages));
    host_.sent.clear();
    board_.NextPage(1);
    board_.PreviousPage(1);
    const auto r = host_.IntentRequests();
    ASSERT_EQ(r.size(), 2u);
    // Both directions end on the last page: one step forward or back from the huge page is still
    // beyond it. Stepping forward must not overflow on the way.
    EXPECT_EQ(r[0].at("page_num"), std::to_string(pages));
    EXPECT_EQ(r[1].at("page_num"), std::to_string(pages));

    // A page below every int: "上一页" still asks for page 1.
    Deliver(*Answer(1, {{"100", ""}}, 30, std::numeric_limits<int>::min()));
    host_.sent.clear();
    // Subtracting 1 from the smallest int would overflow, so the lower bound has to take effect
    // without that step.
    board_.PreviousPage(1);
    ASSERT_EQ(host_.IntentRequests().size(), 1u);
    EXPECT_EQ(host_.IntentRequests()[0].at("page_num"), "1");
}

TEST_F(TransferFixture, IntentFillOrderAndRewrites)
{
    Select("600001");
    const int now = 1766710000;
    // The oldest order is delivered first on purpose. Newer times come first and equal times go by
    // number, which gives 101, 102, 103.
    Deliver(*Answer(2, {{"103", "", now - 60}, {"101", "", now}, {"102", "", now}}, 3, 1));
    gridkit::GridModel& g = host_.grids[1];
    ASSERT_EQ(g.GetNumberRows(), 3);
    EXPECT_EQ(Text(1, 0, 0), "101");
    EXPECT_EQ(Text(1, 0, 1), "102");
    EXPECT_EQ(Text(1, 0, 2), "103");
    EXPECT_EQ(Text(1, 1, 0), "****5678");
    EXPECT_EQ(Text(1, 2, 0), "12.50");
    // Quantities are shown in hundreds, so 1000 appears as 10. The row button hands over this same
    // smaller figure.
    EXPECT_EQ(Text(1, 3, 0), "10");
    EXPECT_EQ(Text(1, 5, 0), "成交申报");
    gridkit::CUGCell cell;
    g.GetCell(0, 2, &cell);
    // GetCell takes the column first. The outline is spread over the cells: left on column 0,
    // right on column 5, bottom on the last row, so a corner cell carries two borders.
    EXPECT_EQ(cell.GetBorder(), gridkit::BorderLeft | gridkit::BorderBottom);
    g.GetCell(0, 1, &cell);
    EXPECT_EQ(cell.GetBorder(), gridkit::BorderLeft);
    g.GetCell(2, 2, &cell);
    EXPECT_EQ(cell.GetBorder(), gridkit::BorderBottom);
    g.GetCell(5, 1, &cell);
    EXPECT_EQ(cell.GetBorder(), gridkit::BorderRight);

    // The same orders in the same places rewrite no row; a changed price of
    // a shown order rewrites that row only.
    std::vector<std::string> shown;
    // The result is the number of rows rewritten. It is 0 although the passed list starts empty,
    // so what counts is the grid's present content and not that list.
    EXPECT_EQ(FillIntentGrid(g, board_.Book(2), &shown, 0), 0);
    Row changed{"102", "", now};
    changed.price = 13;
    // One unflagged row for a held number replaces that entry and leaves the other two in place.
    Deliver(*Answer(2, {changed}, 3, 1));
    EXPECT_EQ(Text(1, 2, 1), "13.00");
    EXPECT_EQ(FillIntentGrid(g, board_.Book(2), &shown, 0), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"101", "102", "103"}));
}

TEST_F(TransferFixture, RowButtonHandsTheIntentOver)
{
    Select("600001");
    Deliver(*Answer(1, {{"100", ""}}, 1, 1));
    Deliver(*Answer(2, {{"200", ""}}, 1, 1));
    host_.sent.clear();
    // The first argument is the row and the second the side. Row 1 of a book with one order, tried
    // last, must send nothing.
    board_.OnMessage(UM_TRANSFER_DEAL_CLICKED, 0, 2);
    board_.OnMessage(UM_TRANSFER_DEAL_CLICKED, 0, 1);
    board_.OnMessage(UM_TRANSFER_DEAL_CLICKED, 1, 1); // past the end
    ASSERT_EQ(host_.sent.size(), 2u);
    const auto& sell = static_cast<const IPCS_COMM_SYNC_TRANSFER&>(*host_.sent[0]);
    EXPECT_EQ(sell.Code(), IPC_COMM_SYNC_TRANSFER);
    // The account goes out masked, as the grid shows it, and the quantity is 1000 / 100 = 10.
    EXPECT_EQ(std::make_tuple(sell.action, sell.side, sell.OrderNo(), sell.Account(), sell.quantity),
              std::make_tuple(1, 2, std::string("200"), std::string("****5678"), 10));
    EXPECT_FLOAT_EQ(sell.price, 12.5f);
    EXPECT_EQ(sell.MarketCode(), "");
    const auto& buy = static_cast<const IPCS_COMM_SYNC_TRANSFER&>(*host_.sent[1]);
    EXPECT_EQ(std::make_tuple(buy.side, buy.OrderNo()), std::make_tuple(1, std::string("100")));
}

TEST_F(TransferFixture, DealOrderRefetchesBothBooksAndDeals)
{
    Select("600001");
    host_.sent.clear();
    IPCS_COMM_SYNC_TRANSFER placed;
    // Action 2 makes the board fetch both sides again, although the message names just the buy
    // side. Action 1, which the board's own row button sends, must not cause requests.
    placed.action = 2;
    placed.side = 1;
    Deliver(placed);
    const auto r = host_.IntentRequests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].at("entrust_bs"), "1");
    EXPECT_EQ(r[1].at("entrust_bs"), "2");
    EXPECT_EQ(host_.Count(IPC_QUOTA_DATA_REQUEST), 1);
    host_.sent.clear();
    placed.action = 1;
    Deliver(placed);
    EXPECT_TRUE(host_.sent.empty());
}

TEST_F(TransferFixture, DealRepliesIntoTheGrid)
{
    Select("600001");
    IPCS_QUOTA_DATA_REQUEST request;
    request.requester = &self_;
    request.marketCode.Assign("kbq", 3); // codes compare ignoring case
    request.commodityCode.Assign("600001", 6);
    request.requestType = QRT_DEALS;
    request.requestTimeType = QTT_FROM_START;
    // The reply is built from the request, so requester, codes and types match what the board
    // checks. The market is in lower case here to exercise the comparison.
    auto reply = IPCS_QUOTA_DATA_RESPOND::EmptyReplyFor(request);
    reply->MarkServed();
    reply->deals = {Deal(93000, 1234.5f, 3), Deal(93100, 11, 2)};
    Deliver(*reply);
    gridkit::GridModel& g = host_.grids[2];
    ASSERT_EQ(g.GetNumberRows(), 2);
    EXPECT_EQ(Text(2, 0, 0), "09:30:00");
    EXPECT_EQ(Text(2, 2, 0), "3");
    EXPECT_EQ(Text(2, 3, 0), "****0001");
    EXPECT_EQ(Text(2, 4, 1), "****0002");
    // The next time is that of the last deal itself, not a second later. The following reply may
    // thus repeat deals of that second, and merging replaces them instead of doubling them.
    EXPECT_EQ(board_.NextDealTime(), 93100);
    reply->deals = {Deal(93100, 11, 2)}; // a repeat of the last deal
    Deliver(*reply);
    EXPECT_EQ(g.GetNumberRows(), 2);
    // The stored 93100 is replaced and two later deals are added, so 2 - 1 + 3 makes 4 rows.
    reply->deals = {Deal(93100, 11, 2), Deal(93200, 12, 1), Deal(93300, 13, 1)};
    Deliver(*reply);
    EXPECT_EQ(g.GetNumberRows(), 4);
    EXPECT_EQ(Text(2, 0, 3), "09:33:00");
    // Another commodity's or time type's deals are ignored.
    reply->request.requestTimeType = QTT_UP_TO_END;
    reply->deals = {Deal(94000, 1, 1)};
    // Deliver requires Accept to return true, so this reply is turned away while it is being
    // handled. Its time lies after the last deal and would have made a fifth entry.
    Deliver(*reply);
    EXPECT_EQ(board_.Deals().size(), 4u);
}

TEST_F(TransferFixture, LabelsTimersAndEscape)
{
    QuoteRecord limits;
    limits.maxRise = 13.75;
    // The quote is stored before the selection, which is when the limit labels are written. No
    // lower limit is set, hence the dash in that label.
    host_.quotes.Set("KBQ", "600001", limits);
    Select("600001");
    EXPECT_EQ(host_.labels[LabelLimitUp], "13.75↑");
    EXPECT_EQ(host_.labels[LabelLimitDown], " - ");
    EXPECT_EQ(host_.labels[LabelCommodity], "字画 [600001] ");
    // Visible and open: both books and the deals at once, then every 3 s.
    EXPECT_EQ(host_.IntentRequests().size(), 2u);
    EXPECT_EQ(host_.Count(IPC_QUOTA_DATA_REQUEST), 1);
    EXPECT_EQ(host_.timers.Period(1), 3000u);
    EXPECT_EQ(host_.timers.Period(4), 5000u);
    host_.sent.clear();
    host_.timers.Advance(3000);
    EXPECT_EQ(host_.IntentRequests().size(), 2u);
    EXPECT_EQ(host_.Count(IPC_QUOTA_DATA_REQUEST), 1);
    host_.visible = false;
    // The clock reaches 5000 ms, when timer 4 is due and the 3-second timers are not (their next
    // turn is at 6000). That tick finds the board hidden and stops all four.
    host_.timers.Advance(2000);
    for (unsigned t = 1; t <= 4; ++t)
        EXPECT_FALSE(host_.timers.Running(t)) << t;

    host_.sent.clear();
    // Esc works on the hidden board too and takes the selected commodity along to the other view.
    board_.OnEscape();
    ASSERT_EQ(host_.sent.size(), 1u);
    const auto& view = static_cast<const IPCS_SWITCH_QUOTA_VIEW&>(*host_.sent[0]);
    EXPECT_EQ(std::make_tuple(view.targetView, view.sourceView), std::make_tuple(1, 5));
    EXPECT_EQ(view.commodityCode.Str(), "600001");
}

// Esc must leave the board even before anything is selected, with an empty code. Paging and deals
// requests need a commodity, so the count stays at the one message from Esc.
TEST(TransferBoardEscape, WithoutACommodity)
{
    FakeHost host;
    NullReceiver self;
    TransferBoardModel board(host, &self);
    board.OnEscape();
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(static_cast<const IPCS_SWITCH_QUOTA_VIEW&>(*host.sent[0]).commodityCode.Str(), "");
    // Nothing is requested without a commodity.
    board.RequestDeals();
    board.NextPage(1);
    EXPECT_EQ(host.sent.size(), 1u);
}
