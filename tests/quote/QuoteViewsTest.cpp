// The two boards as windows, offscreen: what they send and post when the
// controller's broadcasts arrive and the user clicks or presses keys.
#include "quote/CTransferGrid.h"
#include "quote/CViewQuotTransfer.h"
#include "quote/CViewQuotation.h"
#include "quote/QuotListCtrl.h"
#include "quote/QuoteViewMessages.h"
#include "quote/TransferGridModel.h"
#include "controls/CBMPButton.h"
#include "controls/CxStatic.h"

#include "common/CommandMessages.h"
#include "common/FixedText.h"
#include "common/NetMessages.h"
#include "common/QuotaDataRequest.h"
#include "common/QuotaDataRespond.h"
#include "common/QuotaMark.h"
#include "common/RecvList.h"
#include "common/SyncMessages.h"
#include "gridkit/GridHelpers.h"
#include "platform/MessageWindow.h"
#include "platform/QtColor.h"

#include "support/ImageChecks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <vector>

using namespace quote;

namespace {

// Keeps a clone of each pack a view sends. The callback holds this object's address, so a Capture
// must stay where it is once attached.
struct Capture {
    std::vector<std::unique_ptr<INTER_PACK>> sent;
    void Attach(IPackRegist& r)
    {
        r.SetPostCallback([this](const INTER_PACK* m) { sent.emplace_back(m->Clone()); });
    }
    int Count(int code) const
    {
        int n = 0;
        for (const auto& m : sent)
            n += m->Code() == code ? 1 : 0;
        return n;
    }
    // Searches from the newest pack backwards and returns null if none has the code. The pointer
    // is valid only until sent is cleared.
    const INTER_PACK* Last(int code) const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if ((*it)->Code() == code)
                return it->get();
        return nullptr;
    }
};

// A window that only notes the messages it receives. Its handle is given to the grids as their
// notify window, so button clicks end up in got.
class Sink : public platform::MessageWindow {
public:
    struct Message {
        unsigned msg;
        platform::WPARAM w;
        platform::LPARAM l;
    };
    std::vector<Message> got;

protected:
    void OnMessage(unsigned msg, platform::WPARAM w, platform::LPARAM l) override { got.push_back({msg, w, l}); }
};

// Lets posted messages and the board's coalesced refresh run.
void Pump() { QTest::qWait(80); }

// An open market whose codes count up from 600001. As a single digit is appended, nine commodities
// is the limit for six-digit codes.
IPCS_QUOTA_MARK Mark(int commodities)
{
    IPCS_QUOTA_MARK mark;
    mark.state = MARKET_OPEN;
    WriteFixedText(mark.mark_code, "KBQ");
    mark.open_date = 20261226;
    mark.open_time = 90000;
    mark.SetCount(static_cast<unsigned>(commodities));
    for (int i = 0; i < commodities; ++i) {
        WriteFixedText(mark.entries[static_cast<size_t>(i)].comm_code, "60000" + std::to_string(i + 1));
        WriteFixedText(mark.entries[static_cast<size_t>(i)].comm_name, "N" + std::to_string(i + 1));
    }
    return mark;
}

} // namespace

TEST(QuotationView, BroadcastsFillTheListAndEnterOpensARow)
{
    CViewQuotation view;
    Capture capture;
    capture.Attach(view);
    int maps = 0;
    // Counts how often the map is handed over, which here equals the number of refreshes that have
    // run.
    view.SetQuoteMapSink([&](const QuoteMap&) { ++maps; });
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const IPCS_QUOTA_MARK mark = Mark(3);
    view.Push(&mark);
    Pump();
    EXPECT_EQ(view.List()->GetNumberRows(), 3);
    // Three commodities with four request types each.
    EXPECT_EQ(capture.Count(IPC_QUOTA_DATA_REQUEST), 12);
    EXPECT_EQ(maps, 1);

    // A burst of snapshot replies: one refresh.
    const auto* asked = static_cast<const IPCS_QUOTA_DATA_REQUEST*>(capture.Last(IPC_QUOTA_DATA_REQUEST));
    IPCS_QUOTA_DATA_REQUEST request;
    // Copying a request the view really sent brings its requester and market along, so the replies
    // are accepted. Only type and commodity are changed.
    request.CopyFrom(*asked);
    request.requestType = QRT_QUOTE;
    request.commodityCode.Assign("600002", 6);
    for (int i = 0; i < 50; ++i) {
        auto reply = IPCS_QUOTA_DATA_RESPOND::EmptyReplyFor(request);
        reply->MarkServed();
        // The values differ by one, yet a float still holds them exactly: whole numbers are exact
        // up to 16777216.
        reply->quote.volume = static_cast<float>(3000000 + i);
        reply->quote.money = 12345678.f;
        ASSERT_TRUE(view.Accept(reply.get()));
        view.Push(reply.get());
    }
    Pump();
    // One refresh for the description and one for all fifty replies.
    EXPECT_EQ(maps, 2);
    // Column 5 of row 1, the row of 600002, shows the last of the volumes, 3000000 + 49.
    EXPECT_EQ(view.List()->QuickGetText(5, 1), "3000049");
    EXPECT_EQ(view.List()->List().FlashStateOf(5, 1), QuotListModel::FlashNew);

    // Enter with nothing selected opens row 0.
    capture.sent.clear();
    view.List()->SetGridFocus();
    QTest::keyClick(view.List()->GetGridWidget(), Qt::Key_Return);
    // Enter only posts a message; the row is opened when the event loop delivers it.
    Pump();
    ASSERT_EQ(capture.Count(IPC_SWITCH_QUOTA_VIEW), 1);
    const auto* open = static_cast<const IPCS_SWITCH_QUOTA_VIEW*>(capture.Last(IPC_SWITCH_QUOTA_VIEW));
    EXPECT_EQ(open->commodityCode.Str(), "600001");
    EXPECT_EQ(open->targetView, 5);
    // At least one, because opening the row also announces its commodity; the exact number is left
    // open.
    EXPECT_GE(capture.Count(IPC_COMM_CURR_SHOW), 1);

    // Down selects the next row and tells the others which commodity is current.
    capture.sent.clear();
    QTest::keyClick(view.List()->GetGridWidget(), Qt::Key_Down);
    Pump();
    const auto* show = static_cast<const IPCS_COMM_CURR_SHOW*>(capture.Last(IPC_COMM_CURR_SHOW));
    // Last returns null when nothing was sent, so this has to stop the test before the pointer is
    // used.
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->CommodityCode(), "600002");
    std::string market, code;
    EXPECT_TRUE(view.GetSelectedCommodity(&market, &code));
    EXPECT_EQ(code, "600002");
}

TEST(TransferGridWindow, ButtonPostsRowAndSide)
{
    Sink sink;
    QWidget panel;
    panel.resize(900, 300);
    CTransferGrid buy(0), sell(1);
    buy.CreateGrid(QRect(0, 0, 440, 300), &panel, 1056);
    sell.CreateGrid(QRect(450, 0, 440, 300), &panel, 1057);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    for (CTransferGrid* g : {&buy, &sell}) {
        // Both grids report to the same sink, so the messages themselves must tell the sides
        // apart.
        gridkit::GridSetNotifyWnd(*g, sink.GetSafeHwnd());
        IntentOrderBook book;
        auto record = std::make_unique<NET_PACK_PARSE>();
        // The fields describing the whole answer sit in the first record only; the second adds
        // nothing but its order number.
        record->AddField("total_items", "2");
        record->AddField("page_num", "1");
        record->AddField("entrust_no", "77");
        record->AddField("num", "500");
        auto second = std::make_unique<NET_PACK_PARSE>();
        second->AddField("entrust_no", "78");
        // The book is given plain pointers; the records stay alive until the end of this pass of
        // the loop.
        book.ApplyReply({record.get(), second.get()});
        std::vector<std::string> shown;
        FillIntentGrid(g->Model(), book, &shown, g->ButtonType());
        Pump();
        QRect cell;
        // Column 5 holds the button, and row 1 is the second record. Row 0 would not show that the
        // row number is really passed on.
        ASSERT_TRUE(g->GetCellRect(5, 1, &cell));
        QTest::mouseClick(g->GetGridWidget(), Qt::LeftButton, {}, cell.center());
    }
    Pump();
    std::vector<std::pair<platform::WPARAM, platform::LPARAM>> clicks;
    for (const auto& m : sink.got)
        if (m.msg == UM_TRANSFER_DEAL_CLICKED)
            clicks.emplace_back(m.w, m.l);
    // The first value is the row, the second the side: the grids constructed with 0 and 1 report 1
    // and 2. The buy grid is clicked first, which fixes the order.
    EXPECT_EQ(clicks, (std::vector<std::pair<platform::WPARAM, platform::LPARAM>>{{1, 1}, {1, 2}}));
}

TEST(TransferView, SelectionRequestsBooksAndEscReturns)
{
    CViewQuotTransfer view;
    Capture capture;
    capture.Attach(view);
    // Supplies limits for any commodity; the rise of 11 is what the limit label shows as 11.00
    // with an arrow.
    view.SetQuoteLookup([](std::string_view, std::string_view, QuoteRecord* out) {
        out->maxRise = 11;
        out->maxFall = 9;
        return 1;
    });
    view.resize(900, 420);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const IPCS_QUOTA_MARK mark = Mark(2);
    view.Push(&mark);
    IPCS_QUOTA_FIGURE_INIT figure;
    figure.marketCode.Assign("KBQ", 3);
    figure.commodityCode.Assign("600002", 6);
    view.Push(&figure);
    Pump();
    EXPECT_EQ(capture.Count(IPC_NET_SEND), 2);
    EXPECT_EQ(capture.Count(IPC_QUOTA_DATA_REQUEST), 1);
    EXPECT_EQ(view.Label(LabelLimitUp)->GetText(), QString::fromUtf8("11.00↑"));
    EXPECT_EQ(view.Label(LabelCommodity)->GetText(), QStringLiteral("N2 [600002] "));
    // The grids sit where the layout puts them.
    const int c = (900 - 30) / 3;
    // With a width of 900, c is 290, so the sell grid starts at x = 300, ten pixels after the
    // first column's width.
    EXPECT_EQ(view.SellGrid()->geometry(), QRect(c + 10, 55, c, 290));

    // "下一页" asks for the next page with nothing echoed.
    auto answer = std::make_unique<IPCS_RECV_LIST>();
    {
        auto record = std::make_unique<NET_PACK_PARSE>();
        record->command = kIntentRecord;
        record->AddField("entrust_bs", "1");
        // Thirty items are announced although one record is delivered. The page label reads 1/3
        // from the total, while the grid shows the single row.
        record->AddField("total_items", "30");
        record->AddField("page_num", "1");
        record->AddField("entrust_no", "Y1");
        record->AddField("comm_code", "600002");
        auto item = std::make_unique<INTER_PACK_NET>();
        item->pack = std::move(record);
        answer->SetCount(1);
        answer->SetItem(0, std::move(item));
    }
    ASSERT_TRUE(view.Accept(answer.get()));
    view.Push(answer.get());
    Pump();
    EXPECT_EQ(view.Label(LabelPageBuy)->GetText(), QStringLiteral("1/3"));
    EXPECT_EQ(view.BuyGrid()->GetNumberRows(), 1);
    capture.sent.clear();
    QTest::mouseClick(view.PageButton(1060), Qt::LeftButton);
    // The click sends its request directly, so no Pump is needed before checking.
    ASSERT_EQ(capture.Count(IPC_NET_SEND), 1);
    const auto* next = static_cast<const INTER_PACK_NET_SEND*>(capture.Last(IPC_NET_SEND));
    const auto* fields = static_cast<const NET_PACK_PARSE*>(next->pack.get());
    // The answer was page 1, so the button asks for page 2. The side field shows that button 1060
    // belongs to the buy grid.
    EXPECT_EQ(*fields->Find("page_num"), "2");
    EXPECT_EQ(*fields->Find("entrust_nos"), "");
    EXPECT_EQ(*fields->Find("entrust_bs"), "1");

    capture.sent.clear();
    view.activateWindow(); // shortcuts work in the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.BuyGrid()->SetGridFocus();
    QTest::keyClick(view.BuyGrid()->GetGridWidget(), Qt::Key_Escape);
    Pump();
    ASSERT_EQ(capture.Count(IPC_SWITCH_QUOTA_VIEW), 1);
    const auto* back = static_cast<const IPCS_SWITCH_QUOTA_VIEW*>(capture.Last(IPC_SWITCH_QUOTA_VIEW));
    // The mirror image of opening a row on the quotation board, which switches from 1 to 5. The
    // commodity travels back with it.
    EXPECT_EQ(back->targetView, 1);
    EXPECT_EQ(back->sourceView, 5);
    EXPECT_EQ(back->commodityCode.Str(), "600002");
}
