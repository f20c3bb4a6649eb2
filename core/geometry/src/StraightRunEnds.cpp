#include "kygeometry/StraightRunEnds.h"

namespace Ky {

namespace {

// Squared distance of q from the line through origin along the unit (or zero) direction u.
double SquaredOffset(const ON_3dPoint& q, const ON_3dPoint& origin, const ON_3dVector& u)
{
    const ON_3dVector r = q - origin;
    const double along = r * u;
    return r.LengthSquared() - along * along;
}

}  // namespace

void FindStraightRunEnds(double tolerance, const std::vector<ON_3dPoint>& points, std::vector<size_t>& ends)
{
    ends.clear();
    const size_t n = points.size();
    if (n == 0) return;
    if (n <= 2) {
        ends = {0, n - 1};
        return;
    }
    const double tol2 = tolerance * tolerance;

    // A closed polyline has no chord direction (a zero u): its inner points are then measured from the first.
    ON_3dVector u = points[n - 1] - points[0];
    u.Unitize();
    bool straight = true;
    for (size_t k = 1; k + 1 < n && straight; ++k) straight = SquaredOffset(points[k], points[0], u) <= tol2;
    if (straight) {
        ends = {0, n - 1};
        return;
    }

    size_t start = 0;
    for (;;) {
        ends.push_back(start);
        size_t j = start + 2;
        for (; j < n; ++j) {
            ON_3dVector dir = points[j] - points[start];
            if (!dir.Unitize()) continue;
            bool inside = true;
            for (size_t k = start + 1; k < j && inside; ++k)
                inside = SquaredOffset(points[k], points[start], dir) <= tol2;
            if (!inside) break;
        }
        if (j >= n) break;
        start = j - 1;
    }
    ends.push_back(n - 1);
}

}  // namespace Ky
