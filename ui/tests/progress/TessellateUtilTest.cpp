#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <kyexchange/KyxRhinoIO.h>
#include <kymodel/KyaVisitors.h>
#include <kymodel/KymFace.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kytessellation/KyaTessellateObserver.h>
#include <kywin32/DebugOutput.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ProgressTestApp.h"
#include "kytest/TestData.h"
#include "kyui/ShowProgressDialog.h"
#include "kyui/TessellateUtil.h"

namespace {

using boost::intrusive_ptr;
using Ky::KymBody;
using Ky::KymMesh;
using Ky::KymModel;
using Meshes = std::vector<intrusive_ptr<KymMesh>>;
namespace TU = KyUI::TessellateUtil;

constexpr double kAngle = 3.14159265358979323846 / 12.0;
constexpr double kStep = 8.0;

struct Gearbox {
    intrusive_ptr<KymModel> model;
    double tolerance = 0.0;
};

Gearbox ReadGearbox(const std::filesystem::path& file)
{
    Gearbox g;
    g.model = KymModel::CreateModel();
    Ky::KyxRhinoIO reader(0.01, false, true, false, false);
    reader.Import(file.wstring().c_str(), g.model, nullptr, nullptr);
    ON_BoundingBox box;
    g.model->GetBoundingBox(box, false, false);
    const ON_3dVector d = box.Diagonal();
    g.tolerance = 0.0002 * std::max({d.x, d.y, d.z});
    return g;
}

std::vector<intrusive_ptr<KymBody>> Bodies(KymModel& model, bool visibleOnly)
{
    Ky::KyaBodyCollectVisitor::Result found;
    Ky::KyaBodyCollectVisitor visitor(visibleOnly, &found);
    model.Traverse(visitor);
    std::vector<intrusive_ptr<KymBody>> bodies;
    for (auto& entry : found) bodies.push_back(entry.first);
    return bodies;
}

size_t CachedBodies(KymModel& model)
{
    size_t n = 0;
    for (const auto& body : Bodies(model, false)) n += !body->GetProxyMeshes().empty();
    return n;
}

// Mesh shapes of bodies against tessellations (which belong to no body).
std::pair<size_t, size_t> ShapesAndTessellations(const Meshes& meshes)
{
    size_t shapes = 0;
    for (const auto& mesh : meshes) shapes += mesh->GetParentBody() != nullptr;
    return {shapes, meshes.size() - shapes};
}

class TessellateUtilTest : public KyUITest::ProgressTest {
protected:
    bool Collect(Gearbox& g, Meshes& meshes)
    {
        return TU::CollectVisibleMeshes(g.tolerance, g.tolerance, kAngle, kStep, g.model, meshes);
    }
};

#define KY_GEARBOX(g)                                               \
    KY_REQUIRE_TESTDATA(gearboxFile, "3dm/samples/gearbox-v4.3dm"); \
    Gearbox g = ReadGearbox(gearboxFile)

// The faces left out of a mesh are told, naming their body, on the debug output (and to a developer in the
// developer message box): the gearbox's gear end faces, whose trims cross in the file.
TEST_F(TessellateUtilTest, FacesLeftOutAreToldWithTheirBody)
{
    KY_GEARBOX(g);
    static std::vector<std::wstring> told;
    told.clear();
    const auto previous = kywin32::SetDebugSink([](std::wstring_view text) { told.emplace_back(text); });
    Meshes meshes;
    const bool collected = Collect(g, meshes);
    kywin32::SetDebugSink(previous);
    ASSERT_TRUE(collected);
    std::vector<std::wstring> expected;
    for (int face : {61, 62})
        expected.push_back(L"Body \"Pinion z12\": face " + std::to_wstring(face) +
                           L" is not meshed: its trimming loops cross.\n");
    for (int face : {151, 152})
        expected.push_back(L"Body \"ギア z30\": face " + std::to_wstring(face) +
                           L" is not meshed: its trimming loops cross.\n");
    std::sort(told.begin(), told.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(told, expected);
}

// With the dialog: a mesh per visible B-rep body and the oil plug's mesh shape, cached under (tolerance, step);
// the second call tessellates nothing and shows no dialog.
TEST_F(TessellateUtilTest, CollectsVisibleMeshesOnceCached)
{
    KY_GEARBOX(g);
    CreateMainWindow();
    int dialogPasses = 0;
    KyUITest::DialogWatcher watcher([&](KyUI::ShowProgressDialog* dialog) {
        if (dialog && KyUITest::FindProgressDialog()) {
            ++dialogPasses;
            CString text;
            dialog->GetDlgItem(KyUI::ShowProgressDialog::IDC_STATUS)->GetWindowText(text);
            EXPECT_EQ(text, CString(L"Now, generating a mesh..."));
        }
    });
    Meshes meshes;
    ASSERT_TRUE(Collect(g, meshes));
    EXPECT_EQ(ShapesAndTessellations(meshes), std::make_pair(size_t{1}, size_t{24}));
    EXPECT_EQ(CachedBodies(*g.model), 24u);
    for (const auto& body : Bodies(*g.model, true))
        for (const auto& [key, mesh] : body->GetProxyMeshes()) {
            EXPECT_EQ(key.m_dFirst, g.tolerance);
            EXPECT_EQ(key.m_dSecond, kStep);
        }
    EXPECT_EQ(KyUITest::FindProgressDialog(), nullptr);

    // Cached meshes come in collection order now (the mesh shape after the cached mesh of its body).
    auto sorted = [](Meshes m) {
        std::sort(m.begin(), m.end());
        return m;
    };
    dialogPasses = 0;
    Meshes again;
    ASSERT_TRUE(Collect(g, again));
    EXPECT_EQ(sorted(again), sorted(meshes));
    EXPECT_EQ(dialogPasses, 0);
    // A coarser tolerance with the same step reuses the cache; a larger step or a minimum above the cached
    // tolerance tessellates again.
    Meshes coarse;
    ASSERT_TRUE(TU::CollectVisibleMeshes(g.tolerance, g.tolerance * 2, kAngle, kStep, g.model, coarse));
    EXPECT_EQ(sorted(coarse), sorted(meshes));
    EXPECT_EQ(dialogPasses, 0);
    Meshes finer;
    ASSERT_TRUE(TU::CollectVisibleMeshes(g.tolerance * 2, g.tolerance * 2, kAngle, kStep, g.model, finer));
    EXPECT_GT(dialogPasses, 0);
    EXPECT_EQ(ShapesAndTessellations(finer), std::make_pair(size_t{1}, size_t{24}));
    for (const auto& mesh : finer)
        EXPECT_EQ(std::count(meshes.begin(), meshes.end(), mesh), mesh->GetParentBody() ? 1 : 0);
}

// The bar shows the progress but repaints at most 25 times a second, however fast the count moves: the
// gearbox's percentages would otherwise repaint it every few milliseconds.
class PaintClock : public QObject {
public:
    std::vector<std::chrono::steady_clock::time_point> paints;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) paints.push_back(std::chrono::steady_clock::now());
        return false;
    }
};

TEST_F(TessellateUtilTest, TheBarRepaintsAtMostTwentyFiveTimesASecond)
{
    KY_GEARBOX(g);
    CreateMainWindow();
    PaintClock clock;
    QWidget* bar = nullptr;
    int shownPos = 0;
    KyUITest::DialogWatcher watcher([&](KyUI::ShowProgressDialog* dialog) {
        if (!dialog) return;
        if (!bar && (bar = dialog->GetProgressCtrl()->KyWidget())) bar->installEventFilter(&clock);
        shownPos = std::max(shownPos, dialog->GetProgressCtrl()->GetPos());
    });
    Meshes meshes;
    ASSERT_TRUE(Collect(g, meshes));
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(shownPos, 0);
    ASSERT_FALSE(clock.paints.empty());
    int quick = 0;
    for (size_t i = 1; i < clock.paints.size(); ++i)
        quick += clock.paints[i] - clock.paints[i - 1] < std::chrono::milliseconds(30);
    // The dialog's first showing may paint twice.
    EXPECT_LE(quick, 2) << clock.paints.size() << " paints";
}

// Without a main window the work runs inline; hidden instances drop their bodies; a body placed by two visible
// instances counts twice, one placed by a hidden and a visible one once.
TEST_F(TessellateUtilTest, InlineVisibilityAndSharedBodies)
{
    KY_GEARBOX(g);
    ASSERT_EQ(AfxGetMainWnd(), nullptr);
    auto assembly = g.model->GetRootInstance()->GetChildAssembly();
    const auto instances = assembly->GetChildInstances();
    intrusive_ptr<Ky::KymInstance> housing;
    for (const auto& instance : instances)
        if (!housing && instance->GetChildBody() && instance->GetName().rfind(L"Housing", 0) == 0) housing = instance;
    ASSERT_TRUE(housing);
    housing->SetVisible(false);
    Meshes meshes;
    ASSERT_TRUE(Collect(g, meshes));
    EXPECT_EQ(ShapesAndTessellations(meshes), std::make_pair(size_t{1}, size_t{23}));
    EXPECT_TRUE(housing->GetChildBody()->GetProxyMeshes().empty());

    // The hidden housing's body placed again, visibly, twice.
    for (int i = 0; i < 2; ++i) {
        auto again = g.model->Create<Ky::KymInstance>();
        again->SetChildBody(housing->GetChildBody());
        assembly->AddChildInstance(again, false);
    }
    meshes.clear();
    ASSERT_TRUE(Collect(g, meshes));
    EXPECT_EQ(ShapesAndTessellations(meshes), std::make_pair(size_t{1}, size_t{25}));
    const auto housingMesh = housing->GetChildBody()->GetProxyMeshes().begin()->second;
    EXPECT_EQ(std::count(meshes.begin(), meshes.end(), housingMesh), 2);
}

// A pushed stop ends the collection with the abort once the dialog is gone; the meshes made so far stay cached.
TEST_F(TessellateUtilTest, StopThrowsTheAbortAndKeepsEarlierMeshes)
{
    KY_GEARBOX(g);
    CreateMainWindow();
    bool clicked = false;
    KyUITest::DialogWatcher watcher([&](KyUI::ShowProgressDialog* dialog) {
        if (!dialog || clicked || dialog->GetProgressCtrl()->GetPos() < 1) return;
        static_cast<CButton*>(dialog->GetDlgItem(KyUI::ShowProgressDialog::IDC_STOP))->Click();
        clicked = true;
    });
    Meshes meshes;
    EXPECT_THROW(Collect(g, meshes), Ky::KymTessellationAbortException);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(KyUITest::FindProgressDialog(), nullptr);
    const size_t cached = CachedBodies(*g.model);
    EXPECT_GE(cached, 1u);
    // Before the stop only the mesh shape was appended.
    EXPECT_EQ(ShapesAndTessellations(meshes), std::make_pair(size_t{1}, size_t{0}));
    std::map<KymBody*, intrusive_ptr<KymMesh>> before;
    for (const auto& body : Bodies(*g.model, true))
        if (!body->GetProxyMeshes().empty()) before[body.get()] = body->GetProxyMeshes().begin()->second;

    // The next call (inline, without the main window) makes only what is missing.
    m_pMain->DestroyWindow();
    m_pMain = nullptr;
    AfxGetApp()->m_pMainWnd = nullptr;
    meshes.clear();
    ASSERT_TRUE(Collect(g, meshes));
    EXPECT_EQ(ShapesAndTessellations(meshes), std::make_pair(size_t{1}, size_t{24}));
    for (const auto& [body, mesh] : before) EXPECT_EQ(body->GetProxyMeshes().begin()->second, mesh);
}

// An exception of a body's tessellation on the worker reaches the caller after the dialog is gone.
class ThrowingListener : public Ky::KymModelEventListener {
public:
    void OnCreateModelObject(Ky::KymModelObject* object) override
    {
        if (Ky::IsKindOfModelClass(*object, RUNTIME_CLASS(KymMesh))) throw std::runtime_error("no room for the mesh");
    }
};

TEST_F(TessellateUtilTest, BodyExceptionReachesTheCaller)
{
    KY_GEARBOX(g);
    CreateMainWindow();
    auto listener = std::make_shared<ThrowingListener>();
    g.model->AddEventListener(listener);
    Meshes meshes;
    EXPECT_THROW(Collect(g, meshes), std::runtime_error);
    EXPECT_EQ(KyUITest::FindProgressDialog(), nullptr);
    g.model->RemoveEventListener(listener.get());
}

TEST_F(TessellateUtilTest, EraseUnusedProxyMeshes)
{
    auto model = KymModel::CreateModel();
    auto body = model->Create<KymBody>();
    auto instance = model->Create<Ky::KymInstance>();
    instance->SetChildBody(body);
    instance->SetVisible(false);
    model->GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    const Ky::ProxyMeshMapKey a(0.1, 8.0), b(0.2, 8.0), c(0.3, 4.0);
    std::map<double, intrusive_ptr<KymMesh>> byFirst;
    for (const auto& key : {a, b, c}) {
        byFirst[key.m_dFirst] = model->Create<KymMesh>();
        body->AddProxyMesh(key, byFirst[key.m_dFirst]);
    }
    // (0.25, 8) finds the mesh of (0.2, 8), which is not its own key: not kept.
    TU::EraseUnusedProxyMeshes(body, {b, Ky::ProxyMeshMapKey(0.25, 8.0), c});
    ASSERT_EQ(body->GetProxyMeshes().size(), 2u);
    EXPECT_EQ(body->GetProxyMeshes().begin()->second, byFirst[0.2]);
    // The model form reaches the hidden body too; an empty set removes everything.
    TU::EraseUnusedProxyMeshes(model, {});
    EXPECT_TRUE(body->GetProxyMeshes().empty());
}

// Holds the work at the first object it makes until the GUI thread has seen the dialog, so that a fast machine
// cannot finish before the dialog's first look.
class WaitForDialog : public Ky::KymModelEventListener {
public:
    explicit WaitForDialog(const std::atomic<bool>& seen) : m_seen(seen) {}
    void OnCreateModelObject(Ky::KymModelObject*) override
    {
        if (m_waited.exchange(true)) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!m_seen && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool Waited() const { return m_waited; }

private:
    const std::atomic<bool>& m_seen;
    std::atomic<bool> m_waited{false};
};

// UV curves: nothing to do without faces (no dialog); every loop of the gearbox rebuilt with the dialog.
TEST_F(TessellateUtilTest, CreateUVCurve)
{
    CreateMainWindow();
    std::atomic<bool> dialogSeen{false};
    bool uv = true;
    KyUITest::DialogWatcher watcher([&](KyUI::ShowProgressDialog* dialog) {
        if (!dialog || !uv || dialogSeen) return;
        CString text;
        dialog->GetDlgItem(KyUI::ShowProgressDialog::IDC_STATUS)->GetWindowText(text);
        EXPECT_EQ(text, CString(L"Now, generating UV curves..."));
        dialogSeen = true;
    });
    EXPECT_TRUE(TU::CreateUVCurve(KymModel::CreateModel(), 0.01, 0.001, false, false));
    EXPECT_FALSE(dialogSeen);

    KY_GEARBOX(g);
    auto listener = std::make_shared<WaitForDialog>(dialogSeen);
    g.model->AddEventListener(listener);
    // Forced, so that every loop gets a new curve.
    EXPECT_TRUE(TU::CreateUVCurve(g.model, 0.01, 0.001, false, true));
    g.model->RemoveEventListener(listener.get());
    ASSERT_TRUE(listener->Waited()) << "the gearbox's loops made no UV curve";
    EXPECT_TRUE(dialogSeen);
    // The curves still tessellate: every B-rep body gets its mesh.
    uv = false;
    Meshes meshes;
    ASSERT_TRUE(Collect(g, meshes));
    EXPECT_EQ(ShapesAndTessellations(meshes).second, 24u);
}

}  // namespace
