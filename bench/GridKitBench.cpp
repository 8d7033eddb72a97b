// A quotation-board sized grid (5,000 rows x 10 columns) taking 1,000 cell
// updates per frame: the cost of one batch of writes, of one batch with the
// event-loop pass that repaints what it touched, and of painting the whole
// visible area into an offscreen image.
#include "gridkit/UGCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <memory>
#include <random>

using namespace gridkit;

namespace {

constexpr int kRows = 5000;
constexpr int kCols = 10;
constexpr int kBatch = 1000;

struct Board {
    QWidget window;
    CUGCtrl* grid = nullptr;
    std::mt19937 rng{42};

    Board()
    {
        window.resize(1000, 700);
        grid = new CUGCtrl;
        grid->CreateGrid(QRect(0, 0, 1000, 700), &window, 23422);
        const int font = grid->AddFont("宋体", 16, 400);
        grid->SetDefFont(font);
        CUGCell def;
        grid->GetGridDefault(&def);
        def.SetBackColor(0);
        def.SetTextColor(0xC0C0C0);
        def.SetAlignment(AlignRight | AlignVCenter);
        grid->SetGridDefault(def);
        grid->SetNumberCols(kCols);
        grid->LockColumns(3);
        grid->SetTH_Height(30);
        grid->SetDefRowHeight(25);
        grid->SetNumberRows(kRows);
        for (int c = 0; c < kCols; ++c) {
            CUGCell col;
            col.SetNumberDecimals(c == 0 ? 0 : 2);
            grid->SetColDefault(c, col);
            grid->SetColWidth(c, 95);
            grid->QuickSetText(c, -1, "列" + std::to_string(c));
        }
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                grid->QuickSetNumber(c, r, r * 0.01 + c);
        window.show();
        QApplication::processEvents();
    }

    void Batch(int rowSpan)
    {
        std::uniform_int_distribution<int> row(0, rowSpan - 1);
        std::uniform_int_distribution<int> col(0, kCols - 1);
        std::uniform_real_distribution<double> value(1.0, 100.0);
        for (int i = 0; i < kBatch; ++i) {
            const int r = row(rng);
            const int c = col(rng);
            CUGCell cell;
            grid->GetCell(c, r, &cell);
            cell.SetNumber(value(rng));
            cell.SetBackColor((i & 1) ? 0xFF0000 : 0);
            cell.SetTextColor(0x0000FF);
            grid->SetCell(c, r, cell);
        }
    }
};

std::unique_ptr<Board> g_board; // dies before the application object

Board& TheBoard()
{
    if (!g_board)
        g_board = std::make_unique<Board>();
    return *g_board;
}

// Writes only: 1,000 read-modify-write updates across all rows.
void BM_UpdateBatch(benchmark::State& state)
{
    Board& b = TheBoard();
    for (auto _ : state) {
        b.Batch(kRows);
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_UpdateBatch)->Unit(benchmark::kMicrosecond);

// A frame: the batch and the event-loop pass that repaints the cells it touched.
// Arg: the rows the updates fall into (all, or only the visible ones).
void BM_UpdateBatchAndRepaint(benchmark::State& state)
{
    Board& b = TheBoard();
    const int span = static_cast<int>(state.range(0));
    for (auto _ : state) {
        b.Batch(span);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_UpdateBatchAndRepaint)->Arg(kRows)->Arg(25)->Unit(benchmark::kMicrosecond);

// Painting the whole visible area into an offscreen image; arg: the top row.
void BM_PaintVisibleArea(benchmark::State& state)
{
    Board& b = TheBoard();
    b.grid->SetTopRow(static_cast<int>(state.range(0)));
    QApplication::processEvents();
    QWidget* area = b.grid->GetGridWidget();
    QImage image(area->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        b.grid->PaintGrid(p, image.rect());
    }
    state.counters["cells"] = static_cast<double>(b.grid->GetVisibleRowCount() * kCols);
}
BENCHMARK(BM_PaintVisibleArea)->Arg(0)->Arg(4000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_board.reset();
    return 0;
}
