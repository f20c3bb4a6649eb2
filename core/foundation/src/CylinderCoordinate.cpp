#include "kyfoundation/CylinderCoordinate.h"

#include <cmath>

namespace Ky {

CylinderCoordinate::CylinderCoordinate(const Line3D& axis, const ON_3dVector& refDir) : m_axis(axis)
{
    const ON_3dVector& d = m_axis.GetDir();
    m_refDir = refDir - ON_DotProduct(refDir, d) * d;
    m_refDir.Unitize();
}

void CylinderCoordinate::Convert(const Coord& coord, ON_3dPoint& point) const
{
    const ON_3dVector side = ON_CrossProduct(m_axis.GetDir(), m_refDir);
    point = m_axis.ParameterToPoint(coord.dHeight) +
            coord.dRadius * (std::cos(coord.dAngle) * m_refDir + std::sin(coord.dAngle) * side);
}

void CylinderCoordinate::Convert(const ON_3dPoint& point, Coord& coord) const
{
    m_axis.CalcNearestPoint(point, coord.dHeight);
    ON_3dVector v = point - m_axis.ParameterToPoint(coord.dHeight);
    coord.dRadius = v.Length();
    v.Unitize();
    coord.dAngle = std::atan2(ON_DotProduct(ON_CrossProduct(m_refDir, v), m_axis.GetDir()), ON_DotProduct(m_refDir, v));
}

}  // namespace Ky
