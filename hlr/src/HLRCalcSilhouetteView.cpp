// The entry with a live 3D view: the view's client rectangle and projector stand for the view information.
#include "kyhlr/HLRCalcSilhouette.h"

#include "kyfoundation/KyuViewProjection.h"

namespace KyHLR {

bool CalcSilhouette(ProjectorCriteria const& criteria, Ky::KyuViewProjection const* view,
                    std::vector<boost::intrusive_ptr<Ky::KymMesh>> const& meshes,
                    std::vector<UserPolyline> const& userLines, std::vector<StrokeLine>& strokes,
                    HLRProgressCallback callback)
{
    if (meshes.empty()) return true;
    ViewInfoCriteria viewInfo;
    viewInfo.m_viewport = view->GetViewportRect();
    if (!view->GetViewProjector(viewInfo.m_modelView, viewInfo.m_projection, viewInfo.m_dNear, viewInfo.m_dFar))
        return false;
    return CalcSilhouette(criteria, viewInfo, meshes, userLines, strokes, callback);
}

}  // namespace KyHLR
