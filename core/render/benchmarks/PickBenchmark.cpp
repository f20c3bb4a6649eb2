// Picks in a 1024 x 768 3D view of the one-million-triangle torus (imported from big-mesh-v4.3dm) under an X
// server (run outside the test run, with DISPLAY set and QT_QPA_PLATFORM=xcb), each through PickElements and,
// beside it, as the bare pass of the same operation: BeginPick, one announcement, the mesh's cached buffer
// drawn once (or one GL name per triangle), EndPick and Retrieve. CPU time is the whole process's (llvmpipe
// renders in threads of its own).
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <afxwin.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kyexchange/KyxRhinoIO.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kyrender/DrawNamedMesh.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvPickOperation.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvSelectionInfo.h"
#include "kyrender/KyvSelectionPortion.h"
#include "kyrender/KyvVboManager.h"
#include "kyrender/KyvView.h"
#include "kyrender/WindowsHelpers.h"
#include "kytest/QtTest.h"
#include "kywin32/StringTable.h"

#include "RenderBenchSupport.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
// One id ties together the string table entry, the menu and the document template; LoadFrame looks
// its resources up by it.
constexpr UINT IDR_BENCH = 131;
const kywin32::StringResource kStrings[] = {{IDR_BENCH, L"PickBench", L"PickBench"}};
KY_REGISTER_STRING_TABLE(kStrings);

class BenchApp : public CWinApp {
public:
    BenchApp() : CWinApp(L"PickBench") {}
};
// MFC expects a single application object, created as a global before any window is made.
BenchApp theApp;

// The view is created through its runtime class, without arguments, so it reaches the model
// through this global. It has to be set before the document is opened.
boost::intrusive_ptr<Ky::KymModel> g_model;
boost::intrusive_ptr<Ky::KymMesh> g_mesh;

class BenchDoc : public CDocument {
    DECLARE_DYNCREATE(BenchDoc)
};
IMPLEMENT_DYNCREATE(BenchDoc, CDocument)
class BenchChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(BenchChild)
};
IMPLEMENT_DYNCREATE(BenchChild, CMDIChildWnd)

class BenchView : public Ky::KyvView {
    DECLARE_DYNCREATE(BenchView)
public:
    boost::intrusive_ptr<Ky::KymModel> OnGetModel() const override { return g_model; }
};
IMPLEMENT_DYNCREATE(BenchView, Ky::KyvView)

using KyBench::BigMesh;
using KyBench::ProcessCpuSeconds;

void Pump(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        // A round gives Qt up to 5 ms for its events and then empties the message queue, since
        // handling one kind may produce the other.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

// The first mesh found under the root.
boost::intrusive_ptr<Ky::KymMesh> FindMesh(const boost::intrusive_ptr<Ky::KymInstance>& instance)
{
    // Searches depth first and returns the first mesh in child order. An instance with a body is
    // judged by its shapes alone; the assembly branch is taken just for instances without one.
    if (auto body = instance->GetChildBody()) {
        for (const auto& shape : body->GetShapes())
            if (auto mesh = boost::dynamic_pointer_cast<Ky::KymMesh>(shape)) return mesh;
    } else if (auto assembly = instance->GetChildAssembly()) {
        for (const auto& child : assembly->GetChildInstances())
            if (auto mesh = FindMesh(child)) return mesh;
    }
    return nullptr;
}

struct Scene {
    CMDIFrameWnd* frame = nullptr;
    BenchView* view = nullptr;
    std::string error;
    // A point over the torus (its middle is the hole), found by picking along the middle row.
    CPoint over{kWidth / 2, kHeight / 2};

    Scene()
    {
        // Checked before Qt starts, because its xcb platform ends the process when it cannot reach
        // a display. This way the benchmarks are skipped with a message.
        if (!std::getenv("DISPLAY")) {
            error = "no X server (DISPLAY)";
            return;
        }
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Qt reads the platform variable when its application object is built, so the variable has
        // to be set before this call.
        KyTest::QtApp();
        if (!std::filesystem::exists(BigMesh())) {
            error = BigMesh() + " is absent";
            return;
        }
        g_model = Ky::KymModel::CreateModel();
        try {
            Ky::KyxRhinoIO reader(0.01, false, false, false, false);
            const std::filesystem::path path(BigMesh());
            reader.Import(path.wstring().c_str(), g_model, nullptr, nullptr);
        } catch (const std::exception& e) {
            error = std::string("import failed: ") + e.what();
            return;
        }
        g_mesh = FindMesh(g_model->GetRootInstance());
        if (!g_mesh) {
            error = "no mesh";
            return;
        }
        // The menu is registered under the template's id before LoadFrame, which loads the menu by
        // that id.
        KyRegisterMenuResource(nullptr, IDR_BENCH, {{MF_POPUP, 0, L"&File", {{MF_STRING, ID_FILE_NEW, L"&New"}}}});
        auto* docTemplate = new CMultiDocTemplate(IDR_BENCH, RUNTIME_CLASS(BenchDoc), RUNTIME_CLASS(BenchChild),
                                                  RUNTIME_CLASS(BenchView));
        // The application takes over the template and deletes it, so it is created with a plain
        // new and not released here.
        theApp.AddDocTemplate(docTemplate);
        frame = new CMDIFrameWnd;
        frame->LoadFrame(IDR_BENCH);
        theApp.m_pMainWnd = frame;
        frame->MoveWindow(0, 0, kWidth + 100, kHeight + 150);
        frame->ShowWindow(SW_SHOW);
        // A null path opens a new, untitled document, which also creates the child frame and the
        // view. Both pointers are checked before use, as either step may fail.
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
        // Grows the child frame by what the view's client area lacks. With an outer width of 500
        // and a client width of 480 the new width is 500 + 1024 - 480 = 1044, which keeps the 20
        // pixels of border.
        child->SetWindowPos(nullptr, 0, 0, outer.Width() + kWidth - client.Width(),
                            outer.Height() + kHeight - client.Height(), SWP_NOMOVE | SWP_NOZORDER);
        // Lets the windows settle at their new size before the view direction is chosen and the
        // first picks are made.
        Pump(20);
        view->SetAnimateTime(0);
        view->ChangeViewDirection(Ky::VIEW_ISO);
        // RDW_UPDATENOW paints before the call returns, so the view has been drawn once by the
        // time the search below picks in it.
        view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Ky::KycPickFilter filter;
        std::vector<Ky::KyvSelectionInfo> out;
        // Walks the left half of the middle row in steps of 8 pixels, at most 64 picks of one
        // pixel each, from the outside inwards, so the first hit lies near the outer rim.
        for (int x = 0; x < kWidth / 2; x += 8) {
            view->PickElements(CRect(x, kHeight / 2, x + 1, kHeight / 2 + 1), &filter, out, true, false);
            if (out.empty()) continue;
            // Moves 40 pixels inwards from the rim. The largest square, 41 pixels, reaches 20 to
            // either side, so for a hit at x = 200 it covers 220 to 260 and stays clear of the
            // edge.
            over = CPoint(x + 40, kHeight / 2);
            return;
        }
        error = "the torus is not under the middle row";
    }
};

Scene& TheScene()
{
    // Importing the file and opening the window happen once, on the first call, which Run makes
    // before it starts to measure.
    static Scene scene;
    return scene;
}

CRect Around(const CPoint& p, int size)
{
    // The right and bottom edges of a CRect are exclusive, hence the + 1: size 5 around x = 100
    // gives 98 to 103, five pixels. An even size comes out one larger, 4 giving 98 to 103 as well.
    return size <= 0 ? CRect(0, 0, kWidth, kHeight)
                     : CRect(p.x - size / 2, p.y - size / 2, p.x + size / 2 + 1, p.y + size / 2 + 1);
}

// How one benchmark picks: through the view, or by the bare pass of the same operation.
struct Way {
    bool onlyFront;
    bool glSelect;
    // Picks single triangles if true, the mesh as a whole if not. It sets the filter and, in the
    // bare pass, the number of elements announced.
    bool perTriangle;
    int size;  // pick square in pixels; 0 the whole view
};

// Measures one way of picking, through the view or by the bare pass. Both share the filter, the
// rectangle and the result vector, so their times and their hit counts can be compared directly.
void Run(benchmark::State& state, const Way& way, bool bare)
{
    Scene& scene = TheScene();
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    Ky::KycPickFilter filter;
    filter.m_bMeshFace = way.perTriangle;
    const CRect rect = Around(scene.over, way.size);
    std::vector<Ky::KyvSelectionInfo> out;
    // Warm: the operation exists, its shaders and the mesh's buffers are made.
    scene.view->PickElements(rect, &filter, out, way.onlyFront, way.glSelect);
    const auto op = scene.view->GetPickOperation(way.onlyFront, way.glSelect);
    Ky::KyvModelDrawer* drawer = scene.view->GetModelDrawer();
    const auto* primitive = g_mesh->GetPrimitive().get();
    const unsigned n = static_cast<unsigned>(primitive->GetVertexIndexArray()->size());
    auto barePass = [&] {
        out.clear();
        // If the operation does not begin, the pass stops with an empty result and without calling
        // EndPick.
        if (!op->BeginPick(scene.view, rect, &filter)) return;
        Ky::KyvRenderingContext* rc = scene.view->GetWindowRenderingContext();
        // Looked up again in each pass. If there is no cache of this type the pointer is null and
        // nothing is drawn.
        auto* cache = dynamic_cast<Ky::KyvModelDrawer::MeshDisplayCache*>(drawer->FindLinkedDisplayCache(g_mesh.get()));
        // Announces the mesh with its triangle count, or with 0 when it is picked as a whole. The
        // drawing is skipped if the operation declines the shape.
        if (op->PickShape(g_mesh, Ky::KyvPickOperation::PrimitiveTriangle, way.perTriangle ? n : 0u, drawer, 0)) {
            // GL selection can tell triangles apart only if each has a name of its own, which a
            // single draw of the cached buffer cannot give. The other ways draw the cached chunks.
            if (way.glSelect && way.perTriangle)
                Ky::DrawNamedMeshTriangles(rc, primitive);
            else if (cache)
                for (auto& holder : cache->chunkHolders)
                    Ky::VboUtils::Draw(rc->GetVboMan(), GL_TRIANGLES, holder, Ky::VboUtils::Range());
        }
        // EndPick closes the pass even when the shape was declined; results are fetched only if it
        // reports success.
        if (op->EndPick()) op->Retrieve(out);
    };
    // Read after the warming pick, so the average does not include making the buffers and shaders.
    const double cpu = ProcessCpuSeconds();
    long picks = 0;
    std::size_t hits = 0, ids = 0;
    for (auto _ : state) {
        if (bare)
            barePass();
        else
            scene.view->PickElements(rect, &filter, out, way.onlyFront, way.glSelect);
        ++picks;
        // Overwritten in each iteration. The rectangle does not change, so the figures of the last
        // pick stand for all of them.
        hits = out.size();
        ids = 0;
        // Infos whose portion is of another type, or missing, add no ids but still count as hits.
        for (const auto& info : out)
            if (auto portion = std::dynamic_pointer_cast<Ky::KyvSelectionPortionUIntImpl>(info.GetPortion()))
                ids += portion->GetIds().size();
    }
    state.counters["cpu_ms_per_pick"] = (ProcessCpuSeconds() - cpu) * 1000.0 / static_cast<double>(picks);
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["ids"] = static_cast<double>(ids);
}

// Defines and registers two benchmarks per use: for ColorPoint5x5Triangles these are
// BM_ColorPoint5x5Triangles and BM_ColorPoint5x5Triangles_Bare, with the same settings.
#define KY_PICK_BENCH(name, onlyFront, glSelect, perTriangle, size)     \
    void BM_##name(benchmark::State& state)                             \
    {                                                                   \
        Run(state, Way{onlyFront, glSelect, perTriangle, size}, false); \
    }                                                                   \
    BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    void BM_##name##_Bare(benchmark::State& state)                      \
    {                                                                   \
        Run(state, Way{onlyFront, glSelect, perTriangle, size}, true);  \
    }                                                                   \
    BENCHMARK(BM_##name##_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();

// The arguments after the name are onlyFront, glSelect, perTriangle and the square's size. This
// one picks the front triangles in a 5 x 5 square without GL selection.
KY_PICK_BENCH(ColorPoint5x5Triangles, true, false, true, 5)
KY_PICK_BENCH(GLSelectFrontPoint, true, true, false, 5)
KY_PICK_BENCH(StorageTriangles41x41, false, false, true, 41)
KY_PICK_BENCH(StorageTrianglesWholeView, false, false, true, 0)
KY_PICK_BENCH(GLSelectWholeElements41x41, false, true, false, 41)
KY_PICK_BENCH(GLSelectTriangles41x41, false, true, true, 41)

}  // namespace
