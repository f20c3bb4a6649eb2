/*
 * Thins a polyline to the indices of the points to keep. FindStraightRunEnds picks them for a
 * tolerance, then the lost length and, for a closed polyline, the lost area measure are checked
 * against the allowed shares. Too great a loss halves the tolerance and repeats the search, for at
 * most 30 passes, after which the last selection stands.
 */
#include "kygeometry/PolylineApproximation.h"

#include <algorithm>
#include <functional>

#include "kygeometry/StraightRunEnds.h"

namespace Ky {

namespace {

// The area measure: the lengths of the cross products of consecutive points as position vectors.
double AreaMeasure(const std::vector<ON_3dPoint>& points, const std::vector<size_t>& indices)
{
    double sum = 0.0;
    for (size_t k = 0; k + 1 < indices.size(); ++k)
        sum += ON_CrossProduct(ON_3dVector(points[indices[k]]), ON_3dVector(points[indices[k + 1]])).Length();
    return sum;
}

double Length(const std::vector<ON_3dPoint>& points, const std::vector<size_t>& indices)
{
    double sum = 0.0;
    for (size_t k = 0; k + 1 < indices.size(); ++k) sum += points[indices[k]].DistanceTo(points[indices[k + 1]]);
    return sum;
}

bool IsRatio(double r)
{
    // NaN fails both comparisons, so it is rejected as well.
    return r >= 0.0 && r <= 1.0;
}

}  // namespace

void ApproximatePolyline(double tolerance, const std::vector<ON_3dPoint>& points, std::vector<size_t>& keptIndices,
                         double maxLengthLoss, double maxAreaLoss)
{
    keptIndices.clear();
    const size_t n = points.size();
    // Unusable input leaves keptIndices empty. A maxLengthLoss of 1 is valid and switches the
    // length test off.
    if (n < 2 || !IsRatio(maxLengthLoss) || !IsRatio(maxAreaLoss)) return;
    if (n == 2) {
        keptIndices = {0, 1};
        return;
    }

    // The area share is kept only for a polyline that closes on itself.
    const double e = points[0].DistanceTo(points[n - 1]);
    bool areaTest =
        n > 3 && e <= tolerance && e <= points[1].DistanceTo(points[n - 1]) && e <= points[n - 2].DistanceTo(points[0]);

    std::vector<size_t> all(n);
    for (size_t i = 0; i < n; ++i) all[i] = i;
    double totalLength = 0.0;
    if (maxLengthLoss != 1.0 || areaTest) {
        std::vector<double> lengths(n - 1);
        for (size_t i = 0; i + 1 < n; ++i) lengths[i] = points[i].DistanceTo(points[i + 1]);
        for (double l : lengths) totalLength += l;
        // A closed polyline keeps at least three of its longest segments' ends apart.
        const size_t rank = areaTest ? 2 : 0;
        std::nth_element(lengths.begin(), lengths.begin() + rank, lengths.end(), std::greater<double>());
        tolerance = std::min(tolerance, lengths[rank]);
    }
    // The cap may have pushed the tolerance below the closing gap, and the polyline then no longer
    // counts as closed; halve repeats this check.
    if (e > tolerance) areaTest = false;
    const double totalArea = areaTest ? AreaMeasure(points, all) : 0.0;

    const auto halve = [&] {
        tolerance *= 0.5;
        if (e > tolerance) areaTest = false;
    };
    for (int pass = 0; pass < 30; ++pass) {
        FindStraightRunEnds(tolerance, points, keptIndices);
        // With a total of 100 and an allowed loss of 0.1, a result shorter than 90 is refused.
        if (maxLengthLoss != 1.0 && (1.0 - maxLengthLoss) * totalLength > Length(points, keptIndices)) {
            halve();
            continue;
        }
        if (!areaTest) return;
        if ((1.0 - maxAreaLoss) * totalArea > AreaMeasure(points, keptIndices)) {
            halve();
            continue;
        }
        return;
    }
}

}  // namespace Ky
