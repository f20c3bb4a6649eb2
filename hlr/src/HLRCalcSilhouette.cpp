#include "kyhlr/HLRCalcSilhouette.h"

#include <algorithm>
#include <cstdint>

#include "kyhlr/HLRError.h"
#include "kyhlr/HLRModel.h"
#include "kyhlr/HLRPolyAlgo.h"
#include "kyhlr/HLRPostProcessor.h"
#include "kyhlr/LargeBlockCache.h"

#include "kyfoundation/FreedMemory.h"

namespace KyHLR {

using K = HLREdgeKinds;

int postProcessorMask(ProjectorCriteria const& c)
{
    int mask = K::ALL_MASK;
    if (!c.m_bSilhouette) mask &= ~K::SILHOUETTE_MASK;
    if (!c.m_bConcaveSharpEdge) mask &= ~K::CONCAVE_SHARP_EDGE_MASK;
    if (!c.m_bConvexSharpEdge) mask &= ~K::CONVEX_SHARP_EDGE_MASK;
    if (!c.m_bHiddenLine) mask |= K::VISIBLE_MASK;
    return mask;
}

int strokeType(ProjectorCriteria const& c, int k)
{
    if (!(k & K::VISIBLE_MASK)) return c.m_bHiddenLine ? HIDDEN_LINE : -1;
    if (k & K::SILHOUETTE_MASK) return c.m_bSilhouette ? SILHOUETTE_LINE : -1;
    if (k & K::CONVEX_SHARP_EDGE_MASK) return c.m_bConvexSharpEdge ? CONVEX_SHARP_LINE : -1;
    if (k & K::CONCAVE_SHARP_EDGE_MASK) return c.m_bConcaveSharpEdge ? CONCAVE_SHARP_LINE : -1;
    return OTHER_LINE;
}

namespace {

// Runs one request on a model of its own and then hands the memory freed by the request back to the system: the
// allocator keeps large freed blocks for reuse, and after a large model they would stay resident until the process
// ends. Within the request, the large blocks its model frees serve its later large arrays.
template <class Build>
bool runOnOwnModel(Build const& build, ProjectorCriteria const& criteria, ViewInfoCriteria const& viewInfo,
                   std::vector<UserPolyline> const& userLines, std::vector<StrokeLine>& strokes,
                   HLRProgressCallback callback)
{
    bool ok;
    {
        WindowQuery::Imple::LargeBlockRequest const request;
        HLRModel model;
        build(model);
        ok = CalcSilhouetteCore(criteria, viewInfo.m_modelView, viewInfo.m_projection, viewInfo.m_dNear,
                                viewInfo.m_dFar, viewInfo.m_viewport, model, userLines, strokes, callback);
    }
    Ky::HandFreedMemoryBack();
    return ok;
}

// Column-major 4×4 arrays: element [j][i] holds row i, column j.
void toColumnMajor(ON_Xform const& x, double (&out)[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[j][i] = x.m_xform[i][j];
}

}  // namespace

bool CalcSilhouetteCore(ProjectorCriteria const& criteria, ON_Xform const& modelView, ON_Xform const& projection,
                        double nearDepth, double farDepth, RECT const& viewport, HLRModel& model,
                        std::vector<UserPolyline> const& userLines, std::vector<StrokeLine>& strokes,
                        HLRProgressCallback callback)
{
    double mv[4][4], pr[4][4];
    toColumnMajor(modelView, mv);
    toColumnMajor(projection, pr);
    HLRProjector projector;
    projector.set(mv, pr, nearDepth, farDepth);
    double const angle = criteria.m_dSharpEdgeAngle * 3.141592653589793 / 180.0;
    auto const width = static_cast<short>(static_cast<std::int16_t>(viewport.right - viewport.left));
    HLRPolyAlgo algo(model, projector, angle, true, width, callback);
    algo.releaseModelWhenProjected(model);
    algo.keepOnlyFeatureEdges();
    try {
        algo.execute();
    } catch (HLRCancelException const&) {
        return false;
    }
    HLRPostProcessor post(algo, 1, nullptr);
    post.execute(postProcessorMask(criteria));

    ON_Xform const X = projection * modelView;
    ON_Xform inverse = X;
    inverse.Invert();
    ON_3dPoint const p0 = inverse * ON_3dPoint(0, 0, 0);
    double const sx = p0.DistanceTo(inverse * ON_3dPoint(1, 0, 0));
    double const sy = p0.DistanceTo(inverse * ON_3dPoint(0, 1, 0));

    for (auto const& line : userLines) {
        StrokeLine& out = strokes.emplace_back();
        out.m_type = line.m_type;
        out.m_points.reserve(line.m_points.size());
        for (auto const& p : line.m_points) {
            ON_4dPoint const c = X * ON_4dPoint(p.x, p.y, p.z, 1.0);
            out.m_points.emplace_back(c.x / c.w * sx, c.y / c.w * sy);
        }
    }
    for (HLRLongStroke const* s : post.featureLines()) {
        int const type = strokeType(criteria, s->kind());
        if (type < 0) continue;
        StrokeLine& out = strokes.emplace_back();
        out.m_type = type;
        out.m_points.reserve(s->points.size());
        for (auto const& p : s->points) out.m_points.emplace_back(p.x() * sx, p.y() * sy);
    }
    std::erase_if(strokes, [](StrokeLine const& l) { return l.m_points.empty(); });
    return true;
}

bool CalcSilhouette(ProjectorCriteria const& criteria, ViewInfoCriteria const& viewInfo, Polygon3D& polygon,
                    std::vector<UserPolyline> const& userLines, std::vector<StrokeLine>& strokes,
                    HLRProgressCallback callback)
{
    if (polygon.m_triangles.empty()) return true;
    auto const build = [&polygon](HLRModel& model) {
        model.build(polygon);
        polygon = Polygon3D();
    };
    return runOnOwnModel(build, criteria, viewInfo, userLines, strokes, callback);
}

bool CalcSilhouette(ProjectorCriteria const& criteria, ViewInfoCriteria const& viewInfo,
                    std::vector<boost::intrusive_ptr<Ky::KymMesh>> const& meshes,
                    std::vector<UserPolyline> const& userLines, std::vector<StrokeLine>& strokes,
                    HLRProgressCallback callback)
{
    if (meshes.empty()) return true;
    auto const build = [&](HLRModel& model) { model.build(meshes, criteria.m_bPerFaceMesh); };
    return runOnOwnModel(build, criteria, viewInfo, userLines, strokes, callback);
}

}  // namespace KyHLR
