// The entry with a live 3D view: the view's client rectangle and projector stand for the view information.
#include "kyhlr/HLRCalcSilhouette.h"

#include "kyrender/KyvView.h"

namespace KyHLR {

bool CalcSilhouette(ProjectorCriteria const& criteria, Ky::KyvView* view,
                    std::vector<boost::intrusive_ptr<Ky::KymMesh>> const& meshes,
                    std::vector<UserPolyline> const& userLines, std::vector<StrokeLine>& strokes,
                    HLRProgressCallback callback)
{
    if (meshes.empty()) return true;
    ViewInfoCriteria viewInfo;
    CRect client(0, 0, 0, 0);
    view->GetClientRect(&client);
    viewInfo.m_viewport = client;
    if (!view->GetProjector(viewInfo.m_modelView, viewInfo.m_projection, viewInfo.m_dNear, viewInfo.m_dFar, nullptr))
        return false;
    return CalcSilhouette(criteria, viewInfo, meshes, userLines, strokes, callback);
}

}  // namespace KyHLR
