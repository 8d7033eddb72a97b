// Both boards as a person sees them, with demo data, saved in the build's
// artifacts folder. The checks make sure the pictures hold the colours the
// boards draw, not blank areas.
#include "quote/CTransferDetailGrid.h"
#include "quote/CTransferGrid.h"
#include "quote/CViewQuotTransfer.h"
#include "quote/CViewQuotation.h"
#include "quote/IntentOrderBook.h"
#include "quote/QuotListCtrl.h"

#include "common/FixedText.h"
#include "common/NetMessages.h"
#include "common/QuotaDataRequest.h"
#include "common/QuotaDataRespond.h"
#include "common/QuotaMark.h"
#include "common/RecvList.h"
#include "common/SyncMessages.h"
#include "platform/Fonts.h"
#include "platform/QtColor.h"
#include "platform/TextCodec.h"

#include "support/ImageChecks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace quote;

namespace {

// Demo names in the order of the codes: name i belongs to 800001 + i. Their number must match the
// count in DemoMark, which indexes this array.
const char* const kNames[] = {"山水长卷", "青花瓷瓶", "紫砂茶壶", "书法对联", "玉雕摆件", "铜镜",
                              "刺绣屏风", "漆器食盒", "木雕佛像", "油画风景", "古籍善本", "印章套装"};

// Lets posted messages and the board's coalesced refresh run.
void Pump() { QTest::qWait(80); }

IPCS_QUOTA_MARK DemoMark()
{
    IPCS_QUOTA_MARK mark;
    mark.state = MARKET_OPEN;
    WriteFixedText(mark.mark_code, "KBQ");
    mark.open_date = 20261226;
    mark.open_time = 93000;
    mark.SetCount(12);
    for (size_t i = 0; i < 12; ++i) {
        WriteFixedText(mark.entries[i].comm_code, std::to_string(800001 + i));
        // The source text is UTF-8 but the pack's name field carries GBK bytes, so the name is
        // converted before it is written.
        WriteFixedText(mark.entries[i].comm_name, platform::Utf8ToGbk(kNames[i]));
        mark.entries[i].liquidity = 1000000;
    }
    return mark;
}

// Compares each channel with a tolerance of less than 40, because smoothed text blends its colour
// with the background. For 0xC0C0C0, channels from 153 to 231 pass. COLORREF keeps blue in the
// high byte and red in the low one.
bool Near(QColor c, platform::COLORREF ref)
{
    const QColor r = platform::ToQColor(ref);
    return std::abs(c.red() - r.red()) < 40 && std::abs(c.green() - r.green()) < 40 && std::abs(c.blue() - r.blue()) < 40;
}

// Builds one page of an intent answer. The total is independent of the rows delivered, so a page
// can announce more items than it holds.
std::unique_ptr<IPCS_RECV_LIST> IntentAnswer(int side, int total, int rows, int firstNo)
{
    std::vector<std::unique_ptr<NET_PACK_PARSE>> records;
    for (int i = 0; i < rows; ++i) {
        auto r = std::make_unique<NET_PACK_PARSE>();
        r->command = kIntentRecord;
        // Only the first record carries the fields that describe the whole answer: error number,
        // side, total and page.
        if (i == 0) {
            r->AddField("error_no", "0");
            r->AddField("entrust_bs", std::to_string(side));
            r->AddField("total_items", std::to_string(total));
            r->AddField("page_num", "1");
        }
        r->AddField("entrust_no", "Y" + std::to_string(firstNo + i));
        r->AddField("comm_code", "800003");
        r->AddField("stock_account", std::to_string(30001000 + i * 137));
        // Prices move away from the middle on both sides: side 1 falls from 125.5 in steps of 0.3,
        // the other rises from 126.2 in steps of 0.25.
        r->AddField("price", std::to_string(side == 1 ? 125.5 - i * 0.3 : 126.2 + i * 0.25));
        r->AddField("num", std::to_string((i % 5 + 1) * 1000));
        // Each row is 97 seconds older than the one before it.
        r->AddField("time", std::to_string(1766713800 - i * 97));
        records.push_back(std::move(r));
    }
    auto list = std::make_unique<IPCS_RECV_LIST>();
    // The list gets its size first, then each slot takes ownership of one item, which in turn owns
    // its record.
    list->SetCount(rows);
    for (int i = 0; i < rows; ++i) {
        auto item = std::make_unique<INTER_PACK_NET>();
        item->pack = std::move(records[static_cast<size_t>(i)]);
        list->SetItem(i, std::move(item));
    }
    return list;
}

} // namespace

TEST(QuoteScreenshot, QuotationBoard)
{
    platform::InstallFontSubstitutions();
    const QString dir = QStringLiteral(VELMORA_ARTIFACTS_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));

    CViewQuotation view;
    view.SetQuoteMapSink([](const QuoteMap&) {});
    std::vector<std::unique_ptr<INTER_PACK>> sent;
    // Requests are only collected, and nothing answers them; the replies the board shows are the
    // ones pushed below.
    view.SetPostCallback([&](const INTER_PACK* m) { sent.emplace_back(m->Clone()); });
    view.resize(720, 380);
    view.show();
    // The window has to be on screen before its contents are worth grabbing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const IPCS_QUOTA_MARK mark = DemoMark();
    view.Push(&mark);
    Pump();

    // Base data and two rounds of snapshots, the second moving a few values.
    IPCS_QUOTA_DATA_REQUEST request;
    // The view accepts only replies to its own requests, so it must be named as the requester.
    request.requester = &view;
    request.marketCode.Assign("KBQ", 3);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 11; ++i) { // the last commodity has no data yet
            const std::string code = std::to_string(800001 + i);
            request.commodityCode.Assign(code.data(), code.size());
            request.requestType = round == 0 ? QRT_BASE_PRICES : QRT_QUOTE;
            auto reply = IPCS_QUOTA_DATA_RESPOND::EmptyReplyFor(request);
            reply->MarkServed();
            reply->basePrices.last_close = 100.0f + i * 13.37f;
            reply->quote.cur = 101.0f + i * 13.0f;
            reply->quote.volume = static_cast<float>(1200 * (i + 1) + (i % 3 == 0 ? 0 : 0));
            reply->quote.money = reply->quote.volume * reply->quote.cur * 100;
            view.Push(reply.get());
            if (round == 0) {
                // Changes the shared request for the extra snapshot; the top of the inner loop
                // sets the type again for the next commodity.
                request.requestType = QRT_QUOTE;
                auto first = IPCS_QUOTA_DATA_RESPOND::EmptyReplyFor(request);
                first->MarkServed();
                first->quote = reply->quote;
                // Rows 1, 5 and 9 start 100 lower than in the second round: row 1 goes from 2300
                // to 2400. The other rows repeat their volume, so these three are the ones that
                // move.
                first->quote.volume = static_cast<float>(1200 * (i + 1) - (i % 4 == 1 ? 100 : 0));
                view.Push(first.get());
            }
        }
        // Each round needs its own refresh. Without the wait the two would be coalesced, and no
        // volume would be seen to change.
        Pump();
    }
    view.List()->SelectRow(3);
    Pump();
    const QImage img = view.grab().toImage();
    // The picture is saved before the colour checks, so it is there to look at when one of them
    // fails.
    ASSERT_TRUE(img.save(dir + "/quotation-board.png"));

    // White heading titles, the code column's cyan, yellow names and volumes,
    // the blue flash of changed volumes and the selection mark.
    EXPECT_GT(CountPixels(img, QRect(0, 0, 720, 30), [](QColor c) { return c.lightness() > 200; }), 60);
    EXPECT_GT(CountPixels(img, img.rect(), [](QColor c) { return Near(c, 0xCCEA43); }), 80);
    EXPECT_GT(CountPixels(img, img.rect(), [](QColor c) { return Near(c, 0x00FFFF); }), 80);
    // In COLORREF order 0xFF0000 is blue. The flash and the selection mark are compared exactly,
    // as filled areas have no blended edges; the text colours above use Near.
    EXPECT_GT(CountPixels(img, img.rect(), [](QColor c) { return c == platform::ToQColor(0xFF0000); }), 300);
    EXPECT_GT(CountPixels(img, img.rect(), [](QColor c) { return c == platform::ToQColor(0xAC8000); }), 100);
}

TEST(QuoteScreenshot, TransferBoard)
{
    platform::InstallFontSubstitutions();
    const QString dir = QStringLiteral(VELMORA_ARTIFACTS_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));

    CViewQuotTransfer view;
    view.SetPostCallback([](const INTER_PACK*) {});
    // Answers for whatever code is asked. The limits are 10 % either side of 125.5, the first buy
    // price: 138.05 and 112.95.
    view.SetQuoteLookup([](std::string_view, std::string_view, QuoteRecord* out) {
        out->maxRise = 138.05;
        out->maxFall = 112.95;
        return 1;
    });
    view.resize(1280, 420);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const IPCS_QUOTA_MARK mark = DemoMark();
    // The description goes first, so the commodity is known when the figure message selects it.
    view.Push(&mark);
    IPCS_QUOTA_FIGURE_INIT figure;
    figure.marketCode.Assign("KBQ", 3);
    figure.commodityCode.Assign("800003", 6);
    view.Push(&figure);
    Pump();
    // The buy side announces 30 items but delivers 12 rows, so it has further pages; the sell side
    // fits its 7 items on one. The order numbers start apart to keep the sides distinct.
    view.Push(IntentAnswer(1, 30, 12, 1001).get());
    view.Push(IntentAnswer(2, 7, 7, 2001).get());
    IPCS_QUOTA_DATA_REQUEST request;
    request.requester = &view;
    request.marketCode.Assign("KBQ", 3);
    request.commodityCode.Assign("800003", 6);
    request.requestType = QRT_DEALS;
    request.requestTimeType = QTT_FROM_START;
    auto deals = IPCS_QUOTA_DATA_RESPOND::EmptyReplyFor(request);
    deals->MarkServed();
    deals->SetDealCount(15);
    for (int i = 0; i < 15; ++i) {
        DealEntry& d = deals->deals[static_cast<size_t>(i)];
        d.date = 20261226;
        const int seconds = 9 * 3600 + 30 * 60 + i * 107;
        // Packs seconds since midnight into HHMMSS. For i = 1, 34200 + 107 = 34307 gives 9 hours,
        // 31 minutes and 47 seconds, so 93147.
        d.time = seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60;
        d.cur = 125.8f + static_cast<float>(i % 4) * 0.2f;
        d.volume = static_cast<float>(10 * (i % 6 + 1));
        WriteFixedText(d.buyer, std::to_string(30001000 + i * 17));
        WriteFixedText(d.seller, std::to_string(40002000 + i * 29));
    }
    view.Push(deals.get());
    Pump();
    const QImage img = view.grab().toImage();
    ASSERT_TRUE(img.save(dir + "/transfer-board.png"));

    // The grids hold the rows delivered, not the announced total of 30.
    EXPECT_EQ(view.BuyGrid()->GetNumberRows(), 12);
    EXPECT_EQ(view.SellGrid()->GetNumberRows(), 7);
    EXPECT_EQ(view.DealGrid()->GetNumberRows(), 15);
    // The red frames, the button faces, the yellow captions and grey cell text.
    EXPECT_GT(CountPixels(img, img.rect(), [](QColor c) { return c == platform::ToQColor(0x0000FF); }), 400);
    EXPECT_GT(CountPixels(img, img.rect(), [](QColor c) { return c == platform::ToQColor(0x2D2D2D); }), 1000);
    // The strip from y = 30 to 59 holds the captions. Their yellow is tested loosely, with strong
    // red and green and little blue, to include smoothed edges.
    EXPECT_GT(CountPixels(img, QRect(0, 30, 1280, 30),
                          [](QColor c) { return c.red() > 150 && c.green() > 150 && c.blue() < 80; }),
              40);
    EXPECT_GT(CountPixels(img, QRect(0, 60, 1280, 300), [](QColor c) { return Near(c, 0xC0C0C0); }), 300);
}
