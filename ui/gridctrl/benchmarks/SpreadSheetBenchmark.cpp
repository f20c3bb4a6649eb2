// The spreadsheet on a 100,000 x 10 CSV, offscreen, in a 1600 x 1000 window: loading and showing it (the parse
// on 8 OpenMP threads, the fill, the best fit and one repaint), a header sort with its repaint, and copying all
// rows to the clipboard. Each reports its median in milliseconds.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <QApplication>
#include <QWidget>

#include <afxwin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "kytest/QtTest.h"
#include "kyui/spreadsheet/SpreadSheetGrid.h"

namespace {

// Writes a CSV file once per process, loads it into a single shared sheet and times three actions
// on it: load with repaint, sort with repaint, and copy. The file's path goes from CsvFile into a
// BenchModel, which the grid takes in Initialize. The sort and copy benchmarks load the sheet
// themselves if it has no model yet, so each can run alone or after the others. They share the
// grid's state, so a copy that follows the sorts works on the sheet as they left it.
CWinApp theApp(L"SpreadSheetBench");

constexpr int kRows = 100000;
constexpr int kColumns = 10;

class BenchModel : public KyUI::SpreadSheetModel {
public:
    explicit BenchModel(const std::wstring& path) : SpreadSheetModel(path, 0) {}
};

class BenchSheet : public KyUI::SpreadSheetGrid {
public:
    using CGridCtrl::SelectAllCells;
};

// Numbers in even columns, texts in odd ones.
const std::filesystem::path& CsvFile()
{
    // The lambda runs on the first call only; later calls just return the path. The stream is
    // closed as the lambda ends, so the file is complete before a caller can open it.
    static const std::filesystem::path path = [] {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "ky_spreadsheet_bench.csv";
        std::ofstream out(p, std::ios::binary);
        for (int c = 0; c < kColumns; c++) out << (c ? "," : "") << "Column " << c;
        out << "\r\n";
        // A fixed seed gives the same file on every run, which keeps results comparable.
        unsigned state = 12345;
        char buffer[64];
        for (int r = 0; r < kRows; r++) {
            for (int c = 0; c < kColumns; c++) {
                // Unsigned arithmetic wraps modulo 2^32, as this generator needs. Its low bits
                // repeat quickly, so the values below are taken from higher ones.
                state = state * 1103515245u + 12345u;
                // The remainder is taken before the division: 1000 gives "142.857", and the
                // largest, 999999, gives "142857.000". Column 0 alone has no leading comma; odd
                // columns are never first, so theirs is fixed.
                if (c % 2 == 0)
                    std::snprintf(buffer, sizeof buffer, "%s%.3f", c ? "," : "", (state >> 8) % 1000000 / 7.0);
                else
                    std::snprintf(buffer, sizeof buffer, ",text %u", (state >> 12) % 50000);
                out << buffer;
            }
            out << "\r\n";
        }
        return p;
    }();
    return path;
}

void RunQueue()
{
    QCoreApplication::processEvents();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

struct Window {
    CWnd parent;
    std::unique_ptr<BenchSheet> grid;
    Window()
    {
        KyTest::QtApp();
        // Applies to parallel regions started later from this thread, so it has to come before the
        // first load.
        omp_set_num_threads(8);
        parent.CreateEx(0, nullptr, L"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1600, 1000), nullptr, 0);
        grid = std::make_unique<BenchSheet>();
        grid->Create(CRect(0, 0, 1600, 1000), &parent, 1, WS_CHILD | WS_VISIBLE);
        RunQueue();
    }
    void LoadAndShow()
    {
        // A new model each time, so every iteration loads the file again instead of reusing an
        // earlier model.
        grid->Initialize(std::make_shared<BenchModel>(CsvFile().wstring()));
        grid->KyWidget()->repaint();
    }
};

Window& Sheet()
{
    static Window* w = new Window;
    return *w;
}

// Runs the step once per iteration and reports the median: index 1 of 3 samples, or index 3 of 6,
// the upper of the two middle ones. At least one iteration is required.
template <class Step>
void Timed(benchmark::State& state, Step step)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
}

void BM_SheetLoadAndShow(benchmark::State& state)
{
    // Has the file written now; otherwise the first timed load would include generating it.
    CsvFile();
    Window& w = Sheet();
    Timed(state, [&] { w.LoadAndShow(); });
    state.counters["rows"] = w.grid->RowCountGet();
}

void BM_SheetHeaderSort(benchmark::State& state)
{
    Window& w = Sheet();
    // Loads outside the timed part, and only if no earlier benchmark has done so.
    if (!w.grid->GetModel()) w.LoadAndShow();
    int column = 0;
    bool ascending = true;
    Timed(state, [&] {
        w.grid->SortByColumn(column, ascending);
        w.grid->KyWidget()->repaint();
        // Six iterations sort columns 0 to 5, each in the opposite direction to the one before:
        // numbers ascending, texts descending.
        column = (column + 1) % kColumns;
        ascending = !ascending;
    });
}

void BM_SheetCopyAll(benchmark::State& state)
{
    Window& w = Sheet();
    if (!w.grid->GetModel()) w.LoadAndShow();
    // Selecting happens before the clock starts, so the copy alone is measured.
    w.grid->SelectAllCells();
    Timed(state, [&] { w.grid->OnEditCopy(); });
    state.counters["cells"] = w.grid->GetSelectedCount();
}

BENCHMARK(BM_SheetLoadAndShow)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetHeaderSort)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetCopyAll)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
