// The visible-mesh collection of the gearbox with its progress dialog, worker thread and 1 ms polling, beside the
// same Tessellate calls made directly on this thread, and the overhead's parts: the worker thread, the dialog's
// life and one polling pass. Each iteration reads the model afresh (not timed). Real time and the process's CPU
// time; the aim is an overhead within 5 %.
#include <benchmark/benchmark.h>

#include <afxwin.h>

#include <QApplication>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <thread>

#include "kyexchange/KyxRhinoIO.h"
#include "kymodel/KyaVisitors.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kytest/QtTest.h"
#include "kyui/ShowProgressDialog.h"
#include "kyui/TessellateUtil.h"

namespace {

class CBenchApp : public CWinApp {
public:
    CBenchApp() : CWinApp(L"KyUICollectBench") {}
};
CBenchApp theApp;

constexpr double kAngle = 3.14159265358979323846 / 12.0;
constexpr double kStep = 8.0;

boost::intrusive_ptr<Ky::KymModel> ReadGearbox(double& tolerance)
{
    auto model = Ky::KymModel::CreateModel();
    Ky::KyxRhinoIO reader(0.01, false, true, false, false);
    reader.Import(std::filesystem::path(KY_GEARBOX).wstring().c_str(), model, nullptr, nullptr);
    ON_BoundingBox box;
    model->GetBoundingBox(box, false, false);
    const ON_3dVector d = box.Diagonal();
    tolerance = 0.0002 * std::max({d.x, d.y, d.z});
    return model;
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

CFrameWnd* MainWindow()
{
    static CFrameWnd* frame = [] {
        KyTest::QtApp();
        auto* f = new CFrameWnd;
        f->Create(nullptr, L"Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300));
        f->ShowWindow(SW_SHOW);
        theApp.m_pMainWnd = f;
        return f;
    }();
    return frame;
}

// The widgets of destroyed windows go with the next turn of the program's event loop; there is none here, so
// they are deleted at once (and do not pile up from one iteration to the next).
void DeleteGoneWidgets()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_CollectVisibleMeshes(benchmark::State& state)
{
    MainWindow();
    double uiThreadMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double tolerance = 0;
        auto model = ReadGearbox(tolerance);
        std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshes;
        state.ResumeTiming();
        const double before = ThreadCpuMs();
        KyUI::TessellateUtil::CollectVisibleMeshes(tolerance, tolerance, kAngle, kStep, model, meshes);
        DeleteGoneWidgets();
        uiThreadMs += ThreadCpuMs() - before;
        state.PauseTiming();
        if (meshes.size() != 25) state.SkipWithError("not 25 meshes");
        // Freed untimed, as the direct run frees its meshes with the model.
        meshes.clear();
        model.reset();
        state.ResumeTiming();
    }
    // The dialog's thread: the part of the overhead spent polling, pumping and painting.
    state.counters["ui_thread_cpu_ms"] = benchmark::Counter(uiThreadMs / double(state.iterations()));
}

// The same Tessellate calls without a dialog, on this thread or (`OnWorker`) on a thread of their own, so that the
// cost of the worker thread shows apart from the polling.
template <bool OnWorker>
void BM_Tessellate(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        double tolerance = 0;
        auto model = ReadGearbox(tolerance);
        Ky::KyaBodyCollectVisitor::Result bodies;
        Ky::KyaBodyCollectVisitor visitor(true, &bodies);
        model->Traverse(visitor);
        state.ResumeTiming();
        size_t made = 0;
        auto tessellate = [&] {
            for (const auto& entry : bodies)
                if (auto mesh = entry.first->Tessellate(tolerance, kAngle, kStep, nullptr)) {
                    entry.first->AddProxyMesh(Ky::ProxyMeshMapKey(tolerance, kStep), mesh);
                    ++made;
                }
        };
        if constexpr (OnWorker)
            std::thread(tessellate).join();
        else
            tessellate();
        state.PauseTiming();
        if (made != 24) state.SkipWithError("not 24 tessellations");
        model.reset();
        state.ResumeTiming();
    }
}
void BM_DirectTessellate(benchmark::State& state)
{
    BM_Tessellate<false>(state);
}
void BM_WorkerTessellate(benchmark::State& state)
{
    BM_Tessellate<true>(state);
}

// The dialog's life in one collection: made, given its text, shown until its first paint, destroyed.
void BM_ProgressDialogLife(benchmark::State& state)
{
    CWnd* main = MainWindow();
    double ms = 0;
    for (auto _ : state) {
        const double before = ThreadCpuMs();
        auto dialog = std::make_unique<KyUI::ShowProgressDialog>(main, true, false, false);
        dialog->Create();
        dialog->SetStatusText(L"Now, generating a mesh...");
        for (int i = 0; i < 3; ++i) KyUI::PumpProgressDialog(*dialog);
        dialog->DestroyWindow();
        dialog.reset();
        DeleteGoneWidgets();
        ms += ThreadCpuMs() - before;
    }
    state.counters["ui_thread_cpu_ms"] = benchmark::Counter(ms / double(state.iterations()));
}

// One pass of the polling loop with its 1-ms sleep, the bar's value unchanged: what a millisecond of waiting
// costs the dialog's thread.
void BM_ProgressPollPass(benchmark::State& state)
{
    CWnd* main = MainWindow();
    auto dialog = std::make_unique<KyUI::ShowProgressDialog>(main, true, false, false);
    dialog->Create();
    for (int i = 0; i < 10; ++i) KyUI::PumpProgressDialog(*dialog);
    double ms = 0;
    for (auto _ : state) {
        const double before = ThreadCpuMs();
        benchmark::DoNotOptimize(dialog->IsStopButtonPushed());
        dialog->SetProgressParam(50, 100);
        KyUI::PumpProgressDialog(*dialog);
        ::Sleep(1);
        ms += ThreadCpuMs() - before;
    }
    dialog->DestroyWindow();
    state.counters["ui_thread_cpu_us"] = benchmark::Counter(1e3 * ms / double(state.iterations()));
}

}  // namespace

BENCHMARK(BM_ProgressDialogLife)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_ProgressPollPass)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_DirectTessellate)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(10);
BENCHMARK(BM_WorkerTessellate)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(10);
BENCHMARK(BM_CollectVisibleMeshes)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(10);
