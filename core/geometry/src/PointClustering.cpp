/*
 * Groups points into clusters by three methods, each giving a label per point and a centre per
 * cluster. All of them search an octree built over the input and pass it the labels, so that
 * points already taken are left out. Box and set clustering append to centres and number their
 * clusters from its old size, while mean shift replaces centres and numbers from 0.
 */
#include "kygeometry/PointClustering.h"

#include <algorithm>
#include <cmath>

namespace Ky {

namespace {

using Tree = KyaOctree<ON_3dPoint, 1>;
constexpr std::size_t kUnlabelled = Tree::kUnlabelled;

ON_BoundingBox BoxAround(ON_3dPoint const& p, ON_3dVector const& half)
{
    return ON_BoundingBox(p - half, p + half);
}

std::size_t FirstUnlabelled(std::vector<std::size_t> const& labels, std::size_t from)
{
    while (from < labels.size() && labels[from] != kUnlabelled) ++from;
    return from;
}

}  // namespace

std::size_t KyaClusteringPointsByDisjointBox(std::vector<ON_3dPoint> const& points, std::vector<ON_3dPoint>& centres,
                                             std::vector<std::size_t>& labels, ON_3dVector const& halfSize)
{
    Tree tree;
    tree.Build(points);
    labels.assign(points.size(), kUnlabelled);
    std::vector<std::size_t> found;
    // Everything before i is labelled by now, so the scan resumes just after it.
    for (std::size_t i = FirstUnlabelled(labels, 0); i < points.size(); i = FirstUnlabelled(labels, i + 1)) {
        const std::size_t k = centres.size();
        labels[i] = k;
        ON_BoundingBox box = BoxAround(points[i], halfSize);
        // Each point found widens the box, which may then reach further points, so the search
        // repeats until it finds nothing. Along x with half size 1, the points 0, 0.8 and 1.5 grow
        // the box from [-1, 1] to [-1, 2.5].
        for (;;) {
            found.clear();
            tree.SearchUnlabelled(box, labels, found);
            if (found.empty()) break;
            for (std::size_t j : found) {
                labels[j] = k;
                box.Set(points[j] - halfSize, true);
                box.Set(points[j] + halfSize, true);
            }
        }
        // The centre is the middle of the grown box, 0.75 in that example, not the mean of the
        // points.
        centres.push_back(box.Center());
    }
    return centres.size();
}

// Clusters are chains, since neighbours of neighbours join too: with distance 1, x = 0, 0.9 and
// 1.8 form one cluster although its ends are 1.8 apart. The distance applies per axis, because the
// search region is a cube.
std::size_t KyaClusteringPointsByDisjointSet(std::vector<ON_3dPoint> const& points, std::vector<ON_3dPoint>& centres,
                                             std::vector<std::size_t>& labels, double distance)
{
    Tree tree;
    tree.Build(points);
    const ON_3dVector half(distance, distance, distance);
    labels.assign(points.size(), kUnlabelled);
    std::vector<std::size_t> stack, found;
    for (std::size_t i = FirstUnlabelled(labels, 0); i < points.size(); i = FirstUnlabelled(labels, i + 1)) {
        const std::size_t k = centres.size();
        labels[i] = k;
        stack.assign(1, i);
        ON_3dVector sum(0.0, 0.0, 0.0);
        std::size_t members = 0;
        while (!stack.empty()) {
            const std::size_t t = stack.back();
            stack.pop_back();
            sum += ON_3dVector(points[t]);
            ++members;
            found.clear();
            tree.SearchUnlabelled(BoxAround(points[t], half), labels, found);
            for (std::size_t j : found) {
                stack.push_back(j);
                // Labelling at the push rather than the pop keeps a later search from stacking the
                // point again and counting it twice in the mean.
                labels[j] = k;
            }
        }
        centres.push_back(ON_3dPoint(sum / static_cast<double>(members)));
    }
    return centres.size();
}

// Moves a point repeatedly to the Gaussian-weighted mean of the points in a cube around it, until
// a step is shorter than bandwidth * convergence. maxIterations counts the repeats, so 0 still
// allows one move.
ON_3dPoint KyaCalcLocalCentroid(KyaOctree<ON_3dPoint, 1> const& tree, ON_3dPoint const& start, double bandwidth,
                                double convergence, double window, std::size_t maxIterations)
{
    ON_3dPoint p = start;
    const double h = bandwidth, twoH2 = (h + h) * h, reach = h * window;
    std::vector<ON_3dPoint> found;
    for (std::size_t iteration = 0;; ++iteration) {
        if (tree.GetPoints().empty()) return p;
        found.clear();
        tree.Search(BoxAround(p, ON_3dVector(reach, reach, reach)), found);
        ON_3dVector sum(0.0, 0.0, 0.0);
        double weights = 0.0;
        for (ON_3dPoint const& q : found) {
            // A point at distance h weighs exp(-0.5), about 0.61.
            const double w = std::exp(-(q - p).LengthSquared() / twoH2);
            sum += w * ON_3dVector(q);
            weights += w;
        }
        // An empty window, or weights that all underflow, leave no mean to move to.
        if (!(weights > 0.0)) return p;
        const ON_3dPoint m(sum / weights);
        if (iteration == maxIterations) return m;
        if (h * convergence > (m - p).Length()) return m;
        p = m;
    }
}

std::size_t KyaClusteringPointsByMeanShift(std::vector<ON_3dPoint> const& points, std::vector<ON_3dPoint>& centres,
                                           std::vector<std::size_t>& labels, double bandwidth, double convergence,
                                           double window, std::size_t maxIterations)
{
    Tree tree;
    tree.Build(points);
    labels.assign(points.size(), kUnlabelled);
    std::vector<ON_3dPoint> modes;
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (labels[i] != kUnlabelled) continue;
        labels[i] = modes.size();
        const ON_3dPoint m = KyaCalcLocalCentroid(tree, points[i], bandwidth, convergence, window, maxIterations);
        modes.push_back(m);
        const ON_3dPoint mid = (m + points[i]) / 2.0;
        // The ball lies between the start and its mode, and points inside take the same label
        // without a climb of their own. With bandwidth 2 and a mode 6 away, r is 3.
        const double r = std::max(bandwidth, (points[i] - m).Length() * 0.5);
        found.clear();
        tree.SearchUnlabelled(BoxAround(mid, ON_3dVector(r, r, r)), labels, found);
        for (std::size_t j : found)
            if ((points[j] - mid).Length() < r) labels[j] = labels[i];
    }
    // No point was absorbed, so each has its own mode and the labels already run from 0 to size -
    // 1. Empty input also ends here.
    if (modes.size() == points.size()) {
        centres = std::move(modes);
        return points.size();
    }
    std::vector<std::size_t> subLabels;
    // Climbs that stop close together leave separate modes, so the modes are clustered in turn;
    // bandwidth 1 with convergence 0.01 becomes 0.02. There are fewer modes than points here,
    // which makes the recursion end.
    KyaClusteringPointsByMeanShift(modes, centres, subLabels, 2.0 * bandwidth * convergence, convergence, window,
                                   maxIterations);
    std::size_t count = 0;
    for (std::size_t& label : labels) {
        // The label was an index into modes; subLabels maps it on to the merged cluster.
        label = subLabels[label];
        count = std::max(count, label + 1);
    }
    return count;
}

}  // namespace Ky
