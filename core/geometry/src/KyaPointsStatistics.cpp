/*
 * Derives the mean of a point set, the standard error of that mean along the principal axes, and
 * an ellipsoid bounding it at a given confidence. The steps build on each other: sums of products
 * about the mean give the axes, these are scaled to standard errors, then by a Student factor, and
 * finally shape a unit sphere. An empty or missing set throws, while a single point gives zero
 * axes and no surface.
 */
#include "kygeometry/KyaPointsStatistics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

#include "kygeometry/StudentDistribution.h"
#include "kygeometry/SymmetricEigen.h"

namespace Ky {

void KyaPointsStatistics::CheckValidPointset() const
{
    if (!m_points || m_points->empty()) throw std::runtime_error("pointset is empty");
}

ON_3dPoint KyaPointsStatistics::GetMean() const
{
    CheckValidPointset();
    ON_3dVector sum(0, 0, 0);
    for (ON_3dPoint const& p : *m_points) sum += ON_3dVector(p);
    return ON_3dPoint(sum / double(m_points->size()));
}

// These are plain sums, not divided by the number of points; GetSem does the dividing.
ON_Matrix KyaPointsStatistics::GetCovariance() const
{
    const ON_3dPoint m = GetMean();
    ON_Matrix c(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) {
            double sum = 0.0;
            for (ON_3dPoint const& p : *m_points) sum += (p[i] - m[i]) * (p[j] - m[j]);
            c[i][j] = sum;
            c[j][i] = sum;
        }
    return c;
}

std::array<ON_3dVector, 3> KyaPointsStatistics::GetSem() const
{
    CheckValidPointset();
    std::array<ON_3dVector, 3> result;
    result.fill(ON_3dVector(0, 0, 0));
    const std::size_t n = m_points->size();
    if (n < 2) return result;
    std::vector<std::pair<double, double>> values;
    std::vector<std::vector<double>> vectors;
    if (!SolveSymmetricEigen(GetCovariance(), values, vectors)) return result;
    std::array<std::pair<double, ON_3dVector>, 3> axes;
    for (std::size_t k = 0; k < 3; ++k) {
        ON_3dVector e(vectors[k][0], vectors[k][1], vectors[k][2]);
        // For x values 0 and 2 the sum of squares is 2, and sqrt(2 / 2 / 1) = 1. Rounding can make
        // a zero eigenvalue slightly negative, which would turn the root into NaN.
        const double s = e.Unitize() ? std::sqrt(std::max(values[k].first, 0.0) / double(n) / double(n - 1)) : 0.0;
        axes[k] = {s, e};
    }
    std::sort(axes.begin(), axes.end(), std::greater<>());
    for (std::size_t k = 0; k < 3; ++k) result[k] = axes[k].first * axes[k].second;
    // An eigenvector's sign is arbitrary, so the shortest axis is flipped where needed to make the
    // three right-handed.
    if (ON_DotProduct(ON_CrossProduct(result[0], result[1]), result[2]) < 0.0) result[2] = -result[2];
    return result;
}

std::array<ON_3dVector, 3> KyaPointsStatistics::GetConfidenceInterval(double confidencePercent) const
{
    std::array<ON_3dVector, 3> r = GetSem();
    const std::size_t n = m_points->size();
    if (n < 2) return r;
    // The part outside the interval is split between two tails: 95 percent gives 0.025 for each.
    const double t = KyaCalcStudentDistribution(n - 1, (1.0 - 0.01 * confidencePercent) * 0.5);
    for (ON_3dVector& v : r) v *= t;
    return r;
}

std::shared_ptr<ON_NurbsSurface> KyaPointsStatistics::GetConfidenceSpheroid(double confidencePercent) const
{
    const std::array<ON_3dVector, 3> r = GetConfidenceInterval(confidencePercent);
    // The axes are sorted longest first, so a zero first axis means that all are zero.
    if (r[0].IsZero()) return {};
    auto surface = std::make_shared<ON_NurbsSurface>();
    if (!ON_Sphere(ON_3dPoint(0, 0, 0), 1.0).GetNurbForm(*surface)) return {};
    surface->Transform(ON_Xform(GetMean(), r[0], r[1], r[2]));
    return surface;
}

}  // namespace Ky
