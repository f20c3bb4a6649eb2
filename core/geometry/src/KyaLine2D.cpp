/*
 * Finds where two parametric 2D lines cross and where a point projects onto one, with parameters
 * counted in units of the direction vector, which need not have unit length.
 */
#include "kygeometry/KyaLine2D.h"

#include <cmath>

namespace Ky {

bool KyaLine2D::CalcIntersection(const KyaLine2D& other, double* t, double* s) const
{
    const ON_2dVector& d1 = m_dir;
    const ON_2dVector& d2 = other.m_dir;
    const double det = d1.x * d2.y - d1.y * d2.x;
    if (std::fabs(det) < 1e-12) return false;
    const ON_2dVector w = (m_origin - other.m_origin) / det;
    if (t) *t = w.y * d2.x - w.x * d2.y;
    if (s) *s = w.y * d1.x - w.x * d1.y;
    return true;
}

bool KyaLine2D::CalcPrpPoint(const ON_2dPoint& p, ON_2dPoint* foot, double* t, double* signedDistance) const
{
    const double len = m_dir.Length();
    if (len < 1e-12) return false;
    const double param = ((p - m_origin) * m_dir) / (len * len);
    const ON_2dPoint f = m_origin + param * m_dir;
    const ON_2dVector u = m_dir / len;
    const ON_2dVector r = f - p;
    if (foot) *foot = f;
    if (t) *t = param;
    // Positive lies to the left of the direction: for a line through the origin along (1,0) and p
    // = (0,1), r is (0,-1) and the result is 1.
    if (signedDistance) *signedDistance = r.x * u.y - r.y * u.x;
    return true;
}

}  // namespace Ky
