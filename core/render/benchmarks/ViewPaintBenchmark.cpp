// Paints of a 1024 x 768 3D view of the one-million-triangle torus in an MDI frame under an X server (run outside
// the test run, with DISPLAY set and QT_QPA_PLATFORM=xcb): (a) a paint served by the view's frame-buffer cache,
// (b) a paint whose changed background makes the model drawer draw the model again. Each paint is a synchronous
// WM_PAINT ending with the buffer swap. CPU time is the whole process's (llvmpipe renders in threads
// of its own).
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <afxwin.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvView.h"
#include "kytest/QtTest.h"
#include "kywin32/StringTable.h"
#include "opennurbs.h"

#include "RenderBenchSupport.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr UINT IDR_BENCH = 130;
const kywin32::StringResource kStrings[] = {{IDR_BENCH, L"Bench", L"Bench"}};
KY_REGISTER_STRING_TABLE(kStrings);

class BenchApp : public CWinApp {
public:
    BenchApp() : CWinApp(L"ViewBench") {}
};
BenchApp theApp;

// Scene fills this before it opens the document, so a view created by the template already finds
// the model through OnGetModel.
boost::intrusive_ptr<Ky::KymModel> g_model;

// This class, BenchChild and BenchView are never constructed by name: the document template
// creates them from their runtime classes, which needs the DYNCREATE macros and a default
// constructor.
class BenchDoc : public CDocument {
    DECLARE_DYNCREATE(BenchDoc)
};
IMPLEMENT_DYNCREATE(BenchDoc, CDocument)
class BenchChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(BenchChild)
};
IMPLEMENT_DYNCREATE(BenchChild, CMDIChildWnd)

class CountingDrawer : public Ky::KyvModelDrawer {
public:
    // Rises by one per Draw call, pick calls included, before the call is forwarded to the base
    // drawer. Run only compares differences, so it is never reset.
    long draws = 0;
    void Draw(boost::intrusive_ptr<Ky::KymModel> model, Ky::KyvRenderingContext* rc,
              Ky::KyvPickOperation* pick) override
    {
        ++draws;
        KyvModelDrawer::Draw(model, rc, pick);
    }
};

class BenchView : public Ky::KyvView {
    DECLARE_DYNCREATE(BenchView)
public:
    boost::intrusive_ptr<Ky::KymModel> OnGetModel() const override { return g_model; }
    Ky::KyvModelDrawer* OnCreateModelDrawer() override { return new CountingDrawer; }
    // The cast is unchecked and holds only while OnCreateModelDrawer returns a CountingDrawer.
    long Draws() const { return static_cast<CountingDrawer*>(GetModelDrawer())->draws; }
};
IMPLEMENT_DYNCREATE(BenchView, Ky::KyvView)

using KyBench::BigMesh;
using KyBench::ProcessCpuSeconds;

// Each round gives Qt about 5 ms for its pending events, then empties the thread's Win32 message
// queue without blocking.
void Pump(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

// The window and model that both benchmarks share. A non-empty error means set-up failed, and
// frame and view may then still be null, so callers test error first.
struct Scene {
    CMDIFrameWnd* frame = nullptr;
    BenchView* view = nullptr;
    std::string error;

    Scene()
    {
        if (!std::getenv("DISPLAY")) {
            error = "no X server (DISPLAY)";
            return;
        }
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Qt reads the platform name when its application object is created, so the variable has
        // to be set before this call.
        KyTest::QtApp();
        ONX_Model file;
        if (!std::filesystem::exists(BigMesh()) || !file.Read(BigMesh().c_str())) {
            error = BigMesh() + " is absent or unreadable";
            return;
        }
        const ON_Mesh* mesh = nullptr;
        // Takes the first mesh in the table and ignores later ones. The pointer belongs to the
        // local file object, hence the copies of vertices, faces and normals below.
        for (int i = 0; i < file.m_object_table.Count() && !mesh; ++i)
            mesh = ON_Mesh::Cast(file.m_object_table[i].m_object);
        if (!mesh) {
            error = "no mesh";
            return;
        }
        boost::intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
        auto vertices = std::make_shared<std::vector<ON_3dPoint>>();
        for (int i = 0; i < mesh->VertexCount(); ++i) vertices->push_back(ON_3dPoint(mesh->m_V[i]));
        auto triangles = std::make_shared<std::vector<Ky::KyaMeshPrimitive::TriangleIndex>>();
        for (int i = 0; i < mesh->FaceCount(); ++i) {
            const ON_MeshFace& f = mesh->m_F[i];
            const auto a = std::size_t(f.vi[0]), b = std::size_t(f.vi[1]), c = std::size_t(f.vi[2]);
            triangles->push_back({{a, b, c}});
            // A quad is split along its 0-2 diagonal: corners 4, 5, 6, 7 give triangles 4, 5, 6
            // and 4, 6, 7, which keep the same winding.
            if (f.IsQuad()) triangles->push_back({{a, c, std::size_t(f.vi[3])}});
        }
        primitive->SetVertexArray(vertices);
        primitive->SetVertexIndexArray(triangles);
        if (mesh->HasVertexNormals()) {
            auto normals = std::make_shared<std::vector<ON_3dVector>>();
            for (int i = 0; i < mesh->VertexCount(); ++i) normals->push_back(ON_3dVector(mesh->m_N[i]));
            primitive->SetNormalArray(normals);
            // There is one normal per vertex, so the triangle indices serve for normals too; they
            // are passed as a separate copy.
            primitive->SetNormalIndexArray(std::make_shared<Ky::KyaMeshPrimitive::IndexArray>(*triangles));
        }
        g_model = Ky::KymModel::CreateModel();
        auto body = g_model->Create<Ky::KymBody>();
        auto shape = g_model->Create<Ky::KymMesh>();
        shape->SetPrimitive(primitive);
        body->AddShape(shape);
        auto instance = g_model->Create<Ky::KymInstance>();
        instance->SetChildBody(body);
        g_model->GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);

        // The menu, the string table entry and the document template share IDR_BENCH. The menu is
        // registered before LoadFrame asks for it.
        KyRegisterMenuResource(nullptr, IDR_BENCH, {{MF_POPUP, 0, L"&File", {{MF_STRING, ID_FILE_NEW, L"&New"}}}});
        auto* docTemplate = new CMultiDocTemplate(IDR_BENCH, RUNTIME_CLASS(BenchDoc), RUNTIME_CLASS(BenchChild),
                                                  RUNTIME_CLASS(BenchView));
        theApp.AddDocTemplate(docTemplate);
        frame = new CMDIFrameWnd;
        frame->LoadFrame(IDR_BENCH);
        // MFC parents new MDI children to the main window, so this is set before OpenDocumentFile.
        theApp.m_pMainWnd = frame;
        frame->MoveWindow(0, 0, kWidth + 100, kHeight + 150);
        frame->ShowWindow(SW_SHOW);
        CDocument* doc = docTemplate->OpenDocumentFile(nullptr);
        POSITION pos = doc ? doc->GetFirstViewPosition() : nullptr;
        view = pos ? dynamic_cast<BenchView*>(doc->GetNextView(pos)) : nullptr;
        if (!view) {
            error = "no view";
            return;
        }
        CFrameWnd* child = view->GetParentFrame();
        CRect outer, client;
        child->GetWindowRect(&outer);
        view->GetClientRect(&client);
        // Grows the child by what its client area lacks. With an outer width of 620 and a client
        // width of 600, the new width is 620 + 1024 - 600 = 1044, leaving 1024 for the view.
        child->SetWindowPos(nullptr, 0, 0, outer.Width() + kWidth - client.Width(),
                            outer.Height() + kHeight - client.Height(), SWP_NOMOVE | SWP_NOZORDER);
        Pump(20);
        // Set ahead of the direction change, so that the change runs with an animation time of
        // zero.
        view->SetAnimateTime(0);
        view->ChangeViewDirection(Ky::VIEW_ISO);
        if (!Ky::KyvView::IsFBOUsed()) error = "frame buffers are not used (GL below 3.0)";
        // Paints once outside the measurement, so that the cached benchmark does not count the
        // first model draw.
        Paint();
    }

    void Paint() { view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
};

Scene& TheScene()
{
    // Built on the first call, not at program start. A failed set-up is kept as well, so every
    // later run is skipped with the same message.
    static Scene scene;
    return scene;
}

template <class Step>
void Run(benchmark::State& state, Step step, bool expectDraw)
{
    Scene& scene = TheScene();
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    // Baselines are taken after the scene exists, which leaves set-up draws and CPU time out of
    // the results.
    const long drawsBefore = scene.view->Draws();
    const double cpu = ProcessCpuSeconds();
    long paints = 0;
    for (auto _ : state) {
        step(scene, paints);
        scene.Paint();
        ++paints;
    }
    const long draws = scene.view->Draws() - drawsBefore;
    state.counters["cpu_ms_per_paint"] = (ProcessCpuSeconds() - cpu) * 1000.0 / static_cast<double>(paints);
    state.counters["model_draws_per_paint"] = static_cast<double>(draws) / static_cast<double>(paints);
    state.counters["paints"] = static_cast<double>(paints);
    // Only totals are compared. For 100 paints, a drawing run needs at least 100 draws, while a
    // cached run fails on a single one.
    if (expectDraw ? draws < paints : draws != 0) state.SkipWithError("the cache did not behave as expected");
}

void BM_PaintFromCache(benchmark::State& state)
{
    Run(
        state, [](Scene&, long) {}, false);
}
BENCHMARK(BM_PaintFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintDrawingTheModel(benchmark::State& state)
{
    Run(
        state,
        [](Scene& scene, long) {
            // Counted across the benchmark's runs, so that every paint changes the colour.
            static long changes = 0;
            auto bg = scene.view->GetBGColor();
            // Odd counts give 0.8 and even ones 0.9. If a run ends on count 3, the next starts
            // with 4 and so still changes the colour.
            bg[0].x = (++changes % 2) ? 0.8f : 0.9f;
            scene.view->SetBGColor(bg);
        },
        true);
}
BENCHMARK(BM_PaintDrawingTheModel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
