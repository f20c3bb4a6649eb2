#include "kyfoundation/RigidTransform.h"

#include <cmath>

namespace Ky {

namespace {

// The rotation of q made unit (k = 2 / |q|²; a zero quaternion gives the identity block).
ON_Xform RotationOf(const quaternion& q)
{
    const double n = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    const double k = n == 0.0 ? 0.0 : 2.0 / n;
    ON_Xform m;  // diagonal (0, 0, 0, 1)
    m.m_xform[0][0] = 1.0 - k * (q[1] * q[1] + q[2] * q[2]);
    m.m_xform[0][1] = k * (q[0] * q[1] + q[2] * q[3]);
    m.m_xform[0][2] = k * (q[0] * q[2] - q[1] * q[3]);
    m.m_xform[1][0] = k * (q[0] * q[1] - q[2] * q[3]);
    m.m_xform[1][1] = 1.0 - k * (q[0] * q[0] + q[2] * q[2]);
    m.m_xform[1][2] = k * (q[1] * q[2] + q[0] * q[3]);
    m.m_xform[2][0] = k * (q[0] * q[2] + q[1] * q[3]);
    m.m_xform[2][1] = k * (q[1] * q[2] - q[0] * q[3]);
    m.m_xform[2][2] = 1.0 - k * (q[0] * q[0] + q[1] * q[1]);
    m.m_xform[3][3] = 1.0;
    return m;
}

quaternion QuaternionOf(const ON_Xform& xf)
{
    const auto m = [&xf](int r, int c) { return xf.m_xform[r][c]; };
    quaternion q;
    const double t4 = m(0, 0) + m(1, 1) + m(2, 2) + m(3, 3);
    if (t4 >= 1.0) {
        const double s = 2.0 * std::sqrt(t4);
        q[3] = s / 4.0;
        q[0] = (m(1, 2) - m(2, 1)) / s;
        q[1] = (m(2, 0) - m(0, 2)) / s;
        q[2] = (m(0, 1) - m(1, 0)) / s;
        return q;
    }
    int i = m(0, 0) > m(1, 1) ? 0 : 1;
    if (m(2, 2) > m(i, i)) i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    const double s = 2.0 * std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1.0);
    q[i] = s / 4.0;
    q[j] = (m(j, i) + m(i, j)) / s;
    q[k] = (m(k, i) + m(i, k)) / s;
    q[3] = (m(j, k) - m(k, j)) / s;
    return q;
}

}  // namespace

void ComposeMatrixTranslateAfterRotate(const ON_3dVector& t, const quaternion& q, ON_Xform& out)
{
    out = ON_Xform::TranslationTransformation(t) * RotationOf(q);
}

void ComposeMatrixRotateAfterTranslate(const ON_3dVector& t, const quaternion& q, ON_Xform& out)
{
    out = RotationOf(q) * ON_Xform::TranslationTransformation(t);
}

void DecomposeMatrixTranslateAfterRotate(const ON_Xform& m, ON_3dVector& t, quaternion& q)
{
    t.Set(m.m_xform[0][3], m.m_xform[1][3], m.m_xform[2][3]);
    q = QuaternionOf(m);
}

void DecomposeMatrixRotateAfterTranslate(const ON_Xform& m, ON_3dVector& t, quaternion& q)
{
    const ON_Xform inverse = m.Inverse();
    const ON_3dVector moved(m.m_xform[0][3], m.m_xform[1][3], m.m_xform[2][3]);
    const auto row = [&](int r) {
        return inverse.m_xform[r][0] * moved.x + inverse.m_xform[r][1] * moved.y + inverse.m_xform[r][2] * moved.z;
    };
    t.Set(row(0), row(1), row(2));
    q = QuaternionOf(m);
}

void Interpol(double s, const ON_Xform& from, const ON_Xform& to, ON_Xform& out)
{
    ON_3dVector tFrom, tTo;
    quaternion qFrom, qTo, q;
    DecomposeMatrixTranslateAfterRotate(from, tFrom, qFrom);
    DecomposeMatrixTranslateAfterRotate(to, tTo, qTo);
    Interpol(s, qFrom, qTo, q);
    ComposeMatrixTranslateAfterRotate((1.0 - s) * tFrom + s * tTo, q, out);
}

}  // namespace Ky
