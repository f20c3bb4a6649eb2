#pragma once
// The public entry of the hidden-line library: typed 2D lines of a model seen through a view.
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "kyhlr/HLRProgressObservable.h"
#include "kyhlr/HLRRecords.h"
#include "kyhlr/HLRViewInfoCriteria.h"

namespace Ky {
class KymMesh;
class KyuViewProjection;
}  // namespace Ky

namespace KyHLR {

class HLRModel;

// Line types of StrokeLine::m_type.
enum HLRStrokeType {
    SILHOUETTE_LINE = 0,
    HIDDEN_LINE = 1,
    CONCAVE_SHARP_LINE = 2,
    CONVEX_SHARP_LINE = 3,
    OTHER_LINE = 5
};

// Appends to strokes; the caller's polygon is released once the model is built. False when cancelled.
bool CalcSilhouette(ProjectorCriteria const& criteria, ViewInfoCriteria const& viewInfo, Polygon3D& polygon,
                    std::vector<UserPolyline> const& userLines, std::vector<StrokeLine>& strokes,
                    HLRProgressCallback callback);

// Appends to strokes; the meshes are split per face when the criteria ask for it. False when cancelled.
bool CalcSilhouette(ProjectorCriteria const& criteria, ViewInfoCriteria const& viewInfo,
                    std::vector<boost::intrusive_ptr<Ky::KymMesh>> const& meshes,
                    std::vector<UserPolyline> const& userLines, std::vector<StrokeLine>& strokes,
                    HLRProgressCallback callback);

// As above, seen through the live view: its client rectangle and its projector.
bool CalcSilhouette(ProjectorCriteria const& criteria, Ky::KyuViewProjection const* view,
                    std::vector<boost::intrusive_ptr<Ky::KymMesh>> const& meshes,
                    std::vector<UserPolyline> const& userLines, std::vector<StrokeLine>& strokes,
                    HLRProgressCallback callback);

// The worker of the overloads above; the model's triangles are released once projected.
bool CalcSilhouetteCore(ProjectorCriteria const& criteria, ON_Xform const& modelView, ON_Xform const& projection,
                        double nearDepth, double farDepth, RECT const& viewport, HLRModel& model,
                        std::vector<UserPolyline> const& userLines, std::vector<StrokeLine>& strokes,
                        HLRProgressCallback callback);

// The kind mask the post-processor is run with for the caller's switches.
int postProcessorMask(ProjectorCriteria const& criteria);
// The output type of a long stroke of kind k, or −1 when the switches drop it.
int strokeType(ProjectorCriteria const& criteria, int kind);

}  // namespace KyHLR
