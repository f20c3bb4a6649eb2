#pragma once
#include "kyhlr/HLRVector.h"

namespace KyHLR {

// N×N doubles, row-major: element (i, j) is row i, column j. Products sum from 0.0 in index order.
template <int N>
class HLRSquareMatrix {
public:
    HLRSquareMatrix() = default;
    explicit HLRSquareMatrix(double const (*elements)[N]) { this->elements(elements); }

    double element(int i, int j) const { return m_e[i][j]; }
    void element(int i, int j, double value) { m_e[i][j] = value; }
    void elements(double const (*src)[N])
    {
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j) m_e[i][j] = src[i][j];
    }
    void getElements(double (*dst)[N]) const
    {
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j) dst[i][j] = m_e[i][j];
    }

    bool operator==(HLRSquareMatrix const& m) const
    {
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
                if (!(m_e[i][j] == m.m_e[i][j])) return false;
        return true;
    }
    bool operator!=(HLRSquareMatrix const& m) const { return !(*this == m); }

protected:
    void multiply(HLRSquareMatrix const& n)
    {
        double r[N][N];
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j) {
                double sum = 0.0;
                for (int k = 0; k < N; ++k) sum += m_e[i][k] * n.m_e[k][j];
                r[i][j] = sum;
            }
        elements(r);
    }
    void scale(double s)
    {
        for (auto& row : m_e)
            for (double& v : row) v *= s;
    }

    double m_e[N][N] = {};
};

using HLRMatrix2x2 = HLRSquareMatrix<2>;
using HLRMatrix3x3 = HLRSquareMatrix<3>;

class HLRMatrix4x4 : public HLRSquareMatrix<4> {
public:
    HLRMatrix4x4() = default;
    explicit HLRMatrix4x4(double const (*elements)[4]) : HLRSquareMatrix<4>(elements) {}

    HLRMatrix4x4 operator*(HLRMatrix4x4 const& n) const { return HLRMatrix4x4(*this) *= n; }
    HLRMatrix4x4& operator*=(HLRMatrix4x4 const& n)
    {
        multiply(n);
        return *this;
    }
    HLRVector4D operator*(HLRVector4D const& v) const { return v * *this; }
    HLRMatrix4x4 operator*(double s) const { return HLRMatrix4x4(*this) *= s; }
    HLRMatrix4x4& operator*=(double s)
    {
        scale(s);
        return *this;
    }
    HLRMatrix4x4 operator/(double s) const { return HLRMatrix4x4(*this) /= s; }
    // Throws HLRError for a divisor below 1e-12 in magnitude and then leaves the matrix unchanged.
    HLRMatrix4x4& operator/=(double s);

    HLRMatrix3x3 getRotateMatrix() const;
    // In-place inverse through the adjugate; false (matrix unchanged) when |det| is below the tolerance.
    bool invert(double tolerance);
    double determinant() const;
};

}  // namespace KyHLR
