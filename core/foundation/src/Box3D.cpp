#include "kyfoundation/Box3D.h"

namespace Ky {

ON_3dPoint Box3D::GetCorner(int i) const
{
    if (i < 0 || i > 7) return ON_3dPoint();
    return ON_3dPoint(i & 1 ? m_max.x : m_min.x, i & 2 ? m_max.y : m_min.y, i >= 4 ? m_max.z : m_min.z);
}

void Box3D::Extend(const ON_3dPoint& p)
{
    Extend(Box3D(p, p));
}

void Box3D::Extend(const Box3D& other)
{
    for (int k = 0; k < 3; ++k) {
        if (other.m_min[k] < m_min[k]) m_min[k] = other.m_min[k];
        if (other.m_max[k] > m_max[k]) m_max[k] = other.m_max[k];
    }
}

void Box3D::Expand(double dx, double dy, double dz)
{
    const ON_3dVector d(dx, dy, dz);
    m_min -= d;
    m_max += d;
}

Box3D TransformBox(const ON_Xform& xform, const Box3D& box)
{
    const ON_3dPoint first = xform * box.GetCorner(0);
    Box3D out(first, first);
    for (int i = 1; i < 8; ++i) out.Extend(xform * box.GetCorner(i));
    return out;
}

}  // namespace Ky
