/*
 * Evaluates Bezier and NURBS spans and rewrites their control points. Evaluation goes from a
 * triangle of basis values to derivative rows, which are summed against the control points and,
 * for rational input, put through a quotient rule. Control point rewriting rests on blossoms: new
 * points are the blossom of the old span at a sliding window of knots. A span of degree p uses 2p
 * knots and is the interval between knot[p-1] and knot[p]; an empty span gives no value.
 */
#include "opennurbs_evaluate_nurbs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "opennurbs_defines.h"

double ON_BinomialCoefficient(int i, int j)
{
    if (i < 0 || j < 0) return 0.0;
    // (i+j)! / (i! j!) built multiplicatively; exact for the small values used here.
    double c = 1.0;
    // Choosing the smaller of i and j shortens the loop. After step m, c is itself a binomial
    // coefficient, so the division leaves no remainder: for (2,3) it goes 4, then 4 * 5 / 2 = 10.
    const int n = i + j, k = i < j ? i : j;
    for (int m = 1; m <= k; m++) c = c * double(n - k + m) / double(m);
    return c;
}

// N must hold order * order doubles. Row 0 receives the basis values; the lower-degree values stay
// in the triangle below, on or right of the diagonal, where the derivative code reads them. For
// order 3, knots 0,0,1,1 and t = 0.25, row 0 is 0.5625, 0.375, 0.0625.
bool ON_EvaluateNurbsBasis(int order, const double* knot, double t, double* N)
{
    if (order < 1 || !knot || !N) return false;
    const int d = order - 1;
    if (d == 0) {
        N[0] = 1.0;
        return true;
    }
    if (knot[d - 1] == knot[d]) {
        // An empty span yields zeros and still returns true, so callers that need a real value
        // test the knots themselves.
        std::memset(N, 0, sizeof(double) * order * order);
        return true;
    }
    std::memset(N, 0, sizeof(double) * order * order);
    double left[64], right[64];
    std::vector<double> heap;
    double* lr_left = left;
    double* lr_right = right;
    if (order > 64) {
        heap.resize(2 * order);
        lr_left = heap.data();
        lr_right = heap.data() + order;
    }
    // The single degree 0 function sits in the bottom right corner. Step j reads the degree j row
    // and writes degree j + 1 one row up and one column to the left.
    N[d * order + d] = 1.0;
    for (int j = 0; j < d; j++) {
        lr_left[j] = t - knot[d - 1 - j];
        lr_right[j] = knot[d + j] - t;
        const double* prev = N + (d - j) * order + (d - j);
        double* next = N + (d - j - 1) * order + (d - j - 1);
        double x = 0.0;
        for (int r = 0; r <= j; r++) {
            // The divisor is knot[d+r] - knot[d-1-j+r]. That interval contains the whole span, so
            // with non-decreasing knots it is positive here.
            const double y = prev[r] / (lr_right[r] + lr_left[j - r]);
            next[r] = x + lr_right[r] * y;
            x = lr_left[j - r] * y;
        }
        next[j + 1] = x;
    }
    // Snap a numerically unit end value when every other function vanishes.
    auto snap = [&](int k) {
        const double v = N[k];
        if (v >= 1.0 - ON_SQRT_EPSILON && v != 1.0 && v <= 1.0 + ON_SQRT_EPSILON) {
            for (int i = 0; i <= d; i++)
                if (i != k && N[i] != 0.0) return false;
            N[k] = 1.0;
            return true;
        }
        return false;
    };
    // At an end of a clamped span one basis function should be exactly 1; snapping it lets
    // evaluation reproduce the end control point without rounding.
    if (!snap(0)) snap(d);
    return true;
}

namespace {

// Derivatives of the degree-p functions from the triangle of lower-degree values that ON_EvaluateNurbsBasis
// leaves in N (Piegl & Tiller A2.3; the knot differences do not depend on t). ders[k*order + j], k = 1..der_count.
void DerivativesFromTriangle(int order, const double* knot, int der_count, const double* N, double* ders)
{
    const int p = order - 1;
    // Derivatives above the degree vanish; their rows keep the zeros written below.
    const int n = der_count < p ? der_count : p;
    // Degree-j value r, and the knot difference of the lower triangle.
    auto value = [&](int r, int j) { return N[(p - j) * order + (p - j) + r]; };
    auto diff = [&](int j, int r) { return knot[p + r] - knot[p - j + r]; };
    double local[32];
    std::vector<double> heap;
    // Holds two rows of order coefficients. s1 is the row for derivative k - 1 and s2 the one
    // being built, and they trade places after each k.
    double* a = local;
    if (2 * order > 32) {
        heap.resize(2 * order);
        a = heap.data();
    }
    auto A = [&](int s, int c) -> double& { return a[s * order + c]; };
    for (int k = 1; k <= der_count; k++)
        for (int j = 0; j <= p; j++) ders[k * order + j] = 0.0;
    for (int r = 0; r <= p; r++) {
        int s1 = 0, s2 = 1;
        A(0, 0) = 1.0;
        for (int k = 1; k <= n; k++) {
            double d = 0.0;
            const int rk = r - k, pk = p - k;
            if (r >= k) {
                A(s2, 0) = A(s1, 0) / diff(pk + 1, rk);
                d = A(s2, 0) * value(rk, pk);
            }
            // The limits keep rk + j between 0 and pk, where a lower-degree function exists. With
            // p = 3, k = 2, r = 3 the loop is empty, because rk + 1 = 2 already exceeds pk = 1.
            // Within these limits the knot differences enclose the span, so they are not zero.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; j++) {
                A(s2, j) = (A(s1, j) - A(s1, j - 1)) / diff(pk + 1, rk + j);
                d += A(s2, j) * value(rk + j, pk);
            }
            if (r <= pk) {
                A(s2, k) = -A(s1, k - 1) / diff(pk + 1, r);
                d += A(s2, k) * value(r, pk);
            }
            ders[k * order + r] = d;
            std::swap(s1, s2);
        }
    }
    // The factor p!/(p-k)! is left out of the recurrence and applied here. For p = 3 it is 3, 6, 6
    // for k = 1, 2, 3.
    double f = p;
    for (int k = 1; k <= n; k++) {
        for (int j = 0; j <= p; j++) ders[k * order + j] *= f;
        f *= (p - k);
    }
}

// Basis values and derivatives of one span: ders[k*order + j], k = 0..der_count.
bool BasisWithDerivatives(int order, const double* knot, double t, int der_count, double* ders)
{
    double local[16 * 16];
    std::vector<double> heap;
    double* N = local;
    if (order * order > 256) {
        heap.resize(order * order);
        N = heap.data();
    }
    // ON_EvaluateNurbsBasis() would accept an empty span and give zeros, which would look like a
    // valid point at the origin, so it is refused here.
    if (order > 1 && knot[order - 2] == knot[order - 1]) return false;
    if (!ON_EvaluateNurbsBasis(order, knot, t, N)) return false;
    for (int j = 0; j < order; j++) ders[j] = N[j];
    if (der_count > 0 && order > 1)
        DerivativesFromTriangle(order, knot, der_count, N, ders);
    else
        for (int k = 1; k <= der_count; k++)
            for (int j = 0; j < order; j++) ders[k * order + j] = 0.0;
    return true;
}

}  // namespace

// N must come straight from ON_EvaluateNurbsBasis() with the same order and knots; t is already
// contained in those values. Row 0 is kept and rows 1 up to the degree are overwritten, so the
// call cannot be repeated on the same array.
bool ON_EvaluateNurbsBasisDerivatives(int order, const double* knot, int der_count, double* N)
{
    if (order < 1 || !knot || !N || der_count < 0) return false;
    if (der_count == 0) return true;
    // N has only order rows, so derivatives above the degree, which are zero, are not written.
    const int rows = der_count < order - 1 ? der_count : order - 1;
    if (order == 1 || knot[order - 2] == knot[order - 1]) {
        for (int k = 1; k <= rows; k++)
            for (int j = 0; j < order; j++) N[k * order + j] = 0.0;
        return true;
    }
    // The results land on top of the lower-degree values they are computed from, so the triangle
    // is copied first.
    std::vector<double> triangle(N, N + order * order), ders((rows + 1) * order);
    DerivativesFromTriangle(order, knot, rows, triangle.data(), ders.data());
    for (int k = 1; k <= rows; k++)
        for (int j = 0; j < order; j++) N[k * order + j] = ders[k * order + j];
    return true;
}

// Turns homogeneous derivatives into Euclidean ones in place. Each item holds dim coordinates
// followed by the weight derivative, hence the demand that v_stride exceed dim. With value 6,
// weight 2 and derivatives 4 and 1, the point is 3 and the derivative is (4 - 1 * 3) / 2 = 0.5. A
// zero weight returns false and leaves v untouched.
bool ON_EvaluateQuotientRule(int dim, int der_count, int v_stride, double* v)
{
    if (dim < 1 || der_count < 0 || !v || v_stride <= dim) return false;
    const double w = v[dim];
    if (w == 0.0) return false;
    const double iw = 1.0 / w;
    // Order k uses the finished results of the lower orders, so k must increase.
    for (int k = 0; k <= der_count; k++) {
        double* vk = v + k * v_stride;
        for (int i = 1; i <= k; i++) {
            const double c = ON_BinomialCoefficient(i, k - i) * v[i * v_stride + dim];
            const double* vki = v + (k - i) * v_stride;
            for (int m = 0; m < dim; m++) vk[m] -= c * vki[m];
        }
        for (int m = 0; m < dim; m++) vk[m] *= iw;
    }
    return true;
}

bool ON_EvaluateQuotientRule2(int dim, int der_count, int v_stride, double* v)
{
    if (dim < 1 || der_count < 0 || !v || v_stride <= dim) return false;
    const double w = v[dim];
    if (w == 0.0) return false;
    const double iw = 1.0 / w;
    // Item index of the partial (a,b): items are ordered by total degree, then by decreasing a.
    auto item = [](int a, int b) {
        const int n = a + b;
        // The sequence is (0,0), (1,0), (0,1), (2,0), (1,1), (0,2), so (1,1) has index 3 + 1 = 4.
        return n * (n + 1) / 2 + b;
    };
    // Going by total degree guarantees that the lower partials subtracted below have already been
    // divided by the weight.
    for (int n = 0; n <= der_count; n++) {
        for (int b = 0; b <= n; b++) {
            const int a = n - b;
            double* S = v + item(a, b) * v_stride;
            for (int i = 0; i <= a; i++) {
                for (int j = 0; j <= b; j++) {
                    // This term is the unknown partial itself; it is accounted for by the division
                    // by w afterwards.
                    if (i == 0 && j == 0) continue;
                    const double c = ON_BinomialCoefficient(i, a - i) * ON_BinomialCoefficient(j, b - j) *
                                     v[item(i, j) * v_stride + dim];
                    const double* Sij = v + item(a - i, b - j) * v_stride;
                    for (int m = 0; m < dim; m++) S[m] -= c * Sij[m];
                }
            }
            for (int m = 0; m < dim; m++) S[m] *= iw;
        }
    }
    return true;
}

bool ON_EvaluateNurbsSpan(int dim, bool is_rat, int order, const double* knot, int cv_stride, const double* cv,
                          int der_count, double t, int v_stride, double* v)
{
    if (dim < 1 || order < 1 || !knot || !cv || der_count < 0 || !v) return false;
    const int cvdim = dim + (is_rat ? 1 : 0);
    if (v_stride < dim) return false;
    double local[64];
    std::vector<double> heap;
    double* ders = local;
    if ((der_count + 1) * order > 64) {
        heap.resize((der_count + 1) * order);
        ders = heap.data();
    }
    // Fails on an empty span before anything is written to v.
    if (!BasisWithDerivatives(order, knot, t, der_count, ders)) return false;
    const int rows = der_count < order ? der_count : order - 1;
    // Homogeneous results need cvdim room; use scratch when v_stride is only dim.
    std::vector<double> scratch;
    double* out = v;
    int out_stride = v_stride;
    if (is_rat && v_stride < cvdim) {
        scratch.assign((der_count + 1) * cvdim, 0.0);
        out = scratch.data();
        out_stride = cvdim;
    }
    for (int k = 0; k <= der_count; k++) {
        double* o = out + k * out_stride;
        for (int m = 0; m < cvdim; m++) o[m] = 0.0;
        // The homogeneous derivative is zero above the degree, but its row must still be cleared:
        // the quotient rule can make a non-zero rational derivative out of the lower ones.
        if (k > rows) continue;
        for (int j = 0; j < order; j++) {
            const double b = ders[k * order + j];
            if (b == 0.0) continue;
            const double* P = cv + j * cv_stride;
            for (int m = 0; m < cvdim; m++) o[m] += b * P[m];
        }
    }
    // Weighting two equal numbers and adding them can miss that number by a rounding error, which
    // would make an axis-parallel line wobble. Only the value is replaced, not the derivatives.
    if (order == 2) {
        // Segments with equal coordinates evaluate exactly.
        for (int m = 0; m < cvdim; m++)
            if (cv[m] == cv[cv_stride + m]) out[m] = cv[m];
    }
    if (is_rat) {
        if (!ON_EvaluateQuotientRule(dim, der_count, out_stride, out)) return false;
        if (out != v)
            for (int k = 0; k <= der_count; k++)
                for (int m = 0; m < dim; m++) v[k * v_stride + m] = out[k * out_stride + m];
    }
    return true;
}

bool ON_EvaluateNurbsSurfaceSpan(int dim, bool is_rat, const int order[2], const double* const knot[2],
                                 const int cv_stride[2], const double* cv, int der_count, double s, double t,
                                 int v_stride, double* v)
{
    if (dim < 1 || !cv || !v || der_count < 0) return false;
    const int cvdim = dim + (is_rat ? 1 : 0);
    // Counts the partials up to total order der_count, so 2 gives 6. v receives them in the order
    // that ON_EvaluateQuotientRule2() uses.
    const int item_count = (der_count + 1) * (der_count + 2) / 2;
    // Small cases (the common ones) stay on the stack.
    double du_local[64], dv_local[64], out_local[64], row_local[16];
    std::vector<double> heap;
    const size_t nu = size_t(der_count + 1) * order[0], nv = size_t(der_count + 1) * order[1];
    const size_t nout = size_t(item_count) * cvdim;
    double* du = du_local;
    double* dv = dv_local;
    double* out_ = out_local;
    double* row_ = row_local;
    if (nu > 64 || nv > 64 || nout > 64 || cvdim > 16) {
        // One allocation is cut into four consecutive pieces, so if any buffer is too small for
        // the stack they all move to the heap.
        heap.resize(nu + nv + nout + cvdim);
        du = heap.data();
        dv = du + nu;
        out_ = dv + nv;
        row_ = out_ + nout;
    }
    if (!BasisWithDerivatives(order[0], knot[0], s, der_count, du) ||
        !BasisWithDerivatives(order[1], knot[1], t, der_count, dv))
        return false;
    std::fill(out_, out_ + nout, 0.0);
    int item = 0;
    for (int n = 0; n <= der_count; n++) {
        for (int b = 0; b <= n; b++, item++) {
            const int a = n - b;
            double* o = out_ + item * cvdim;
            // Such a partial is above the degree in one direction and keeps the zeros from the
            // fill.
            if (a >= order[0] || b >= order[1]) continue;
            for (int i = 0; i < order[0]; i++) {
                const double bu = du[a * order[0] + i];
                if (bu == 0.0) continue;
                // Summing over t first gives one intermediate point per row i, which is then
                // weighted by the s value. This avoids multiplying the two basis values for each
                // control point.
                std::fill(row_, row_ + cvdim, 0.0);
                for (int j = 0; j < order[1]; j++) {
                    const double bv = dv[b * order[1] + j];
                    if (bv == 0.0) continue;
                    const double* P = cv + i * cv_stride[0] + j * cv_stride[1];
                    for (int m = 0; m < cvdim; m++) row_[m] += bv * P[m];
                }
                for (int m = 0; m < cvdim; m++) o[m] += bu * row_[m];
            }
        }
    }
    // Done in scratch with stride cvdim, so the caller's v needs no room for the weight.
    if (is_rat && !ON_EvaluateQuotientRule2(dim, der_count, cvdim, out_)) return false;
    for (int k = 0; k < item_count; k++)
        for (int m = 0; m < dim; m++) v[k * v_stride + m] = out_[k * cvdim + m];
    return true;
}

bool ON_EvaluateBezier(int dim, bool is_rat, int order, int cv_stride, const double* cv, double t0, double t1,
                       int der_count, double t, int v_stride, double* v)
{
    if (t0 == t1 || order < 1) return false;
    // A Bezier segment is a NURBS span whose knots are order - 1 copies of each end. Order 4 on
    // [0,1] gives 0,0,0,1,1,1.
    std::vector<double> knot(2 * (order - 1));
    for (int i = 0; i < order - 1; i++) {
        knot[i] = t0;
        knot[order - 1 + i] = t1;
    }
    // A constant has no knots to evaluate with, so the point is written directly and its
    // derivatives are zero.
    if (order == 1) {
        const int cvdim = dim + (is_rat ? 1 : 0);
        for (int k = 0; k <= der_count; k++)
            for (int m = 0; m < dim; m++) v[k * v_stride + m] = k ? 0.0 : (is_rat ? cv[m] / cv[dim] : cv[m]);
        (void)cvdim;
        return true;
    }
    return ON_EvaluateNurbsSpan(dim, is_rat, order, knot.data(), cv_stride, cv, der_count, t, v_stride, v);
}

// Runs the de Boor algorithm with a separate argument at each of the p levels. Equal arguments
// give the point at that parameter; p consecutive knots give back a control point, so for order 3
// with knots 0,0,1,1 the arguments 0,1 return the middle one. Rational input stays homogeneous,
// with the weight counted in cvdim.
bool ON_EvaluateNurbsBlossom(int cvdim, int order, int cv_stride, const double* cv, const double* knot,
                             const double* args, double* P)
{
    if (cvdim < 1 || order < 1 || !cv || !P) return false;
    const int p = order - 1;
    std::vector<double> d(order * cvdim);
    for (int j = 0; j <= p; j++)
        for (int m = 0; m < cvdim; m++) d[j * cvdim + m] = cv[j * cv_stride + m];
    for (int r = 1; r <= p; r++) {
        const double x = args[r - 1];
        // j runs downwards so that d[j - 1] still holds the previous level when it is read.
        for (int j = p; j >= r; j--) {
            const double k0 = knot[j - 1], k1 = knot[p + j - r];
            // The interval encloses the span, so for ordered knots this fails only when the span
            // is empty.
            if (!(k1 > k0)) return false;
            const double a = (x - k0) / (k1 - k0);
            for (int m = 0; m < cvdim; m++)
                d[j * cvdim + m] = (1.0 - a) * d[(j - 1) * cvdim + m] + a * d[j * cvdim + m];
        }
    }
    for (int m = 0; m < cvdim; m++) P[m] = d[p * cvdim + m];
    return true;
}

namespace {

// New CVs of one span from blossoms of the given knot window (2p knots, CV i uses window[i..i+p-1]).
bool ReplaceSpanCVs(int cvdim, int order, int cv_stride, double* cv, const double* knot, const double* window)
{
    const int p = order - 1;
    // The blossoms all read the old control points, so results are collected here first. A failure
    // also leaves cv unchanged.
    std::vector<double> out(order * cvdim);
    for (int i = 0; i <= p; i++)
        if (!ON_EvaluateNurbsBlossom(cvdim, order, cv_stride, cv, knot, window + i, out.data() + i * cvdim))
            return false;
    for (int i = 0; i <= p; i++)
        for (int m = 0; m < cvdim; m++) cv[i * cv_stride + m] = out[i * cvdim + m];
    return true;
}

}  // namespace

// Replaces the control points by those of the part of the span before t when side is negative, or
// after t otherwise. The point at t becomes the last or the first control point respectively. The
// caller's knots are not changed and must be updated to match.
bool ON_EvaluateNurbsDeBoor(int cv_dim, int order, int cv_stride, double* cv, const double* knot, int side, double t)
{
    if (order < 2 || !cv || !knot || !(knot[order - 2] < knot[order - 1])) return false;
    const int p = order - 1;
    std::vector<double> window(2 * p);
    for (int i = 0; i < p; i++) {
        if (side < 0) {
            // For knots 0,0,1,1 and t = 0.25 the window is 0,0,0.25,0.25. The last control point
            // takes the arguments 0.25,0.25 and is therefore the point at t.
            window[i] = knot[i];
            window[p + i] = t;
        } else {
            window[i] = t;
            window[p + i] = knot[p + i];
        }
    }
    return ReplaceSpanCVs(cv_dim, order, cv_stride, cv, knot, window.data());
}

bool ON_ConvertNurbSpanToBezier(int cvdim, int order, int cvstride, double* cv, const double* knot, double t0,
                                double t1)
{
    // A single constant control point is already in Bezier form, so order 1 succeeds unchanged and
    // lower orders fail.
    if (order < 2) return order == 1;
    const int p = order - 1;
    std::vector<double> window(2 * p);
    for (int i = 0; i < p; i++) {
        // Control point i is the blossom at p - i copies of t0 and i copies of t1, which is what
        // defines a Bezier point on [t0,t1]. For p = 3, point 1 uses t0,t0,t1. The interval may
        // differ from the span itself, since the blossom extends the same polynomial.
        window[i] = t0;
        window[p + i] = t1;
    }
    return ReplaceSpanCVs(cvdim, order, cvstride, cv, knot, window.data());
}
