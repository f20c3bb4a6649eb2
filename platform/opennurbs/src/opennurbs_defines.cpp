/*
 * Provides the numeric groundwork for comparing doubles and points, measuring lengths, choosing
 * parameter tolerances and solving 3x3 systems. Point comparisons divide rational points by their
 * weights first and then apply both an absolute and a relative tolerance. The functions keep no
 * state and report bad input through their return values where they check it.
 */
#include "opennurbs_defines.h"

#include <algorithm>
#include <utility>

// Gives a total order in which NaN sorts after every number and equals another NaN, so sorting
// stays consistent where plain < would not.
int ON_CompareDouble(double a, double b)
{
    if (a < b) return -1;
    if (a > b) return 1;
    if (a == b) return 0;
    const bool a_nan = std::isnan(a), b_nan = std::isnan(b);
    if (a_nan && b_nan) return 0;
    return a_nan ? 1 : -1;
}

int ON_CompareDoubleArray(int count, const double* a, const double* b)
{
    for (int i = 0; i < count; ++i) {
        if (const int rc = ON_CompareDouble(a[i], b[i])) return rc;
    }
    return 0;
}

double ON_Length2d(double x, double y)
{
    double a = std::fabs(x), b = std::fabs(y);
    if (b > a) std::swap(a, b);
    if (a > ON_DBL_MIN && std::isfinite(a)) {
        // Dividing by the larger coordinate avoids overflow in the squares. For 3e200 and 4e200, b
        // becomes 0.75 and the result is 4e200 * 1.25 = 5e200.
        b /= a;
        return a * std::sqrt(1.0 + b * b);
    }
    // At or below ON_DBL_MIN the larger coordinate itself is the answer, since dividing by it
    // would lose precision. An infinite larger coordinate yields 0.
    return (a > 0.0 && std::isfinite(a)) ? a : 0.0;
}

double ON_Length3d(double x, double y, double z)
{
    double a = std::fabs(x), b = std::fabs(y), c = std::fabs(z);
    // Brings the largest magnitude into a, so both ratios below are at most 1.
    if (b >= a && b >= c)
        std::swap(a, b);
    else if (c >= a && c >= b)
        std::swap(a, c);
    if (a > ON_DBL_MIN && std::isfinite(a)) {
        b /= a;
        c /= a;
        return a * std::sqrt(1.0 + b * b + c * c);
    }
    return (a > 0.0 && std::isfinite(a)) ? a : 0.0;
}

namespace {
// Dehomogenised coordinate i, or false when exactly one weight is zero.
bool CoincidentCoords(int dim, bool is_rat, const double* a, const double* b)
{
    double wa = 1.0, wb = 1.0;
    if (is_rat) {
        wa = a[dim];
        wb = b[dim];
        // Two zero weights mean two points at infinity, which are compared by their raw
        // coordinates.
        if (wa == 0.0 && wb == 0.0) {
            wa = wb = 1.0;
        } else if (wa == 0.0 || wb == 0.0) {
            return false;
        } else {
            wa = 1.0 / wa;
            wb = 1.0 / wb;
        }
    }
    for (int i = 0; i < dim; ++i) {
        const double x = a[i] * wa, y = b[i] * wb;
        const double d = std::fabs(x - y);
        // Passing either test is enough: the absolute one serves values near zero, the relative
        // one large values. A NaN difference fails both and makes the points distinct.
        if (d <= ON_ZERO_TOLERANCE) continue;
        if (d <= (std::fabs(x) + std::fabs(y)) * ON_RELATIVE_TOLERANCE) continue;
        return false;
    }
    return true;
}
}  // namespace

bool ON_PointsAreCoincident(int dim, bool is_rat, const double* a, const double* b)
{
    if (dim < 1 || !a || !b) return false;
    return CoincidentCoords(dim, is_rat, a, b);
}

bool ON_PointsAreCoincident(int dim, bool is_rat, int point_count, int point_stride, const double* points)
{
    if (point_count < 2 || dim < 1 || !points || point_stride < dim + (is_rat ? 1 : 0)) return false;
    // Comparing the first point with the last rejects most lists that are not coincident at little
    // cost, and also catches a slow drift in which neighbours agree but the ends do not.
    if (!CoincidentCoords(dim, is_rat, points, points + (point_count - 1) * point_stride)) return false;
    for (int i = 0; i + 1 < point_count; ++i) {
        if (!CoincidentCoords(dim, is_rat, points + i * point_stride, points + (i + 1) * point_stride)) return false;
    }
    return true;
}

int ON_ComparePoint(int dim, bool is_rat, const double* a, const double* b)
{
    double wa = 1.0, wb = 1.0;
    if (is_rat) {
        // A zero weight counts as 1, so the raw coordinates are compared and nothing is divided by
        // zero.
        wa = a[dim] == 0.0 ? 1.0 : 1.0 / a[dim];
        wb = b[dim] == 0.0 ? 1.0 : 1.0 / b[dim];
    }
    for (int i = 0; i < dim; ++i) {
        const double x = a[i] * wa, y = b[i] * wb;
        // Coordinates closer than tol count as equal and the next one decides, so 0 means equal
        // within tolerance, not identical.
        const double tol = std::max((std::fabs(x) + std::fabs(y)) * ON_RELATIVE_TOLERANCE, ON_ZERO_TOLERANCE);
        if (x < y - tol) return -1;
        if (y < x - tol) return 1;
    }
    if (is_rat && std::fabs(a[dim] - b[dim]) > ON_SQRT_EPSILON) return -1;
    return 0;
}

int ON_ComparePointList(int dim, bool is_rat, int point_count, int point_strideA, const double* pointA,
                        int point_strideB, const double* pointB)
{
    for (int i = 0; i < point_count; ++i) {
        if (const int rc = ON_ComparePoint(dim, is_rat, pointA + i * point_strideA, pointB + i * point_strideB))
            return rc;
    }
    return 0;
}

bool ON_GetParameterTolerance(double t0, double t1, double t, double* tminus, double* tplus)
{
    if (!(t0 < t1)) return false;
    t = std::clamp(t, t0, t1);
    // One term scales with the length of the domain, the other with the size of its ends, where
    // doubles are more widely spaced.
    double dt = (t1 - t0) * 8.0 * ON_SQRT_EPSILON + (std::fabs(t0) + std::fabs(t1)) * ON_EPSILON;
    // For a short domain far from zero the second term could exceed the domain itself, so dt is
    // held to half its length.
    if (dt >= t1 - t0) dt = 0.5 * (t1 - t0);
    // Only t is clamped, not the results, so at t = t0 the lower value lies below the domain.
    if (tminus) *tminus = t - dt;
    if (tplus) *tplus = t + dt;
    return true;
}

// Returns the rank and writes x, y and z only when it is 3. pivot_ratio is the smallest pivot
// found divided by the largest, a hint at conditioning: diagonal 2, 4, 1 gives 0.25. Zero pivots
// are left out, so diagonal 4, 2, 0 gives rank 2 and ratio 0.5.
int ON_Solve3x3(const double row0[3], const double row1[3], const double row2[3], double d0, double d1, double d2,
                double* x_addr, double* y_addr, double* z_addr, double* pivot_ratio)
{
    // Gaussian elimination with full pivoting on [M | d].
    double m[3][4] = {
        {row0[0], row0[1], row0[2], d0}, {row1[0], row1[1], row1[2], d1}, {row2[0], row2[1], row2[2], d2}};
    int col[3] = {0, 1, 2};
    double max_pivot = 0.0, min_pivot = 0.0;
    int rank = 0;
    for (int k = 0; k < 3; ++k) {
        int pi = k, pj = k;
        double best = 0.0;
        for (int i = k; i < 3; ++i)
            for (int j = k; j < 3; ++j)
                if (std::fabs(m[i][j]) > best) {
                    best = std::fabs(m[i][j]);
                    pi = i;
                    pj = j;
                }
        // The test is for exact zero, so a nearly singular matrix still gets rank 3 and shows only
        // in a small pivot ratio.
        if (best == 0.0) break;
        if (k == 0) max_pivot = min_pivot = best;
        min_pivot = std::min(min_pivot, best);
        std::swap(m[k], m[pi]);
        if (pj != k) {
            for (auto& r : m) std::swap(r[k], r[pj]);
            // Swapping columns reorders the unknowns; col remembers which one now sits in column
            // k.
            std::swap(col[k], col[pj]);
        }
        const double p = m[k][k];
        for (int j = k; j < 4; ++j) m[k][j] /= p;
        // Clears the column above the pivot as well as below it, so no back substitution is needed
        // and column 3 ends up holding the solution.
        for (int i = 0; i < 3; ++i) {
            if (i == k || m[i][k] == 0.0) continue;
            const double f = m[i][k];
            for (int j = k; j < 4; ++j) m[i][j] -= f * m[k][j];
        }
        ++rank;
    }
    if (pivot_ratio) *pivot_ratio = max_pivot > 0.0 ? min_pivot / max_pivot : 0.0;
    if (rank == 3) {
        double sol[3];
        for (int k = 0; k < 3; ++k) sol[col[k]] = m[k][3];
        if (x_addr) *x_addr = sol[0];
        if (y_addr) *y_addr = sol[1];
        if (z_addr) *z_addr = sol[2];
    }
    return rank;
}
