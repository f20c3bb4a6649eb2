#pragma once
// KyUI::TessellateUtil: the meshes of a model's visible bodies (tessellating, with a progress dialog, what the
// bodies' caches lack), the rebuild of every face loop's UV curves, and the pruning of cached tessellations.
#include <kymodel/KymBody.h>
#include <kytessellation/KyaTessellateObserver.h>

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Ky {
class KymFace;
class KymMesh;
class KymModel;
}  // namespace Ky

namespace KyUI::TessellateUtil {

// What the tessellation worker and the polling UI thread share.
class TessllationStatus : public Ky::KyaTessellateObserver {
public:
    TessllationStatus(const std::vector<boost::intrusive_ptr<Ky::KymBody>>* bodies, double tolerance,
                      double boundaryStep, double angle)
        : m_pBodies(bodies), m_dTolerance(tolerance), m_dBoundaryStep(boundaryStep), m_dAngle(angle)
    {
    }

    bool OnTessellated(double, Ky::KymBody*) override { return true; }
    bool OnProgress(Ky::KymFace*, int, std::int64_t) override
    {
        ++m_nProgress;
        return true;
    }
    // Called on the tessellating thread; read once it has ended.
    void OnFaceFailed(Ky::KymFace* face, int index, int status) override;

    const std::vector<boost::intrusive_ptr<Ky::KymBody>>* m_pBodies;
    double m_dTolerance;
    double m_dBoundaryStep;
    double m_dAngle;
    std::atomic<std::uint64_t> m_nProgress{0};  // faces done
    std::atomic<bool> m_bFinished{false};
    std::vector<std::wstring> m_failedFaces;  // one text per face left out, naming its body
};

// What the UV-curve worker and the polling UI thread share.
class CreateUVStatus {
public:
    CreateUVStatus(const std::vector<boost::intrusive_ptr<Ky::KymFace>>* faces, double tolerance,
                   double secondTolerance, bool firstFlag, bool secondFlag)
        : m_pFaces(faces),
          m_dTolerance(tolerance),
          m_dSecondTolerance(secondTolerance),
          m_bFirstFlag(firstFlag),
          m_bSecondFlag(secondFlag)
    {
    }
    virtual ~CreateUVStatus() = default;

    // Once per loop: counts it and answers whether to go on.
    virtual bool OnProgress()
    {
        ++m_nProgress;
        return !m_bStop;
    }

    const std::vector<boost::intrusive_ptr<Ky::KymFace>>* m_pFaces;
    double m_dTolerance;
    double m_dSecondTolerance;
    std::atomic<std::uint64_t> m_nProgress{0};  // loops done
    bool m_bFirstFlag;
    std::atomic<bool> m_bFinished{false};
    bool m_bSecondFlag;
    std::atomic<bool> m_bStop{false};
};

// Appends the meshes of every visible body (a cached one fitting (tolerance, boundary step) with keys not
// below (minTolerance, boundaryStep), tessellated when missing) and every mesh shape of those bodies, once per
// instance path, in body coordinates. Throws Ky::KymTessellationAbortException when the user stopped it; an
// exception of a body's tessellation reaches the caller after the dialog is gone.
bool CollectVisibleMeshes(double minTolerance, double tolerance, double angle, double boundaryStep,
                          boost::intrusive_ptr<Ky::KymModel> model,
                          std::vector<boost::intrusive_ptr<Ky::KymMesh>>& meshes);
// What CollectVisibleMeshes tessellates, on the calling thread and without a dialog or a view lock, for a model
// that no other thread touches meanwhile; the texts of the faces left out are appended to `failedFaces`.
void TessellateVisibleBodies(double minTolerance, double tolerance, double angle, double boundaryStep,
                             const Ky::KymModel& model, std::vector<std::wstring>& failedFaces);
// Runs `work(stop, done)` under the mesh progress dialog of CollectVisibleMeshes (views locked, `done` of `total`
// shown), on a worker thread while this UI thread pumps the dialog; inline without a main window. `work` must touch
// no window and should end soon once `stop` is set; then Ky::KymTessellationAbortException follows once the dialog
// is gone, as does an exception of `work`.
void RunWithMeshProgress(
    std::uint64_t total,
    const std::function<void(const std::atomic<bool>& stop, std::atomic<std::uint64_t>& done)>& work);
// The faces left out of the meshes, for developers: on the debug output and in the developer message box.
void ReportFailedFaces(const std::vector<std::wstring>& failed);
// Rebuilds the UV curves of every loop of every face; false when the user stopped it.
bool CreateUVCurve(boost::intrusive_ptr<Ky::KymModel> model, double tolerance, double secondTolerance, bool firstFlag,
                   bool secondFlag);
// Keeps only the cached tessellations stored exactly under one of the keys.
void EraseUnusedProxyMeshes(boost::intrusive_ptr<Ky::KymBody> body, const std::set<Ky::ProxyMeshMapKey>& keep);
void EraseUnusedProxyMeshes(boost::intrusive_ptr<Ky::KymModel> model, const std::set<Ky::ProxyMeshMapKey>& keep);

}  // namespace KyUI::TessellateUtil
