// NURBS forms of the circle, arc, sphere and cylinder, with openNURBS's control points and knots.
#include <algorithm>
#include <cmath>

#include "opennurbs_geometry.h"

namespace {

// The circle's 9 CVs in its plane: (r,0), (r,r), (0,r), ... with odd weights 1/sqrt(2), stored homogeneous.
void CircleCVs(const ON_Circle& c, ON_NurbsCurve& nc)
{
    // The corner weight cos(45 degrees) is what puts each quadratic span on the circle. With r = 1
    // the middle of the first span is (1 + sqrt(2)) / (2 + sqrt(2)) = 0.7071 in both coordinates.
    const double r = c.radius, w = 1.0 / std::sqrt(2.0);
    const double xy[8][2] = {{r, 0}, {r, r}, {0, r}, {-r, r}, {-r, 0}, {-r, -r}, {0, -r}, {r, -r}};
    for (int i = 0; i < 8; i++) {
        const ON_3dPoint P = c.plane.PointAt(xy[i][0], xy[i][1]);
        if (i % 2)
            nc.SetCV(i, ON_4dPoint(w * P.x, w * P.y, w * P.z, w));
        else
            nc.SetCV(i, ON_4dPoint(P.x, P.y, P.z, 1.0));
    }
    // Copying the first CV instead of evaluating it again makes the curve close exactly.
    ON_4dPoint first;
    nc.GetCV(0, first);
    nc.SetCV(8, first);
}

// Each quarter turn is one span, and the doubled knots make the curve pass through the CV at each
// quadrant point.
void CircleKnots(double* knot)
{
    const double k[10] = {0.0,   0.0,         0.5 * ON_PI, 0.5 * ON_PI, ON_PI,
                          ON_PI, 1.5 * ON_PI, 1.5 * ON_PI, 2.0 * ON_PI, 2.0 * ON_PI};
    for (int i = 0; i < 10; i++) knot[i] = k[i];
}

// Snaps a coordinate just beyond a multiple of 1/128 onto it (removes fuzz from cos/sin).
double Defuzz(double x)
{
    double i = 0.0;
    // modf truncates towards zero, so only an excess away from zero is caught: 0.5 + 1e-15 scales
    // to about 64 + 1.28e-13 and returns 0.5, while a value just short of 0.5 is returned
    // unchanged.
    const double f = std::modf(x * 128.0, &i);
    if (f != 0.0 && std::fabs(f) <= 1024.0 * ON_EPSILON) return i * (1.0 / 128.0);
    return x;
}

}  // namespace

int ON_Circle::GetNurbForm(ON_NurbsCurve& nc) const
{
    if (!IsValid() || !nc.Create(3, true, 3, 9)) return 0;
    CircleCVs(*this, nc);
    CircleKnots(nc.m_knot);
    // As in openNURBS, 2 means that the shape is exact but the NURBS parameter generally differs
    // from the angle inside a span.
    return 2;
}

int ON_Arc::GetNurbForm(ON_NurbsCurve& nc) const
{
    if (!IsValid()) return 0;
    const double A = AngleRadians(), a0 = m_angle[0], a1 = m_angle[1];
    // The small slack stops rounding noise from splitting a quarter or half turn further. An arc
    // of 270 degrees gets 4 spans of 67.5 degrees and 9 CVs.
    const double half_limit = (0.5 + ON_SQRT_EPSILON) * ON_PI;
    const int spans = A <= half_limit ? 1 : (A <= 2.0 * half_limit ? 2 : 4);
    const int cv_count = 2 * spans + 1;
    const double delta = A / spans;
    // Spans stay at about 90 degrees or less, so w is no smaller than about 0.707 and the division
    // by it below is well behaved.
    const double w = std::cos(0.5 * delta);
    if (!nc.Create(3, true, 3, cv_count)) return 0;
    const ON_3dPoint C = Center();
    for (int j = 0; j < cv_count; j++) {
        ON_3dPoint P;
        // The ends come from the arc's own end points, and a full circle reuses its start so that
        // it closes exactly.
        if (j == 0)
            P = StartPoint();
        else if (j == cv_count - 1)
            P = IsCircle() ? StartPoint() : EndPoint();
        else
            P = PointAt(a0 + (double(j) / (2 * spans)) * A);
        if (j % 2) {
            // Odd CVs sit where the span's end tangents meet: C + (M-C)/w, stored as M + (w-1)C.
            ON_3dPoint E = C + (P - C) * (1.0 / w);
            E.x = Defuzz(E.x);
            E.y = Defuzz(E.y);
            E.z = Defuzz(E.z);
            nc.SetCV(j, ON_4dPoint(E.x * w, E.y * w, E.z * w, w));
        } else
            nc.SetCV(j, ON_4dPoint(P.x, P.y, P.z, 1.0));
    }
    nc.m_knot[0] = nc.m_knot[1] = a0;
    for (int j = 1; j <= spans; j++) nc.m_knot[2 * j] = nc.m_knot[2 * j + 1] = nc.m_knot[2 * j - 2] + delta;
    // The last pair is overwritten because summing delta can miss a1 by rounding. A half turn from
    // 0 gets 0, 0, pi/2, pi/2, pi, pi.
    nc.m_knot[2 * spans] = nc.m_knot[2 * spans + 1] = a1;
    return 2;
}

int ON_Sphere::GetNurbForm(ON_NurbsSurface& ns) const
{
    if (!IsValid() || !ns.Create(3, true, 3, 3, 9, 5)) return 0;
    CircleKnots(ns.m_knot[0]);
    const double kv[6] = {-0.5 * ON_PI, -0.5 * ON_PI, 0.0, 0.0, 0.5 * ON_PI, 0.5 * ON_PI};
    for (int i = 0; i < 6; i++) ns.m_knot[1][i] = kv[i];
    const ON_3dVector x = radius * plane.xaxis, y = radius * plane.yaxis, z = radius * plane.zaxis;
    const ON_3dPoint O = plane.origin;
    // Corners of the square around the equator, in the same order as the circle's CVs; the columns
    // below run from pole to pole through them.
    const ON_3dPoint p[8] = {O + x, (O + x) + y, O + y, (O - x) + y, O - x, (O - x) - y, O - y, (O + x) - y};
    const ON_3dPoint south = O - z, north = O + z;
    const double w = 1.0 / std::sqrt(2.0);
    for (int i = 0; i < 8; i++) {
        const ON_3dPoint pts[5] = {south, p[i] - z, p[i], p[i] + z, north};
        // Each weight is the product of the longitude and latitude weights, so an odd column's
        // corner gets w * w = 0.5.
        const double even[5] = {1.0, w, 1.0, w, 1.0}, odd[5] = {w, 0.5, w, 0.5, w};
        for (int j = 0; j < 5; j++) {
            const double wt = (i % 2) ? odd[j] : even[j];
            ns.SetCV(i, j, ON_4dPoint(wt * pts[j].x, wt * pts[j].y, wt * pts[j].z, wt));
        }
    }
    // The last column repeats the first, closing the seam exactly.
    for (int j = 0; j < 5; j++) {
        ON_4dPoint P;
        ns.GetCV(0, j, P);
        ns.SetCV(8, j, P);
    }
    return 2;
}

int ON_Cylinder::GetNurbForm(ON_NurbsSurface& ns) const
{
    if (!IsFinite() || !circle.IsValid()) return 0;
    // Sorting the heights keeps the second knot vector increasing whichever way they are stored.
    const double h0 = std::min(height[0], height[1]), h1 = std::max(height[0], height[1]);
    ON_NurbsCurve n0, n1;
    if (!CircleAt(h0).GetNurbForm(n0) || !CircleAt(h1).GetNurbForm(n1) || !ns.Create(3, true, 3, 2, 9, 2)) return 0;
    // Both circles have the same knots and weights, so n0's knots serve for both and straight
    // rulings can join matching CVs.
    for (int i = 0; i < 10; i++) ns.m_knot[0][i] = n0.m_knot[i];
    ns.m_knot[1][0] = h0;
    ns.m_knot[1][1] = h1;
    for (int i = 0; i < 9; i++) {
        ON_4dPoint a, b;
        n0.GetCV(i, a);
        n1.GetCV(i, b);
        ns.SetCV(i, 0, a);
        ns.SetCV(i, 1, b);
    }
    return 2;
}
