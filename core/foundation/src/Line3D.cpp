#include "kyfoundation/Line3D.h"

#include <cmath>

#include "kyfoundation/Matrix.h"

namespace Ky {

Line3D::Line3D(const ON_3dPoint& origin, const ON_3dVector& dir) : m_origin(origin), m_dir(dir)
{
    m_dir.Unitize();
}

bool Line3D::CalcNearestPoint(const ON_3dPoint& point, double& t) const
{
    t = ON_DotProduct(point - m_origin, m_dir);
    return true;
}

bool Line3D::IsParallel(const Line3D& other) const
{
    return ON_CrossProduct(m_dir, other.m_dir).Length() < std::sin(s_dAngleTole);
}

bool Line3D::CalcNearestPoint(const Line3D& other, double& t, double& tOther) const
{
    if (IsParallel(other)) return false;
    // t - c·tOther = a and -c·t + tOther = b, solved in single precision.
    const vector3 d1{ON_3dPoint(m_dir)}, d2{ON_3dPoint(other.m_dir)};
    const vector3 p1(m_origin), p2(other.m_origin);
    const float c = DotProduct(d1, d2);
    const float a = DotProduct(p2 - p1, d1);
    const float b = DotProduct(p1 - p2, d2);
    matrix22 inverse(1.0f, -c, -c, 1.0f);
    inverse.invert();
    t = inverse.e0 * a + inverse.e2 * b;
    tOther = inverse.e1 * a + inverse.e3 * b;
    return true;
}

bool Line3D::CreateBothPrpLine(const Line3D& other, Line3D& out) const
{
    double t = 0.0, tOther = 0.0;
    if (!CalcNearestPoint(other, t, tOther)) return false;
    out = Line3D(ParameterToPoint(t), ON_CrossProduct(m_dir, other.m_dir));
    return true;
}

}  // namespace Ky
