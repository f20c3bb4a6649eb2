/*
 * Computes the point, partial derivatives and unit normal of a Bezier patch at a parameter pair.
 * Corners are read straight from the control points; all other parameters go through
 * tensor-product sums of Bernstein values. Where a derivative vanishes, as at a pole, a substitute
 * direction is chosen before the cross product, in an order that keeps the orientation of du x dv.
 */
#include "kygeometry/BezierSurfaceFormulas.h"

#include <algorithm>
#include <cmath>

#include "kygeometry/BernsteinBasis.h"

namespace Ky {

namespace {

// Bernstein values of degree n at t and their derivatives, exact also at t = 0 and t = 1; any degree.
struct Bernstein {
    BernsteinRow value;
    BernsteinRow slope;

    Bernstein(int n, double t, bool slopes)
    {
        if (n < 0) return;
        if (!slopes) {
            BernsteinValues(std::size_t(n), t, value);
            return;
        }
        BernsteinRow lower;
        BernsteinValues(std::size_t(n), t, value, &lower);
        // d/dt B(n, i) = n (B(n - 1, i - 1) - B(n - 1, i)).
        slope.assign(std::size_t(n) + 1, 0.0);
        // Each lower value is taken from one slope and added to the next, so the slopes sum to
        // zero. For n = 2 and t = 0.25, lower = {0.75, 0.25} gives slopes -1.5, 1 and 0.5.
        for (int k = 0; k < n; ++k) {
            const double b = double(n) * lower[std::size_t(k)];
            slope[std::size_t(k)] -= b;
            slope[std::size_t(k) + 1] += b;
        }
    }
};

ON_3dPoint Euclidean(ON_BezierSurface const& patch, int i, int j)
{
    ON_3dPoint p(0.0, 0.0, 0.0);
    patch.GetCV(i, j, p);
    return p;
}

// Point and first partial derivatives by the tensor-product sums and the quotient rule.
void Evaluate(ON_BezierSurface const& patch, double u, double v, bool derivatives, ON_3dPoint& point, ON_3dVector& du,
              ON_3dVector& dv)
{
    const int n = patch.Degree(0), m = patch.Degree(1);
    const Bernstein bu(n, u, derivatives), bv(m, v, derivatives);
    double x[4] = {0, 0, 0, 0}, xu[4] = {0, 0, 0, 0}, xv[4] = {0, 0, 0, 0};
    // Straight from the CV array: this runs for every cell and vertex of a tessellation.
    const int dim = std::min(patch.m_dim, 3);
    const bool rational = patch.m_is_rat != 0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j) {
            double const* cv = patch.m_cv + i * patch.m_cv_stride[0] + j * patch.m_cv_stride[1];
            // The weight is stored behind the m_dim coordinates. A non-rational patch gets weight
            // 1, so the quotients below serve both kinds.
            double c[4] = {0.0, 0.0, 0.0, rational ? cv[patch.m_dim] : 1.0};
            for (int k = 0; k < dim; ++k) c[k] = cv[k];
            const double b = bu.value[i] * bv.value[j];
            for (int k = 0; k < 4; ++k) x[k] += b * c[k];
            if (derivatives) {
                const double bU = bu.slope[i] * bv.value[j], bV = bu.value[i] * bv.slope[j];
                for (int k = 0; k < 4; ++k) {
                    xu[k] += bU * c[k];
                    xv[k] += bV * c[k];
                }
            }
        }
    point = ON_3dPoint(x[0] / x[3], x[1] / x[3], x[2] / x[3]);
    if (!derivatives) return;
    // From X = P W follows P' = (X' - P W') / W, which is why the point must be finished first.
    du = ON_3dVector((xu[0] - point.x * xu[3]) / x[3], (xu[1] - point.y * xu[3]) / x[3],
                     (xu[2] - point.z * xu[3]) / x[3]);
    dv = ON_3dVector((xv[0] - point.x * xv[3]) / x[3], (xv[1] - point.y * xv[3]) / x[3],
                     (xv[2] - point.z * xv[3]) / x[3]);
}

ON_3dVector Unit(ON_3dVector n)
{
    n.Unitize();
    return n;
}

void CornerRule(ON_BezierSurface const& patch, bool uHigh, bool vHigh, ON_3dPoint* point, ON_3dVector* du,
                ON_3dVector* dv, ON_3dVector* normal)
{
    const int i = uHigh ? patch.Degree(0) : 0, j = vHigh ? patch.Degree(1) : 0;
    // The neighbouring control point lies inwards: index 1 from the low end, degree - 1 from the
    // high end. Both degrees must be at least 1.
    const int i2 = i > 0 ? i - 1 : 1, j2 = j > 0 ? j - 1 : 1;
    const ON_3dPoint p = Euclidean(patch, i, j);
    const ON_3dVector toU = Euclidean(patch, i2, j) - p, toV = Euclidean(patch, i, j2) - p;
    if (point) *point = p;
    // At a corner du and dv are plain control point differences pointing into the patch, without
    // the degree factor.
    if (du) *du = toU;
    if (dv) *dv = toV;
    if (!normal) return;
    const ON_3dVector diagonal = Euclidean(patch, i2, j2) - p;
    // On a collapsed side the neighbour coincides with the corner, so the diagonal control point
    // supplies the direction. The limit is on the squared length: 1e-12 means 1e-6.
    ON_3dVector a = toU * toU < 1e-12 ? diagonal : toU;
    ON_3dVector b = toV * toV < 1e-12 ? diagonal : toV;
    // At a high end the difference runs against the rising parameter; flipping it keeps the normal
    // on the same side at all four corners.
    if (i > 0) a = -a;
    if (j > 0) b = -b;
    *normal = Unit(ON_CrossProduct(a, b));
}

bool Near(double x, double target)
{
    return std::fabs(x - target) < 1e-8;
}

}  // namespace

void CalcPointNormal(ON_BezierSurface const* patch, ON_2dPoint const& uv, ON_3dPoint* point, ON_3dVector* du,
                     ON_3dVector* dv, ON_3dVector* normal)
{
    if (!patch || (!point && !du && !dv && !normal)) return;
    const double u = uv.x, v = uv.y;
    if ((Near(u, 0.0) || Near(u, 1.0)) && (Near(v, 0.0) || Near(v, 1.0))) {
        CornerRule(*patch, Near(u, 1.0), Near(v, 1.0), point, du, dv, normal);
        return;
    }
    ON_3dPoint p;
    ON_3dVector pu, pv;
    const bool derivatives = du || dv || normal;
    Evaluate(*patch, u, v, derivatives, p, pu, pv);
    if (point) *point = p;
    if (du) *du = pu;
    if (dv) *dv = pv;
    if (!normal) return;
    // Poles: a vanishing derivative is replaced by a chord across the patch, or by the derivatives of
    // the other direction at the two ends.
    ON_3dVector a = pu, b = pv;
    if (a * a < 1e-12) {
        ON_3dPoint p0, p1;
        ON_3dVector u0, v0, u1, v1;
        Evaluate(*patch, 0.0, v, true, p0, u0, v0);
        Evaluate(*patch, 1.0, v, true, p1, u1, v1);
        a = p1 - p0;
        // The chord from u = 0 to u = 1 is shorter than 1e-3 too, so the row is taken as a pole in
        // v and the v derivatives at its two ends span the tangent plane. Near v = 0, du runs
        // along v1 - v0, and (v1 - v0) x v0 = v1 x v0. Near v = 1 the derivatives point towards
        // the pole, which reverses the order.
        if (a * a < 1e-6) {
            a = v < 0.5 ? v1 : v0;
            b = v < 0.5 ? v0 : v1;
        }
    }
    // This tests b after the block above may have replaced it.
    if (b * b < 1e-12) {
        ON_3dPoint p0, p1;
        ON_3dVector u0, v0, u1, v1;
        Evaluate(*patch, u, 0.0, true, p0, u0, v0);
        Evaluate(*patch, u, 1.0, true, p1, u1, v1);
        b = p1 - p0;
        // The same for a pole in u, with the factors swapped: near u = 0, dv runs along u1 - u0,
        // and u0 x (u1 - u0) = u0 x u1.
        if (b * b < 1e-6) {
            a = u < 0.5 ? u0 : u1;
            b = u < 0.5 ? u1 : u0;
        }
    }
    *normal = Unit(ON_CrossProduct(a, b));
}

}  // namespace Ky
