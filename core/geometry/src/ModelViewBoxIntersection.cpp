/*
 * Computes the corner points of the region common to two boxes in different frames by clipping the
 * edges of each box against the other. Each clip runs in the frame where the clipping box is
 * axis-aligned. The two point lists are then carried into whichever frames the caller asked for.
 */
#include "kygeometry/ModelViewBoxIntersection.h"

#include <algorithm>

namespace Ky {

namespace {

void SortUnique(std::vector<ON_3dPoint>& points)
{
    // unique drops only adjacent equals, so the sort must come first. The comparison is exact:
    // points that differ by rounding both stay.
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
}

// The edges of `clipped`, mapped into the frame of `other` by xform, cut to the part inside `other`.
std::vector<ON_3dPoint> ClipBoxEdges(const ON_BoundingBox& clipped, const ON_BoundingBox& other, const ON_Xform& xform)
{
    ON_3dPoint corners[8];
    // The bits of n pick the maximum side in x, y, z order: corner 5 (binary 101) has maximum x,
    // minimum y and maximum z.
    for (int n = 0; n < 8; ++n) corners[n] = xform * clipped.Corner(n >> 2, (n >> 1) & 1, n & 1);
    // The two numbers of a pair differ in one bit: the first four edges run along z, the next four
    // along y, the last four along x.
    static constexpr int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                         {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    std::vector<ON_3dPoint> points;
    for (const auto& e : edges) {
        const ON_Line edge(corners[e[0]], corners[e[1]]);
        if (!edge.IsValid()) continue;
        ON_3dPoint onBox;
        double t0 = 0.0, t1 = 0.0;
        // 2: the edge touches the box in one point; 3: a stretch of it lies inside.
        const int rc = other.GetClosestPoint(edge, onBox, &t0, &t1);
        if (rc == 2 || rc == 3) points.push_back(edge.PointAt(t0));
        if (rc == 3) points.push_back(edge.PointAt(t1));
    }
    // Three edges meet at each corner, so a box wholly inside the other yields 24 end points for 8
    // corners.
    SortUnique(points);
    return points;
}

void Append(std::vector<ON_3dPoint>& out, const std::vector<ON_3dPoint>& points, const ON_Xform* xform)
{
    for (const ON_3dPoint& p : points) out.push_back(xform ? *xform * p : p);
}

}  // namespace

void KyaCalcIntersectonModelViewBox(const ON_BoundingBox& modelBox, const ON_BoundingBox& viewBox,
                                    const ON_Xform& modelToView, std::vector<ON_3dPoint>* modelPoints,
                                    std::vector<ON_3dPoint>* viewPoints)
{
    const ON_Xform viewToModel = modelToView.Inverse();
    const std::vector<ON_3dPoint> inView = ClipBoxEdges(modelBox, viewBox, modelToView);
    const std::vector<ON_3dPoint> inModel = ClipBoxEdges(viewBox, modelBox, viewToModel);
    if (modelPoints) {
        modelPoints->clear();
        Append(*modelPoints, inModel, nullptr);
        Append(*modelPoints, inView, &viewToModel);
        // The two lists can hold the same point, for example where corners of both boxes coincide,
        // so the joined list is reduced again.
        SortUnique(*modelPoints);
    }
    if (viewPoints) {
        viewPoints->clear();
        Append(*viewPoints, inView, nullptr);
        Append(*viewPoints, inModel, &modelToView);
        SortUnique(*viewPoints);
    }
}

}  // namespace Ky
