/*
 * Tests an unbounded line against one triangle in two independent ways. The first compares the
 * signs of triple products and leaves the crossing parameter to a separate plane intersection; the
 * second solves for the parameter and the barycentric coordinates together. In both, the border
 * counts as a hit and either winding is accepted.
 */
#include "kygeometry/LineTriangleIntersection.h"

namespace Ky {

bool IsIntersectLineTriangle(const ON_Line& line, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c)
{
    const ON_3dVector d = line.to - line.from;
    if (d.Length() == 0.0) return false;
    const ON_3dVector pa = a - line.from, pb = b - line.from, pc = c - line.from;
    // The signs of the triple products tell on which side of each edge the line passes.
    const double s1 = ON_CrossProduct(pa, pb) * d;
    const double s2 = ON_CrossProduct(pb, pc) * d;
    // A zero product passes both tests it takes part in, so all three pairs are needed: 1, 0, -1
    // is rejected only by the last.
    if (s1 * s2 < 0.0) return false;
    const double s3 = ON_CrossProduct(pc, pa) * d;
    if (s3 * s2 < 0.0) return false;
    return !(s3 * s1 < 0.0);
}

bool CalcIntersectionLineTriangle(const ON_Line& line, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c,
                                  double& s)
{
    if (!IsIntersectLineTriangle(line, a, b, c)) return false;
    return ON_Intersect(line, ON_Plane(a, b, c), &s);
}

bool KyaCalcIntersectionLineTriangle(double epsilon, const ON_Line& line, const ON_3dPoint& a, const ON_3dPoint& b,
                                     const ON_3dPoint& c, double& s, double& u, double& v)
{
    const ON_3dVector e1 = b - a, e2 = c - a, d = line.to - line.from;
    const ON_3dVector pvec = ON_CrossProduct(d, e2);
    const double det = e1 * pvec;
    const ON_3dVector tvec = line.from - a;
    const ON_3dVector qvec = ON_CrossProduct(tvec, e1);
    double uu = 0.0, vv = 0.0;
    // Comparing with det itself puts off the division until a hit is certain. A negative det, from
    // the opposite winding, flips each comparison.
    if (det > epsilon) {
        uu = tvec * pvec;
        if (uu < 0.0 || uu > det) return false;
        vv = d * qvec;
        if (vv < 0.0 || uu + vv > det) return false;
    } else if (det < -epsilon) {
        uu = tvec * pvec;
        if (uu > 0.0 || uu < det) return false;
        vv = d * qvec;
        if (vv > 0.0 || uu + vv < det) return false;
    } else {
        return false;
    }
    // For a = (0,0,0), b = (1,0,0), c = (0,1,0) and a line from (0.25,0.25,1) to (0.25,0.25,-1),
    // det is 2 and uu and vv are 0.5, so s = 0.5 and u = v = 0.25.
    const double inv = 1.0 / det;
    s = (e2 * qvec) * inv;
    u = uu * inv;
    v = vv * inv;
    return true;
}

}  // namespace Ky
