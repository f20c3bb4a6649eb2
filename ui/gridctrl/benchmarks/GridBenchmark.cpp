// Frame times of the grid control, offscreen, with a 1600 x 1000 client: a virtual grid of 1,000,000 rows x 20
// columns fed by a callback (full repaints at the top, middle and end; a page down, a thumb-track jump and a wheel
// notch, each with its repaint), a stored 10,000 x 20 grid's repaint, and select-all on 100,000 x 20 stored cells.
// Each reports its median and 95th percentile in milliseconds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QWidget>

#include <afxwin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "kytest/QtTest.h"
#include "kyui/gridctrl/GridCtrl.h"

namespace {

// Measures the grid through windows built outside the timed spans: each benchmark brings its grid
// into place, then Frames times one action per iteration and turns the samples into counters.
// Where painting is measured, the frame ends in a synchronous repaint, so the painting falls
// inside the span. The virtual-grid benchmarks share one window and therefore its scroll position,
// which is why each sets or computes its own position and relies on nothing left by another. The
// two stored grids have windows of their own.
CWinApp theApp(L"GridBench");

class BenchGrid : public KyUI::CGridCtrl {
public:
    using CGridCtrl::CGridCtrl;
    using CGridCtrl::GetScrollPos32;
    using CGridCtrl::SelectAllCells;
    using CGridCtrl::SetScrollPos32;
    int VMax() const { return m_nVScrollMax; }
    void OnDraw(CDC* pDC) override
    {
        // The count lets the wheel benchmark tell whether a frame has already painted.
        ++paints;
        CGridCtrl::OnDraw(pDC);
    }
    int paints = 0;
};

// Computes the text from the cell's address, so a virtual grid needs no stored text. The longest,
// "999999:19", takes nine characters of the 32.
int Fill(KyUI::GV_DISPINFO* info, LPARAM)
{
    wchar_t text[32];
    swprintf(text, 32, L"%d:%d", info->item.row, info->item.col);
    info->item.strText = text;
    return 0;
}

// Handles Qt's pending events first, then takes messages until the queue is empty. With qt false
// the explicit Qt pass is left out.
void RunQueue(bool qt = true)
{
    if (qt) QCoreApplication::processEvents();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

struct Window {
    CWnd parent;
    std::unique_ptr<BenchGrid> grid;
    Window(bool virtualMode, int rows, int cols)
    {
        // Qt needs its application object before the first widget exists, so this comes ahead of
        // both windows.
        KyTest::QtApp();
        parent.CreateEx(0, nullptr, L"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1600, 1000), nullptr, 0);
        grid = std::make_unique<BenchGrid>();
        if (virtualMode) {
            grid->SetVirtualMode(TRUE);
            grid->SetCallbackFunc(Fill, 0);
        }
        grid->SetRowCount(rows);
        grid->SetColumnCount(cols);
        grid->SetFixedRowCount(1);
        grid->SetFixedColumnCount(1);
        grid->Create(CRect(0, 0, 1600, 1000), &parent, 1, WS_CHILD | WS_VISIBLE);
        // Writes the header row and column too: 10,000 x 20 makes 200,000 calls, all before any
        // timing starts.
        if (!virtualMode)
            for (int r = 0; r < rows; r++)
                for (int c = 0; c < cols; c++) grid->SetItemTextFmt(r, c, L"%d:%d", r, c);
        RunQueue();
    }
    ~Window()
    {
        // The grid is a child window, so it goes while its parent still exists.
        grid.reset();
        parent.DestroyWindow();
    }
    // QWidget::repaint paints before it returns, whereas update would leave the painting to a
    // later event, outside the measured time.
    void Repaint() { grid->KyWidget()->repaint(); }
};

// Times `frame` once per iteration and reports the median and 95th percentile.
template <class Frame>
void Frames(benchmark::State& state, Frame frame)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        const auto t1 = std::chrono::steady_clock::now();
        // The same span is kept twice: in milliseconds for the counters and in seconds for
        // SetIterationTime, which expects seconds.
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    // Needs at least one sample, which the fixed iteration counts provide. With 60 samples the
    // median is index 30, the upper of the two middle ones, and the 95th percentile is index 60 *
    // 95 / 100 = 57.
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

Window& Virtual()
{
    // Built on first use and kept through a pointer, so no window is torn down by static
    // destruction at exit.
    static Window* w = new Window(true, 1000000, 20);
    return *w;
}

void BM_VirtualRepaintTop(benchmark::State& state)
{
    Window& w = Virtual();
    w.grid->SetScrollPos32(SB_VERT, 0);
    Frames(state, [&] { w.Repaint(); });
}

void BM_VirtualRepaintMiddle(benchmark::State& state)
{
    Window& w = Virtual();
    w.grid->SetScrollPos32(SB_VERT, w.grid->VMax() / 2);
    Frames(state, [&] { w.Repaint(); });
}

void BM_VirtualRepaintEnd(benchmark::State& state)
{
    Window& w = Virtual();
    w.grid->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    Frames(state, [&] { w.Repaint(); });
}

void BM_VirtualPageDown(benchmark::State& state)
{
    Window& w = Virtual();
    // Set once, outside the frame: each iteration pages on from where the last one stopped.
    w.grid->SetScrollPos32(SB_VERT, 0);
    Frames(state, [&] {
        w.grid->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
        w.Repaint();
    });
}

void BM_VirtualThumbTrackJump(benchmark::State& state)
{
    Window& w = Virtual();
    // Lives outside the lambda so that the target alternates. With a maximum of 21,000,000, even
    // frames go to 18,000,000 and odd ones to 7,000,000.
    int i = 0;
    Frames(state, [&] {
        // Alternating jumps across the whole range, as a dragged thumb reports them.
        const int target = (i++ % 2) ? w.grid->VMax() / 3 : w.grid->VMax() - w.grid->VMax() / 7;
        QScrollBar* bar = KyScrollBarWidget(w.grid->GetSafeHwnd(), SB_VERT);
        // Qt emits sliderMoved only while the slider is down, so the position has to be set
        // between these two calls to count as a drag.
        bar->setSliderDown(true);
        bar->setSliderPosition(target);
        bar->setSliderDown(false);
        w.Repaint();
    });
}

void BM_VirtualWheelNotch(benchmark::State& state)
{
    Window& w = Virtual();
    w.grid->SetScrollPos32(SB_VERT, w.grid->VMax() / 2);
    Frames(state, [&] {
        // The posted line scrolls are handled; an empty queue lets Qt paint, and the frame has one paint only.
        const int before = w.grid->paints;
        // The wheel delta travels in the high word. The cast keeps the 16 bits of -120, and a
        // negative delta turns the wheel towards the user, which scrolls down.
        w.grid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
        RunQueue(false);
        if (w.grid->paints == before) w.Repaint();
    });
}

void BM_StoredRepaint(benchmark::State& state)
{
    static Window* w = new Window(false, 10000, 20);
    w->grid->SetScrollPos32(SB_VERT, 0);
    Frames(state, [&] { w->Repaint(); });
}

void BM_StoredSelectAll(benchmark::State& state)
{
    static Window* w = new Window(false, 100000, 20);
    Frames(state, [&] {
        // Clears the selection so that each iteration selects from nothing; the clearing is part
        // of the measured time.
        w->grid->SetSelectedRange(-1, -1, -1, -1);
        w->grid->SelectAllCells();
    });
    state.counters["cells"] = w->grid->GetSelectedCount();
}

// UseManualTime makes the library report the spans given to SetIterationTime instead of its own
// clock.
BENCHMARK(BM_VirtualRepaintTop)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VirtualRepaintMiddle)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VirtualRepaintEnd)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VirtualPageDown)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VirtualThumbTrackJump)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VirtualWheelNotch)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredRepaint)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredSelectAll)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
