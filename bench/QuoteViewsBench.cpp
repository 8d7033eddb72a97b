// The quotation board at 10,000 commodities.
// BM_ListFullRefresh: one refresh of every row from a full quote map (every
// number changed) and the paint of the visible area, offscreen; the goal is
// one frame (16 ms).
// BM_ListFirstFill: the first fill with its best fit.
// BM_PollingRound: one polling round as the data manager answers it (a
// snapshot and a last deal per commodity) from the board's queue through the
// coalesced refresh, with the controller's copy of the map, to the painted
// list. The wall time includes the pause the refresh waits for, the CPU time
// does not; core_percent_at_5s is the round's CPU time as a share of one
// core at the default refresh period of 5000 ms.
#include "quote/CViewQuotation.h"
#include "quote/QuotListCtrl.h"
#include "quote/QuoteViewMessages.h"

#include "common/FixedText.h"
#include "common/QuotaDataRequest.h"
#include "common/QuotaDataRespond.h"
#include "common/QuotaMark.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace quote;

namespace {

constexpr int kCommodities = 10000;

std::string Code(int i) { return std::to_string(800001 + i); }

QuoteMap MarketMap(int round)
{
    QuoteMap map;
    for (int i = 0; i < kCommodities; ++i) {
        QuoteRecord r;
        r.marketCode = "KBQ";
        r.commodityCode = Code(i);
        r.commodityName = "\xD7\xD6\xBB\xAD"; // 字画
        r.lastClose = 100 + i % 50;
        r.cur = r.lastClose + (round % 2 ? 0.5 : -0.5);
        r.volume = 1000 + i + round;
        r.amount = r.volume * r.cur * 100;
        map.Set(r.marketCode, r.commodityCode, r);
    }
    return map;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void PaintVisible(QuotListCtrl& list, QImage& image)
{
    QPainter p(&image);
    list.PaintGrid(p, image.rect());
}

void BM_ListFullRefresh(benchmark::State& state)
{
    QWidget window;
    window.resize(1000, 700);
    QuotaColumnTable table = BuildQuotaColumnTable();
    auto* list = new QuotListCtrl(&window);
    list->SetColumnTable(&table);
    list->CreateGrid(QRect(0, 0, 1000, 700), &window, kQuoteListId);
    list->SetMarket("KBQ");
    window.show();
    const QuoteMap maps[2] = {MarketMap(0), MarketMap(1)};
    list->UpdateFromMap(maps[0], true); // the first fill and its best fit
    QApplication::processEvents();
    QImage image(list->GetGridWidget()->size(), QImage::Format_RGB32);
    int round = 0;
    for (auto _ : state) {
        ++round;
        list->SetPaintMode(false);
        list->UpdateFromMap(maps[round % 2], false);
        list->SetPaintMode(true);
        PaintVisible(*list, image);
        QApplication::processEvents();
    }
    state.counters["rows"] = list->GetNumberRows();
}
BENCHMARK(BM_ListFullRefresh)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first fill of an empty list from a 10,000-commodity map, with the
// best fit that measures every cell.
void BM_ListFirstFill(benchmark::State& state)
{
    QuotaColumnTable table = BuildQuotaColumnTable();
    const QuoteMap map = MarketMap(0);
    for (auto _ : state) {
        QWidget window;
        window.resize(1000, 700);
        auto* list = new QuotListCtrl(&window);
        list->SetColumnTable(&table);
        list->CreateGrid(QRect(0, 0, 1000, 700), &window, kQuoteListId);
        list->SetMarket("KBQ");
        list->SetPaintMode(false);
        list->UpdateFromMap(map, true);
        list->SetPaintMode(true);
    }
}
BENCHMARK(BM_ListFirstFill)->Unit(benchmark::kMillisecond);

void BM_PollingRound(benchmark::State& state)
{
    CViewQuotation view;
    int refreshes = 0;
    QuoteMap controllerCopy; // what the controller keeps of each refresh
    view.SetQuoteMapSink([&](const QuoteMap& map) {
        ++refreshes;
        controllerCopy = map;
    });
    view.SetPostCallback([](const INTER_PACK*) {});
    view.resize(1000, 700);
    view.show();
    IPCS_QUOTA_MARK mark;
    WriteFixedText(mark.mark_code, "KBQ");
    mark.SetCount(kCommodities);
    for (int i = 0; i < kCommodities; ++i)
        WriteFixedText(mark.entries[static_cast<size_t>(i)].comm_code, Code(i));
    view.Push(&mark);
    QApplication::processEvents();
    QApplication::processEvents();

    // The replies of two rounds, prepared once.
    std::vector<std::unique_ptr<IPCS_QUOTA_DATA_RESPOND>> rounds[2];
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < kCommodities; ++i) {
            IPCS_QUOTA_DATA_REQUEST request;
            request.requester = &view;
            request.marketCode.Assign("KBQ", 3);
            const std::string code = Code(i);
            request.commodityCode.Assign(code.data(), code.size());
            request.requestType = QRT_QUOTE;
            auto quote = IPCS_QUOTA_DATA_RESPOND::EmptyReplyFor(request);
            quote->MarkServed();
            quote->quote.cur = static_cast<float>(100 + i % 50 + k);
            quote->quote.volume = static_cast<float>(1000 + i + k);
            quote->quote.money = quote->quote.volume * quote->quote.cur * 100;
            rounds[k].push_back(std::move(quote));
            request.requestType = QRT_DEALS;
            request.requestTimeType = QTT_FROM_START;
            auto deal = IPCS_QUOTA_DATA_RESPOND::EmptyReplyFor(request);
            deal->MarkServed();
            deal->SetDealCount(1);
            deal->deals[0].volume = static_cast<float>(1 + k);
            rounds[k].push_back(std::move(deal));
        }
    QImage image(view.List()->GetGridWidget()->size(), QImage::Format_RGB32);
    while (view.Model().RefreshPending())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    refreshes = 0;
    int k = 0;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        k ^= 1;
        // The receiver queue holds 257 messages: the controller's thread
        // pushes while the UI thread drains, so the round goes in slices.
        const auto& replies = rounds[k];
        for (size_t at = 0; at < replies.size(); at += 200) {
            for (size_t i = at; i < std::min(replies.size(), at + 200); ++i)
                view.Push(replies[i].get());
            QApplication::processEvents();
        }
        // The refresh follows once the replies pause (an idle wait, no CPU).
        while (view.Model().RefreshPending())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        PaintVisible(*view.List(), image);
    }
    state.counters["replies"] = static_cast<double>(rounds[0].size());
    state.counters["refreshes_per_round"] =
        benchmark::Counter(static_cast<double>(refreshes), benchmark::Counter::kAvgIterations);
    const double cpuPerRound = (ProcessCpuSeconds() - cpuStart) / static_cast<double>(state.iterations());
    state.counters["core_percent_at_5s"] = cpuPerRound / 5.0 * 100.0;
}
BENCHMARK(BM_PollingRound)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "CST-8", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
