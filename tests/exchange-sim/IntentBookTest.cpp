// The transfer service's intent books: seeded from the market, changed by
// Add and Take, paged by function 300 as the client decodes the answers.
#include "ExchangeSim.h"
#include "IntentBook.h"
#include "Market.h"

#include "protocol/ParserTrans.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace exsim;

namespace {

// Builds a market and its intent book at a fixed time, then compares the book's own lists with the
// pages a client would decode from function 300. Page sends a request through IntentPageAnswer and
// splits the text into one summary record followed by rows, so row i of a page is order i - 1 of
// that page. Tests that change the book do so between taking a copy of a side and asking for a
// page, and use the copy to work out what the page must say.
struct IntentBookFixture : ::testing::Test {
    IntentBookFixture() : market(MarketOptions{}, kNow), book(market, kNow, 1) {}

    static constexpr time_t kNow = 1766710800; // 2026-12-26 09:00 +08

    // The answer decoded as the client does: summary 656, rows 657.
    ParseList Page(const std::string& code, int side, int page, const std::string& nos = "", int size = 12)
    {
        // entrust_nos carries the order numbers the client already shows, joined by "|"; left
        // empty, the page comes back as full rows.
        TextFields request = {{"mark_code", "KBQ"},          {"comm_code", code},
                              {"entrust_bs", std::to_string(side)}, {"page_num", std::to_string(page)},
                              {"entrust_nos", nos},           {"request_num", std::to_string(size)}};
        std::string note;
        const std::string body = IntentPageAnswer(book, "KBQ", request, &note);
        ParseList out;
        EXPECT_EQ(SplitTradeRecords(656, 657, body.data(), body.size(), &out), 1);
        return out;
    }
    // The fallback separates a field that is absent from one that is present but empty, such as
    // the flag of a full row.
    static std::string Get(const NET_PACK_PARSE& r, const char* name)
    {
        return FieldText(r, name, "<missing>");
    }

    // Must stay declared before book: members are initialised in declaration order, and the book
    // is built from the market.
    Market market;
    IntentBook book;
};

} // namespace

TEST_F(IntentBookFixture, EveryCommodityHoldsABookSomePagesDeep)
{
    size_t deepest = 0;
    for (int i = 0; i < market.Count(); ++i)
        for (int side : {kIntentBuy, kIntentSell}) {
            const auto orders = book.Side(market.Commodity(i).code, side);
            ASSERT_GE(orders.size(), 3u);
            deepest = std::max(deepest, orders.size());
            // Newest first, with equal times allowed; the paging tests rely on this order when
            // they match rows to orders by position.
            for (size_t k = 1; k < orders.size(); ++k)
                EXPECT_GE(orders[k - 1].time, orders[k].time);
            for (const IntentEntry& e : orders) {
                EXPECT_EQ(e.side, side);
                EXPECT_EQ(e.num % 100, 0);
                EXPECT_EQ(e.account.size(), 8u);
            }
        }
    EXPECT_GT(deepest, 24u); // three pages at least somewhere
}

TEST_F(IntentBookFixture, PagesInFullWithTheHeaderInRowOne)
{
    const std::string code = market.Commodity(0).code;
    const auto all = book.Side(code, kIntentSell);
    const int total = static_cast<int>(all.size());
    const ParseList rows = Page(code, kIntentSell, 1);
    // Guards the reads of rows[1], the first order row, which also carries the total, the page
    // number and the side.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0]->command, 656);
    EXPECT_EQ(Get(*rows[0], "error_no"), "0");
    EXPECT_EQ(Get(*rows[1], "total_items"), std::to_string(total));
    EXPECT_EQ(Get(*rows[1], "page_num"), "1");
    EXPECT_EQ(Get(*rows[1], "entrust_bs"), "2");
    const size_t shown = std::min<size_t>(12, all.size());
    // The extra record is the summary: a full page of 12 orders decodes to 13 records.
    ASSERT_EQ(rows.size(), shown + 1);
    for (size_t i = 0; i < shown; ++i) {
        const NET_PACK_PARSE& r = *rows[i + 1];
        EXPECT_EQ(r.command, 657);
        EXPECT_EQ(Get(r, "entrust_no"), all[i].entrustNo);
        EXPECT_EQ(Get(r, "comm_code"), code);
        EXPECT_EQ(Get(r, "num"), std::to_string(all[i].num));
        EXPECT_EQ(Get(r, "time"), std::to_string(all[i].time));
        EXPECT_EQ(Get(r, "flag"), "");
        EXPECT_NE(Get(r, "stock_account"), "<missing>");
    }
    // Past the last page: the last page, named as such.
    const ParseList last = Page(code, kIntentSell, 99);
    // Rounds up to whole pages: 24 orders give 35 / 12 = 2, and 25 give 36 / 12 = 3.
    EXPECT_EQ(Get(*last[1], "page_num"), std::to_string((total + 11) / 12));
}

TEST_F(IntentBookFixture, SamePageAnswersUpdatedAndGoneNumbers)
{
    const std::string code = market.Commodity(1).code;
    // A copy from before the changes, still needed for the number and quantity of the order that
    // is about to leave the book.
    auto all = book.Side(code, kIntentBuy);
    ASSERT_GE(all.size(), 3u);
    // The client shows the first three; one is then dealt away whole and a
    // new order arrives.
    const std::string shown = all[0].entrustNo + "|" + all[1].entrustNo + "|" + all[2].entrustNo;
    // Taking the full quantity removes the order; its number then comes back flagged "D" because
    // the client listed it as shown.
    ASSERT_TRUE(book.Take(all[1].entrustNo, all[1].num));
    // Stamped ten seconds after the book's start time, which puts it ahead of the seeded orders.
    const std::string fresh = book.Add(kIntentBuy, code, "30000001", 9.5, 300, IntentBookFixture::kNow + 10);
    const ParseList rows = Page(code, kIntentBuy, 1, shown);
    std::map<std::string, std::string> flags;
    for (size_t i = 1; i < rows.size(); ++i)
        flags[Get(*rows[i], "entrust_no")] = Get(*rows[i], "flag");
    EXPECT_EQ(flags[all[0].entrustNo], "U");
    EXPECT_EQ(flags[all[1].entrustNo], "D");
    // Looking up a missing key would give an empty string too; the check on row one below proves
    // that the new order is really there.
    EXPECT_EQ(flags[fresh], ""); // a full row, and the newest: first on the page
    EXPECT_EQ(Get(*rows[1], "entrust_no"), fresh);
    // One order left and one came, so the total is unchanged; the "D" row is not counted in it.
    EXPECT_EQ(Get(*rows[1], "total_items"), std::to_string(all.size()));
}

TEST_F(IntentBookFixture, EmptyPagesAndBadRequests)
{
    // An empty side still answers with one row, which holds the header fields but no order, and
    // the requested page 3 is brought back to 1.
    const ParseList none = Page("999999", kIntentBuy, 3);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(Get(*none[1], "total_items"), "0");
    EXPECT_EQ(Get(*none[1], "page_num"), "1");
    EXPECT_EQ(Get(*none[1], "entrust_no"), "<missing>");

    // Side 3 is neither buy nor sell. The answer still splits normally, and the error is reported
    // in the summary record.
    TextFields bad = {{"comm_code", "800001"}, {"entrust_bs", "3"}};
    std::string note;
    const std::string body = IntentPageAnswer(book, "KBQ", bad, &note);
    ParseList out;
    ASSERT_EQ(SplitTradeRecords(656, 657, body.data(), body.size(), &out), 1);
    EXPECT_EQ(Get(*out[0], "error_no"), "-3");
    EXPECT_FALSE(book.Take("nope", 1));
}
