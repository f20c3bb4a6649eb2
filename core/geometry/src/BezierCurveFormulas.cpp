/*
 * Evaluates a Bezier curve from homogeneous control points and decides whether a curve piece is
 * close enough to its chord to count as straight. The straightness test goes from cheap to costly:
 * polygon length, control point distances, the middle of the piece, and last the maximum of a
 * distance function in the power basis. Each stage can settle the answer, so the polynomial work
 * is reached only by pieces the earlier ones leave open.
 */
#include "kygeometry/BezierCurveFormulas.h"

#include <algorithm>
#include <cmath>

#include "HomogeneousPoint.h"
#include "kygeometry/BernsteinBasis.h"
#include "kygeometry/KyaBinomialCoefficientCalculator.h"
#include "kygeometry/KyaFormula.h"

namespace Ky {

namespace {

using detail::Euclidean;

// Power-basis coefficients of sum_i b_i C(d, i) t^i (1 - t)^(d - i).
KyaFormula::Values PowerBasis(KyaFormula::Values const& b, std::uint64_t const* binomials)
{
    // b must not be empty, or the unsigned degree wraps around.
    const std::size_t d = b.size() - 1;
    auto& table = KyaBinomialCoefficientCalculator::GetInstance();
    KyaFormula::Values c(d + 1, 0.0);
    for (std::size_t i = 0; i <= d; ++i) {
        const double bi = b[i] * double(binomials[i]);
        std::uint64_t const* row = table.Row(d - i);
        for (std::size_t j = 0; j <= d - i; ++j) {
            const double term = bi * double(row[j]);
            // The alternating sign comes from expanding (1 - t)^(d - i). For b = {0, 1, 0} only i
            // = 1 contributes, giving c = {0, 2, -2}, that is 2t - 2t^2.
            c[i + j] += (j % 2) ? -term : term;
        }
    }
    return c;
}

}  // namespace

ON_3dPoint EvaluateBezierCurve(boost::container::small_vector<ON_4dPoint, 32> const& cvs, double t)
{
    const std::size_t m = cvs.size();
    if (m == 0) return ON_3dPoint::UnsetPoint;
    if (t == 0.0) return Euclidean(cvs.front());
    if (t == 1.0) return Euclidean(cvs.back());
    const std::size_t d = m - 1;
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
    if (d >= KyaBinomialCoefficientCalculator::Size) {
        // Beyond the exact binomials.
        BernsteinRow b;
        BernsteinValues(d, t, b);
        for (std::size_t i = 0; i <= d; ++i)
            x += b[i] * cvs[i].x, y += b[i] * cvs[i].y, z += b[i] * cvs[i].z, w += b[i] * cvs[i].w;
        return ON_3dPoint(x / w, y / w, z / w);
    }
    std::uint64_t const* binomials = KyaBinomialCoefficientCalculator::GetInstance().Row(d);
    if (t == 0.5) {
        // The common factor 0.5^d cancels.
        for (std::size_t i = 0; i <= d; ++i) {
            const double b = double(binomials[i]);
            x += b * cvs[i].x, y += b * cvs[i].y, z += b * cvs[i].z, w += b * cvs[i].w;
        }
    } else {
        // Powers by products: the nearest-point iterations evaluate here many times per query.
        const double s = 1.0 - t;
        boost::container::small_vector<double, 32> powS(d + 1);
        powS[0] = 1.0;
        for (std::size_t i = 1; i <= d; ++i) powS[i] = powS[i - 1] * s;
        double powT = 1.0;
        for (std::size_t i = 0; i <= d; ++i) {
            const double b = double(binomials[i]) * powT * powS[d - i];
            x += b * cvs[i].x, y += b * cvs[i].y, z += b * cvs[i].z, w += b * cvs[i].w;
            powT *= t;
        }
    }
    return ON_3dPoint(x / w, y / w, z / w);
}

// With weights, cvs hold weighted coordinates and weights needs one nonzero entry per point; empty
// weights mean a polynomial curve. Exits before the degree check leave splitParameter as it was,
// so a caller cannot rely on it after every false.
bool IsBezierCurveLinear(double tolerance, boost::container::small_vector<ON_3dPoint, 32> const& cvs,
                         boost::container::small_vector<double, 32> const& weights, double& splitParameter,
                         double ratio)
{
    const std::size_t m = cvs.size();
    if (m < 3) return true;
    const bool rational = !weights.empty();
    boost::container::small_vector<ON_3dPoint, 32> points(cvs.begin(), cvs.end());
    if (rational)
        for (std::size_t i = 0; i < m; ++i)
            points[i] = ON_3dPoint(cvs[i].x / weights[i], cvs[i].y / weights[i], cvs[i].z / weights[i]);
    ON_3dPoint const& p0 = points.front();
    const ON_3dVector chord = points.back() - p0;
    const double length = chord.Length();

    if (ratio < 1.0) {
        // The control polygon may exceed the chord by the factor 1 / (1 - ratio): a chord of 8
        // with ratio 0.2 allows 10. A closed piece has limit 0 and fails here unless all its
        // points coincide; a ratio of 1 or more skips the test.
        const double limit = length / (1.0 - ratio);
        double polygon = 0.0;
        for (std::size_t i = 1; i < m; ++i) {
            polygon += points[i].DistanceTo(points[i - 1]);
            if (polygon > limit) return false;
        }
    }

    // Distances from the chord line; a closed piece (no chord) measures them from its first point.
    const std::size_t d = m - 1;
    KyaFormula::Values h(m, 0.0);
    bool insideHull = true;
    for (std::size_t i = 0; i < m; ++i) {
        const ON_3dVector r = points[i] - p0;
        double hi;
        if (length > 0.0) {
            const double a = (r * chord) / length;
            // Rounding can push the difference slightly below zero for points on the line, hence
            // the clamp before the root.
            hi = std::sqrt(std::max(r * r - a * a, 0.0));
        } else {
            hi = r.Length();
        }
        // With positive weights the curve stays in the hull of its control points, so inner points
        // within tolerance of the line keep the whole curve there.
        if (i >= 1 && i + 1 <= d && hi > tolerance) insideHull = false;
        // Multiplying by the weight makes sum(h B) / sum(w B) the weighted mean of the distances.
        // The distances are unsigned, so points on opposite sides of the chord add up instead of
        // cancelling; for positive weights the mean is never below the curve's real distance.
        h[i] = rational ? hi * weights[i] : hi;
    }
    if (insideHull) return true;
    if (d >= KyaBinomialCoefficientCalculator::Size) {
        // No power basis this high: an inner point off the line sends the piece to be split, and the split
        // pieces' polygons close in on the curve until the hull test settles them.
        splitParameter = 0.5;
        return false;
    }

    std::uint64_t const* binomials = KyaBinomialCoefficientCalculator::GetInstance().Row(d);
    double mid = 0.0, midWeight = 0.0;
    for (std::size_t i = 0; i <= d; ++i) {
        mid += double(binomials[i]) * h[i];
        midWeight += double(binomials[i]) * (rational ? weights[i] : 1.0);
    }
    // This is the distance function at t = 0.5, with 0.5^d cancelled. For h = {0, 1, 0} without
    // weights it is 2 / 4 = 0.5, so a tolerance of 0.4 splits the piece in the middle.
    if (mid / midWeight > tolerance) {
        splitParameter = 0.5;
        return false;
    }

    double maximum = 0.0;
    const KyaFormula::Values distance = PowerBasis(h, binomials);
    if (rational) {
        const KyaFormula::Values w(weights.begin(), weights.end());
        KyaRationalFormula(distance, PowerBasis(w, binomials)).FindMaximum(0.0, 1.0, &splitParameter, &maximum);
    } else {
        KyaPolynomialFormula(distance).FindMaximum(0.0, 1.0, &splitParameter, &maximum);
    }
    return tolerance > maximum;
}

}  // namespace Ky
