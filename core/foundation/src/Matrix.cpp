#include "kyfoundation/Matrix.h"

#include "MatrixEntries.h"

namespace Ky {

namespace {

matrix44 ToMatrix44(const detail::Entries<float>& e)
{
    matrix44 m;
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c) m.at(r, c) = e[r][c];
    return m;
}

vector3 Unit(vector3 v)
{
    return v.normalize();
}

}  // namespace

matrix22& matrix22::invert()
{
    const float d = e0 * e3 - e1 * e2;
    if (d == 0.0f) return *this = LoadIdentityMatrix22();
    *this = matrix22(e3 / d, -e1 / d, -e2 / d, e0 / d);
    return *this;
}

matrix22 LoadIdentityMatrix22()
{
    return {1.0f, 0.0f, 0.0f, 1.0f};
}

matrix44 IdentityMatrix44()
{
    return ToMatrix44(detail::IdentityEntries<float>());
}

matrix44 TranslateMatrix44(float x, float y, float z)
{
    return ToMatrix44(detail::TranslateEntries(x, y, z));
}

matrix44 ScaleMatrix44(float sx, float sy, float sz, float sw)
{
    matrix44 m;
    m.at(0, 0) = sx, m.at(1, 1) = sy, m.at(2, 2) = sz, m.at(3, 3) = sw;
    return m;
}

matrix44 RotateRadMatrix44(const vector3& axis, float angle)
{
    const vector3 a = Unit(axis);
    return ToMatrix44(detail::RotateEntries(a.x, a.y, a.z, angle));
}

matrix44 RotateRadMatrix44(char axis, float angle)
{
    detail::Entries<float> e{};
    detail::RotateNamedEntries(e, axis, angle);
    return ToMatrix44(e);
}

matrix44 RotateRadMatrix44(const vector3& center, const vector3& axis, float angle)
{
    return TranslateMatrix44(center.x, center.y, center.z) * RotateRadMatrix44(axis, angle) *
           TranslateMatrix44(-center.x, -center.y, -center.z);
}

matrix44 TransposeMatrix44(const matrix44& m)
{
    matrix44 t = m;
    return t.transpose();
}

matrix44 InvertMatrix44(const matrix44& m)
{
    matrix44 i = m;
    return i.invert();
}

matrix44 FrustumMatrix44(float left, float right, float bottom, float top, float nearVal, float farVal)
{
    return ToMatrix44(detail::FrustumEntries(left, right, bottom, top, nearVal, farVal));
}

matrix44 OrthoMatrix44(float left, float right, float bottom, float top, float nearVal, float farVal)
{
    return ToMatrix44(detail::OrthoEntries(left, right, bottom, top, nearVal, farVal));
}

matrix44 PerspectiveMatrix44(float fovy, float aspect, float nearVal, float farVal)
{
    return ToMatrix44(detail::PerspectiveEntries(fovy, aspect, nearVal, farVal));
}

matrix44 LookAtMatrix44(const vector3& eye, const vector3& center, const vector3& up)
{
    const auto rotation = detail::LookAtRotationEntries<float>(center - eye, up, Unit, CrossProduct);
    return ToMatrix44(rotation) * TranslateMatrix44(-eye.x, -eye.y, -eye.z);
}

matrix44 OrthoNormalMatrix44(const vector3& xAxis, const vector3& yAxis, const vector3& zAxis)
{
    return ToMatrix44(detail::OrthoNormalEntries<float>(xAxis, yAxis, zAxis));
}

}  // namespace Ky
