/*
 * Queries, checks, builds and remaps NURBS knot vectors held in plain arrays. A vector has order +
 * cv_count - 2 knots, and its domain runs from knot[order-2] to knot[cv_count-1]; the functions
 * rely on this layout and on nondecreasing knots. Equal knots are found by exact comparison, so
 * values meant to coincide must be identical. The caller owns the arrays and must size them.
 */
#include "opennurbs_knot.h"

#include <algorithm>
#include <cmath>

#include "opennurbs_defines.h"

int ON_KnotCount(int order, int cv_count)
{
    return (order >= 2 && cv_count >= order) ? order + cv_count - 2 : 0;
}

// Returns a span index relative to knot[order-2]. Parameters outside the domain use the first or
// last span. For order 4, 6 control points and knots 0,0,0,1,2,3,3,3, K is 0,1,2,3: t = 1 gives
// span 1, or span 0 when side is negative.
int ON_NurbsSpanIndex(int order, int cv_count, const double* knot, double t, int side, int /*hint*/)
{
    if (order < 2 || cv_count < order || !knot) return 0;
    // Work on the domain knots K[0..len-1].
    const double* K = knot + (order - 2);
    const int len = cv_count - order + 2;
    int j;
    if (t < K[0])
        j = -1;
    else if (t == K[len - 1])
        j = len - 1;
    else if (t > K[len - 1])
        j = len;
    else {
        // Largest j with K[j] <= t, then K[j] < K[j+1] holds because t < K[len-1].
        j = int(std::upper_bound(K, K + len, t) - K) - 1;
    }
    if (j < 0)
        j = 0;
    else if (j >= len - 1) {
        j = len - 2;
        // The last non-empty span.
        while (j > 0 && K[j] == K[len - 1]) j--;
    } else if (side < 0) {
        // On a knot, evaluation from below needs the span that ends there, so j steps back past it
        // and past repeats of the previous knot.
        while (j > 0 && t == K[j]) {
            j--;
            while (j > 0 && K[j] == K[j + 1]) j--;
        }
    }
    // Skip empty spans to the left of a run of equal knots.
    while (j > 0 && K[j] == K[j + 1]) j--;
    return j;
}

int ON_KnotMultiplicity(int order, int cv_count, const double* knot, int knot_index)
{
    const int n = ON_KnotCount(order, cv_count);
    if (!knot || knot_index < 0 || knot_index >= n) return 0;
    int i0 = knot_index, i1 = knot_index;
    while (i0 > 0 && knot[i0 - 1] == knot[knot_index]) i0--;
    while (i1 + 1 < n && knot[i1 + 1] == knot[knot_index]) i1++;
    return i1 - i0 + 1;
}

int ON_KnotVectorSpanCount(int order, int cv_count, const double* knot)
{
    if (!knot || order < 2 || cv_count < order) return 0;
    int count = 0;
    // Looks at domain knots only and counts nonempty spans, so repeated knots add nothing.
    for (int i = order - 2; i < cv_count - 1; i++)
        if (knot[i] < knot[i + 1]) count++;
    return count;
}

// Writes the distinct domain knots in increasing order. The array s needs room for the span count
// plus one.
bool ON_GetKnotVectorSpanVector(int order, int cv_count, const double* knot, double* s)
{
    if (!knot || !s || order < 2 || cv_count < order) return false;
    int n = 0;
    s[n++] = knot[order - 2];
    for (int i = order - 1; i < cv_count; i++)
        if (knot[i] > s[n - 1]) s[n++] = knot[i];
    return n > 1;
}

// An end is clamped when its order - 1 outermost knots are equal, of which only the first and last
// are compared. Any value of end other than 0 or 1 asks for both. For order 2 each comparison is
// of a knot with itself, so it holds for every number.
bool ON_IsKnotVectorClamped(int order, int cv_count, const double* knot, int end)
{
    if (!knot || order < 2 || cv_count < order) return false;
    const bool c0 = knot[0] == knot[order - 2];
    const bool c1 = knot[cv_count - 1] == knot[order + cv_count - 3];
    return end == 0 ? c0 : end == 1 ? c1 : (c0 && c1);
}

bool ON_IsKnotVectorPeriodic(int order, int cv_count, const double* knot)
{
    if (!knot || order < 3) return false;
    if (order <= 4 ? cv_count < order + 2 : cv_count < 2 * order - 2) return false;
    // The tolerance scales with the knots, so the answer does not depend on the size of the
    // domain.
    const double tol = ON_SQRT_EPSILON * std::max(std::fabs(knot[order - 1] - knot[order - 3]),
                                                  std::fabs(knot[cv_count - 1] - knot[order - 2]));
    // Compares knot spacing around the start with spacing one domain length later. For order 4, 7
    // control points and knots 0 to 8, steps 0 to 3 are matched with steps 4 to 7.
    for (int i = 0; i < 2 * (order - 2); i++) {
        const double a = knot[i + 1] - knot[i];
        const double b = knot[cv_count - order + 2 + i] - knot[cv_count - order + 1 + i];
        if (std::fabs(a - b) > tol) return false;
    }
    return true;
}

// Requires valid, nondecreasing knots, nonempty first and last domain spans, and no value repeated
// more than order - 1 times.
bool ON_IsValidKnotVector(int order, int cv_count, const double* knot)
{
    const int n = ON_KnotCount(order, cv_count);
    if (!n || !knot) return false;
    for (int i = 0; i < n; i++)
        if (!ON_IS_VALID(knot[i]) || (i > 0 && knot[i] < knot[i - 1])) return false;
    if (!(knot[order - 2] < knot[order - 1]) || !(knot[cv_count - 2] < knot[cv_count - 1])) return false;
    // No knot of multiplicity above the order.
    for (int i = 0; i + order - 1 < n; i++)
        if (knot[i] == knot[i + order - 1]) return false;
    return true;
}

// Order 4 with 6 control points and delta 1 gives 0,0,0,1,2,3,3,3.
bool ON_MakeClampedUniformKnotVector(int order, int cv_count, double* knot, double delta)
{
    const int n = ON_KnotCount(order, cv_count);
    if (!n || !knot || !(delta > 0.0)) return false;
    for (int i = 0; i < order - 1; i++) knot[i] = 0.0;
    double k = 0.0;
    for (int i = order - 1; i < cv_count - 1; i++) {
        k += delta;
        knot[i] = k;
    }
    k += delta;
    for (int i = cv_count - 1; i < n; i++) knot[i] = k;
    return true;
}

// Snaps t to a domain end that it nearly touches, so a split leaves no sliver. True means t was
// changed. On [0,1] the tolerance is about 1.5e-8, so 1e-9 becomes 0.
bool ON_TweakSplitTrimParameter(double k0, double k1, double& t)
{
    if (!(k0 < t && t < k1)) return false;
    const double ktol = std::max((k1 - k0) * ON_SQRT_EPSILON, (std::fabs(k0) + std::fabs(k1)) * 8.0 * ON_EPSILON);
    // The other end must be well away, or in a tiny domain t would be close to both.
    if (t - k0 <= ktol && k1 - t > 16.0 * ktol) {
        t = k0;
        return true;
    }
    if (k1 - t <= ktol && t - k0 > 16.0 * ktol) {
        t = k1;
        return true;
    }
    return false;
}

bool ON_SetKnotVectorDomain(int order, int cv_count, double* knot, double t0, double t1)
{
    if (!(t0 < t1) || !knot || order < 2 || cv_count < order) return false;
    const double k0 = knot[order - 2], k1 = knot[cv_count - 1];
    if (!(k0 < k1)) return false;
    if (k0 == t0 && k1 == t1) return true;
    const int n = ON_KnotCount(order, cv_count);
    const double d = (t1 - t0) / (k1 - k0), km = 0.5 * (k0 + k1);
    // Each knot is measured from the nearer domain end, so the ends land exactly on t0 and t1.
    // Mapping [0,4] to [10,12] has d = 0.5 and sends 3 to (3 - 4) * 0.5 + 12 = 11.5.
    for (int i = 0; i < n; i++) knot[i] = knot[i] <= km ? (knot[i] - k0) * d + t0 : (knot[i] - k1) * d + t1;
    return true;
}

bool ON_ReverseKnotVector(int order, int cv_count, double* knot)
{
    const int n = ON_KnotCount(order, cv_count);
    if (!n || !knot) return false;
    std::reverse(knot, knot + n);
    // Negation restores increasing order after the reversal: 0,0,1,3,3 becomes -3,-3,-1,0,0.
    for (int i = 0; i < n; i++) knot[i] = -knot[i];
    return true;
}
