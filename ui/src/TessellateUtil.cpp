/*
 * Fills the bodies' caches of proxy meshes and rebuilds the UV curves of face loops. Visitors
 * gather the bodies or faces of a model, cached meshes that fit are reused, and the rest goes to
 * RunWithProgress, which runs the work on a worker thread while the UI thread polls. The two
 * threads share the finished and stop flags and the progress count. A stop surfaces as
 * KymTessellationAbortException from the mesh functions and as false from CreateUVCurve.
 * TessellateVisibleBodies does the same mesh work on the calling thread, without a dialog.
 */
#include "kyui/TessellateUtil.h"

#include <afxwin.h>
#include <kybrep/KyaUVLoopReCreator.h>
#include <kyfoundation/CoreModule.h>
#include <kyfoundation/KyuDeveloperMessageBox.h>
#include <kyfoundation/Strings.h>
#include <kymodel/KyaVisitors.h>
#include <kymodel/KymFace.h>
#include <kymodel/KymLoop.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kymodel/KymSurface.h>
#include <kyrender/KyvAllViewLocker.h>
#include <kywin32/Termination.h>

#include <chrono>
#include <functional>
#include <memory>

#include "ProgressResourceIds.h"
#include "ProgressWorker.h"
#include "kyui/ShowProgressDialog.h"
#include "kyui/UIModule.h"

namespace KyUI::TessellateUtil {

namespace {

using BodyList = std::vector<boost::intrusive_ptr<Ky::KymBody>>;

// The cached mesh of `body` that fits (tolerance, boundary step) and is not coarser-keyed than the minimum.
boost::intrusive_ptr<Ky::KymMesh> FindFittingMesh(const Ky::KymBody& body, const Ky::ProxyMeshMapKey& key,
                                                  double minTolerance, double boundaryStep)
{
    std::pair<Ky::ProxyMeshMapKey, boost::intrusive_ptr<Ky::KymMesh>> found{Ky::ProxyMeshMapKey(0.0, 0.0), nullptr};
    if (!body.FindProxyMeshOfSatisfyTolerance(key, found)) return nullptr;
    // A mesh keyed finer than the minimum is turned down even though the body offered it: with
    // minTolerance 0.05, one keyed 0.01 is refused, while one keyed 0.05 passes this half of the
    // test.
    if (found.first.m_dFirst < minTolerance || found.first.m_dSecond < boundaryStep) return nullptr;
    return found.second;
}

// Runs `work` on a worker thread while this UI thread shows the progress dialog with string `textID`, polls
// every millisecond and keeps every view's screen locked; inline without a main window. `work` sets `finished`
// as its last step; the worker is joined and its exception rethrown once the dialog is gone.
void RunWithProgress(UINT textID, std::uint64_t total, const std::function<void()>& work, std::atomic<bool>& finished,
                     std::atomic<bool>& stop, const std::atomic<std::uint64_t>& progress)
{
    CWnd* main = AfxGetMainWnd();
    // Nothing polls for a stop on this path, and an exception from `work` goes straight to the
    // caller.
    if (!main || !main->GetSafeHwnd()) {
        work();
        return;
    }
    auto dialog = std::make_unique<ShowProgressDialog>(main, true, false, false);
    dialog->Create();
    dialog->SetStatusText(Ky::LoadResourceString(textID).c_str());
    Ky::KyvAllViewLocker locker;
    // Declared after the dialog and the locker, so if the loop throws, the worker is joined before
    // either of them is destroyed. Its lambdas borrow this function's arguments and must not
    // outlive the call.
    ProgressWorker worker(
        [&] {
            work();
            return 0u;
        },
        [&finished] { finished = true; });
    // The bar follows the count 25 times a second: each new percentage repaints the bar at once (a third of a
    // millisecond here), and repaints at every percentage cost the UI thread more than all its polling.
    constexpr auto kFrame = std::chrono::milliseconds(40);
    // Starting one frame in the past makes the first pass set the bar at once.
    auto shown = std::chrono::steady_clock::now() - kFrame;
    // Setting `stop` is a request: the dialog is pumped until the work has noticed it and
    // `finished` is set, so `work` has to look at the flag itself.
    while (!finished) {
        // A program told to end stops as its user would.
        if (dialog->IsStopButtonPushed() || kywin32::IsTerminationRequested()) stop = true;
        if (const auto now = std::chrono::steady_clock::now(); now - shown >= kFrame) {
            dialog->SetProgressParam(progress, total);
            shown = now;
        }
        PumpProgressDialog(*dialog);
        ::Sleep(1);
    }
    locker.UnlockAll();
    dialog->DestroyWindow();
    dialog.reset();
    // `finished` turns true slightly before the thread has ended. Joining first makes sure that
    // the worker no longer touches the exception or the caller's data when RethrowException reads
    // the slot.
    worker.Join();
    worker.RethrowException();
}

}  // namespace

void ReportFailedFaces(const std::vector<std::wstring>& failed)
{
    if (failed.empty()) return;
    std::wstring all;
    for (const std::wstring& text : failed) {
        OutputDebugStringW((text + L"\n").c_str());
        // The break goes before every text but the first, so "a" and "b" become two lines with no
        // empty one at the end.
        all += (all.empty() ? L"" : L"\n") + text;
    }
    Ky::KyuDeveloperMessageBox::Instance().ShowMessageBox(CString(all.c_str()));
}

namespace {

void TessellateBodies(TessllationStatus& status)
{
    const Ky::ProxyMeshMapKey key(status.m_dTolerance, status.m_dBoundaryStep);
    for (const auto& body : *status.m_pBodies) {
        try {
            // The status is passed along as the listener of the tessellation. The mesh is cached
            // under the requested key, where a later FindFittingMesh looks for it; a null mesh
            // adds nothing.
            if (auto mesh = body->Tessellate(status.m_dTolerance, status.m_dAngle, status.m_dBoundaryStep, &status))
                body->AddProxyMesh(key, mesh);
        } catch (const Ky::KymTessellationAbortException&) {
            break;
        }
    }
    // Reached after an abort too, as the catch just leaves the loop. Any other exception skips
    // this line, and the worker's hook then sets the flag so that the dialog loop can end.
    status.m_bFinished = true;
}

// Works in place on the loops, so those handled before a stop keep their new curves. Loops of a
// face without a usable surface are passed over without a progress report; the dialog waits for
// m_bFinished and not for a full count.
void ReCreateUVCurves(CreateUVStatus& status)
{
    for (const auto& face : *status.m_pFaces) {
        if (status.m_bStop) break;
        const auto surface = face->GetSurface();
        if (!surface) continue;
        const std::shared_ptr<const ON_Surface> primitive = surface->GetPrimitive();
        if (!primitive) continue;
        // NurbsSurface allocates a new surface for its caller here, and the shared pointer takes
        // over its deletion.
        std::shared_ptr<const ON_NurbsSurface> nurbs(primitive->NurbsSurface());
        if (!nurbs) continue;
        // The flags go in as second, then first, the opposite of their order in CreateUVCurve.
        Ky::KyaUVLoopReCreator reCreator(status.m_bSecondFlag, status.m_bFirstFlag, status.m_dTolerance, nurbs,
                                         status.m_dSecondTolerance);
        const auto& loops = face->GetLoops();
        for (const auto& loop : loops) {
            if (status.m_bStop) break;
            status.OnProgress();
            // The first loop in a face's list is treated as its outer boundary, the others as
            // inner ones.
            const bool outer = loop == loops.front();
            if (reCreator.Execute(outer, loop) == Ky::KyaUVLoopReCreator::WrongDirection) {
                loop->Reverse();
                // A retry that fails for whatever reason turns the loop back, so it keeps the
                // direction it came with.
                if (reCreator.Execute(outer, loop) != Ky::KyaUVLoopReCreator::NoError) loop->Reverse();
            }
        }
    }
    status.m_bFinished = true;
}

// Gives the total for the progress bar; shapes of other kinds do not count.
std::uint64_t CountFaces(const BodyList& bodies)
{
    std::uint64_t faces = 0;
    for (const auto& body : bodies)
        for (const auto& shape : body->GetShapes())
            if (Ky::IsKindOfModelClass(*shape, RUNTIME_CLASS(Ky::KymFace))) ++faces;
    return faces;
}

}  // namespace

void TessllationStatus::OnFaceFailed(Ky::KymFace* face, int index, int status)
{
    // A face that is null or has no parent body is still recorded, with an empty body name. The
    // list has no lock: the functions here read it after the tessellation has ended.
    const Ky::KymBody* body = face ? face->GetParentBody() : nullptr;
    m_failedFaces.push_back(Ky::DescribeFailedFace(body ? body->GetName() : std::wstring(), index, status));
}

// Appends to `meshes` without clearing it: first the cached meshes and the bodies' own mesh
// shapes, then the newly made ones. When a stop throws, the first group is already in the list.
bool CollectVisibleMeshes(double minTolerance, double tolerance, double angle, double boundaryStep,
                          boost::intrusive_ptr<Ky::KymModel> model,
                          std::vector<boost::intrusive_ptr<Ky::KymMesh>>& meshes)
{
    Ky::ResourceHandleSwapper swapper(GetKyrandelUIInstanceHandle());
    CWaitCursor wait;
    if (!model) return true;
    Ky::KyaBodyCollectVisitor::Result collected;
    Ky::KyaBodyCollectVisitor visitor(true, &collected);
    model->Traverse(visitor);

    const Ky::ProxyMeshMapKey key(tolerance, boundaryStep);
    BodyList queued;
    for (const auto& entry : collected) {
        const auto& body = entry.first;
        if (auto mesh = FindFittingMesh(*body, key, minTolerance, boundaryStep))
            meshes.push_back(mesh);
        else
            queued.push_back(body);
        // Mesh shapes held directly by a body are taken whether or not the body was queued.
        for (const auto& shape : body->GetShapes())
            if (Ky::IsKindOfModelClass(*shape, RUNTIME_CLASS(Ky::KymMesh)))
                meshes.emplace_back(static_cast<Ky::KymMesh*>(shape.get()));
    }
    const std::uint64_t faces = CountFaces(queued);
    // Queued bodies without a single face have nothing to tessellate, so no dialog opens.
    if (faces == 0) return true;

    // The status points to `queued`, which must stay alive and unchanged while the worker runs.
    TessllationStatus status(&queued, tolerance, boundaryStep, angle);
    RunWithProgress(
        IDS_KYUI_GENERATING_MESH, faces, [&] { TessellateBodies(status); }, status.m_bFinished, status.m_stopRequest,
        status.m_nProgress);
    ReportFailedFaces(status.m_failedFaces);
    // Meshes made before the stop stay cached in their bodies.
    if (status.m_stopRequest) throw Ky::KymTessellationAbortException();
    // The worker hands over its results through the bodies' caches, so the queued bodies are
    // looked up a second time. One whose tessellation gave no mesh adds nothing.
    for (const auto& body : queued)
        if (auto mesh = FindFittingMesh(*body, key, minTolerance, boundaryStep)) meshes.push_back(mesh);
    return true;
}

// Leaves its meshes in the bodies' caches and appends failures to `failedFaces` instead of showing
// them, so the caller decides when to report.
void TessellateVisibleBodies(double minTolerance, double tolerance, double angle, double boundaryStep,
                             const Ky::KymModel& model, std::vector<std::wstring>& failedFaces)
{
    Ky::KyaBodyCollectVisitor::Result collected;
    Ky::KyaBodyCollectVisitor visitor(true, &collected);
    model.Traverse(visitor);
    const Ky::ProxyMeshMapKey key(tolerance, boundaryStep);
    BodyList queued;
    for (const auto& entry : collected)
        if (!FindFittingMesh(*entry.first, key, minTolerance, boundaryStep)) queued.push_back(entry.first);
    if (queued.empty()) return;
    TessllationStatus status(&queued, tolerance, boundaryStep, angle);
    TessellateBodies(status);
    failedFaces.insert(failedFaces.end(), status.m_failedFaces.begin(), status.m_failedFaces.end());
}

void RunWithMeshProgress(
    std::uint64_t total,
    const std::function<void(const std::atomic<bool>& stop, std::atomic<std::uint64_t>& done)>& work)
{
    Ky::ResourceHandleSwapper swapper(GetKyrandelUIInstanceHandle());
    CWaitCursor wait;
    std::atomic<bool> finished{false};
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> done{0};
    RunWithProgress(
        IDS_KYUI_GENERATING_MESH, total,
        [&] {
            work(stop, done);
            finished = true;
        },
        finished, stop, done);
    // Once a stop was set this throws even if the work ran to its end, so callers must not take
    // the exception as proof that work is missing.
    if (stop) throw Ky::KymTessellationAbortException();
}

// Returns false after a stop; a null model or one without loops counts as done. The total is in
// loops, matching the one report per loop in ReCreateUVCurves.
bool CreateUVCurve(boost::intrusive_ptr<Ky::KymModel> model, double tolerance, double secondTolerance, bool firstFlag,
                   bool secondFlag)
{
    Ky::ResourceHandleSwapper swapper(GetKyrandelUIInstanceHandle());
    CWaitCursor wait;
    if (!model) return true;
    Ky::KyaElementCollectVisitor<Ky::KymFace> faces;
    model->Traverse(faces);
    std::uint64_t loops = 0;
    for (const auto& face : faces.m_elements) loops += face->GetLoops().size();
    if (loops == 0) return true;

    CreateUVStatus status(&faces.m_elements, tolerance, secondTolerance, firstFlag, secondFlag);
    RunWithProgress(
        IDS_KYUI_GENERATING_UV_CURVES, loops, [&] { ReCreateUVCurves(status); }, status.m_bFinished, status.m_bStop,
        status.m_nProgress);
    return !status.m_bStop;
}

// An empty `keep` set clears the cache altogether.
void EraseUnusedProxyMeshes(boost::intrusive_ptr<Ky::KymBody> body, const std::set<Ky::ProxyMeshMapKey>& keep)
{
    if (!body) return;
    std::vector<std::pair<Ky::ProxyMeshMapKey, boost::intrusive_ptr<Ky::KymMesh>>> kept;
    for (const Ky::ProxyMeshMapKey& key : keep) {
        std::pair<Ky::ProxyMeshMapKey, boost::intrusive_ptr<Ky::KymMesh>> found{Ky::ProxyMeshMapKey(0.0, 0.0), nullptr};
        // The lookup may answer with a mesh of another key that merely satisfies the tolerance, so
        // both parts are compared exactly. Asked for (0.1, 1), a mesh found under (0.05, 1) is not
        // kept for that key.
        if (body->FindProxyMeshOfSatisfyTolerance(key, found) && found.first.m_dFirst == key.m_dFirst &&
            found.first.m_dSecond == key.m_dSecond)
            kept.push_back(found);
    }
    // `kept` holds references to its meshes, so they survive the clearing and can be put back.
    body->RemoveAllProxyMeshes();
    for (const auto& [key, mesh] : kept) body->AddProxyMesh(key, mesh);
}

void EraseUnusedProxyMeshes(boost::intrusive_ptr<Ky::KymModel> model, const std::set<Ky::ProxyMeshMapKey>& keep)
{
    if (!model) return;
    Ky::KyaBodyCollectVisitor::Result collected;
    Ky::KyaBodyCollectVisitor visitor(false, &collected);
    model->Traverse(visitor);
    for (const auto& entry : collected) EraseUnusedProxyMeshes(entry.first, keep);
}

}  // namespace KyUI::TessellateUtil
