#include "kyhlr/HLRMatrix.h"

#include <cmath>

#include "kyhlr/HLRError.h"

namespace KyHLR {

namespace {

// Determinant of the 3×3 minor of m without row r and column c.
double minor3(double const (&m)[4][4], int r, int c)
{
    int rows[3], cols[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != r) rows[k++] = i;
    for (int j = 0, k = 0; j < 4; ++j)
        if (j != c) cols[k++] = j;
    auto const a = [&](int i, int j) { return m[rows[i]][cols[j]]; };
    return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) - a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
           a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

double cofactor(double const (&m)[4][4], int r, int c)
{
    return ((r + c) % 2 ? -1.0 : 1.0) * minor3(m, r, c);
}

}  // namespace

HLRMatrix4x4& HLRMatrix4x4::operator/=(double s)
{
    if (std::fabs(s) < 1e-12) throw HLRError("HLRMatrix4x4::operator/=(): Devided by zero.", "HLRMatrix4x4", 112);
    for (auto& row : m_e)
        for (double& v : row) v /= s;
    return *this;
}

HLRMatrix3x3 HLRMatrix4x4::getRotateMatrix() const
{
    HLRMatrix3x3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.element(i, j, m_e[i][j]);
    return r;
}

double HLRMatrix4x4::determinant() const
{
    double det = 0.0;
    for (int j = 0; j < 4; ++j) det += m_e[0][j] * cofactor(m_e, 0, j);
    return det;
}

bool HLRMatrix4x4::invert(double tolerance)
{
    double const det = determinant();
    if (tolerance > std::fabs(det)) return false;
    double const inv = 1.0 / det;
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i][j] = cofactor(m_e, j, i) * inv;
    elements(r);
    return true;
}

}  // namespace KyHLR
