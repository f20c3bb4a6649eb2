#include "kyfoundation/XformBuilders.h"

#include "MatrixEntries.h"

namespace Ky {

namespace {

ON_Xform ToXform(const detail::Entries<double>& e)
{
    ON_Xform m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m_xform[r][c] = e[r][c];
    return m;
}

ON_3dVector Unit(ON_3dVector v)
{
    v.Unitize();
    return v;
}

ON_3dVector Cross(const ON_3dVector& a, const ON_3dVector& b)
{
    return ON_CrossProduct(a, b);
}

}  // namespace

ON_Xform TranslateMatrix(double x, double y, double z)
{
    return ToXform(detail::TranslateEntries(x, y, z));
}

ON_Xform RotateRadMatrix(const ON_3dVector& axis, double angle)
{
    const ON_3dVector a = Unit(axis);
    return ToXform(detail::RotateEntries(a.x, a.y, a.z, angle));
}

ON_Xform RotateRadMatrix(char axis, double angle)
{
    // Starts from the default ON_Xform (diagonal 0, 0, 0, 1).
    const ON_Xform start;
    detail::Entries<double> e;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) e[r][c] = start.m_xform[r][c];
    detail::RotateNamedEntries(e, axis, angle);
    return ToXform(e);
}

ON_Xform RotateRadMatrix(const ON_3dVector& center, const ON_3dVector& axis, double angle)
{
    return TranslateMatrix(center.x, center.y, center.z) * RotateRadMatrix(axis, angle) *
           TranslateMatrix(-center.x, -center.y, -center.z);
}

ON_Xform FrustumMatrix(double left, double right, double bottom, double top, double nearVal, double farVal)
{
    return ToXform(detail::FrustumEntries(left, right, bottom, top, nearVal, farVal));
}

ON_Xform OrthoMatrix(double left, double right, double bottom, double top, double nearVal, double farVal)
{
    return ToXform(detail::OrthoEntries(left, right, bottom, top, nearVal, farVal));
}

ON_Xform PerspectiveMatrix(double fovy, double aspect, double nearVal, double farVal)
{
    return ToXform(detail::PerspectiveEntries(fovy, aspect, nearVal, farVal));
}

ON_Xform LookAtMatrix(const ON_3dPoint& eye, const ON_3dPoint& center, const ON_3dVector& up)
{
    const auto rotation = detail::LookAtRotationEntries<double>(center - eye, up, Unit, Cross);
    return ToXform(rotation) * ON_Xform::TranslationTransformation(-ON_3dVector(eye));
}

ON_Xform OrthoNormalMatrix(const ON_3dVector& xAxis, const ON_3dVector& yAxis, const ON_3dVector& zAxis)
{
    return ToXform(detail::OrthoNormalEntries<double>(xAxis, yAxis, zAxis));
}

}  // namespace Ky
