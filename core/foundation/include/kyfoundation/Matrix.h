#pragma once
// Single-precision matrices stored column by column (OpenGL's order): entry (row r, column c) is
// component r of column c, and operator[](c) gives column c. Matrices apply to column vectors, M × v.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "kyfoundation/Vector.h"

namespace Ky {

struct matrix22 {
    // First column (e0, e1), second column (e2, e3).
    float e0 = 0.0f, e1 = 0.0f, e2 = 0.0f, e3 = 0.0f;

    matrix22() = default;
    matrix22(float a0, float a1, float a2, float a3) : e0(a0), e1(a1), e2(a2), e3(a3) {}

    float determinant() const { return e0 * e3 - e2 * e1; }
    // A singular matrix (determinant exactly 0) becomes the identity.
    matrix22& invert();
    friend bool operator==(const matrix22&, const matrix22&) = default;
};

matrix22 LoadIdentityMatrix22();

// The operations matrix33 and matrix44 share; Col is the column type.
template <class M, class Col, std::size_t N>
struct MatrixOps {
    Col col[N];

    static constexpr std::size_t size() { return N; }

    Col& operator[](std::size_t c) { return col[c]; }
    const Col& operator[](std::size_t c) const { return col[c]; }
    float& at(std::size_t r, std::size_t c) { return col[c][r]; }
    float at(std::size_t r, std::size_t c) const { return col[c][r]; }

    M& operator+=(const M& b)
    {
        for (std::size_t c = 0; c < N; ++c) col[c] += b.col[c];
        return self();
    }
    M& operator-=(const M& b)
    {
        for (std::size_t c = 0; c < N; ++c) col[c] -= b.col[c];
        return self();
    }
    M& operator*=(float s)
    {
        for (std::size_t c = 0; c < N; ++c) col[c] *= s;
        return self();
    }
    // Not guarded against 0.
    M& operator/=(float s)
    {
        for (std::size_t c = 0; c < N; ++c) col[c] /= s;
        return self();
    }
    // this = this × b: b applies first. Formed in a temporary, so b may be this matrix.
    M& operator*=(const M& b)
    {
        M product;
        for (std::size_t r = 0; r < N; ++r)
            for (std::size_t c = 0; c < N; ++c) {
                float s = 0.0f;
                for (std::size_t k = 0; k < N; ++k) s += at(r, k) * b.at(k, c);
                product.at(r, c) = s;
            }
        return self() = product;
    }
    M& identity()
    {
        for (std::size_t c = 0; c < N; ++c)
            for (std::size_t r = 0; r < N; ++r) at(r, c) = r == c ? 1.0f : 0.0f;
        return self();
    }
    M& transpose()
    {
        for (std::size_t c = 1; c < N; ++c)
            for (std::size_t r = 0; r < c; ++r) std::swap(at(r, c), at(c, r));
        return self();
    }
    // Gauss-Jordan elimination with partial pivoting; a singular matrix becomes the identity.
    M& invert()
    {
        float a[N][N], b[N][N];
        for (std::size_t r = 0; r < N; ++r)
            for (std::size_t c = 0; c < N; ++c) a[r][c] = at(r, c), b[r][c] = r == c ? 1.0f : 0.0f;
        for (std::size_t p = 0; p < N; ++p) {
            std::size_t q = p;
            for (std::size_t r = p + 1; r < N; ++r)
                if (std::fabs(a[r][p]) > std::fabs(a[q][p])) q = r;
            if (a[q][p] == 0.0f) return identity();
            for (std::size_t c = 0; c < N; ++c) std::swap(a[p][c], a[q][c]), std::swap(b[p][c], b[q][c]);
            const float pivot = a[p][p];
            for (std::size_t c = 0; c < N; ++c) a[p][c] /= pivot, b[p][c] /= pivot;
            for (std::size_t r = 0; r < N; ++r) {
                if (r == p) continue;
                const float f = a[r][p];
                for (std::size_t c = 0; c < N; ++c) a[r][c] -= f * a[p][c], b[r][c] -= f * b[p][c];
            }
        }
        for (std::size_t r = 0; r < N; ++r)
            for (std::size_t c = 0; c < N; ++c) at(r, c) = b[r][c];
        return self();
    }
    // "<prefix>matrixNN:" and one line per row, each with a tab as its prefix.
    void fprint(std::FILE* file, const char* prefix) const
    {
        std::fprintf(file, "%smatrix%zu%zu:\n", prefix, N, N);
        for (std::size_t r = 0; r < N; ++r) {
            Col row;
            for (std::size_t c = 0; c < N; ++c) row[c] = at(r, c);
            row.fprint(file, "\t");
        }
    }

    friend M operator*(M a, const M& b) { return a *= b; }
    friend Col operator*(const M& m, const Col& v)
    {
        Col out;
        for (std::size_t r = 0; r < N; ++r) {
            float s = 0.0f;
            for (std::size_t c = 0; c < N; ++c) s += m.at(r, c) * v[c];
            out[r] = s;
        }
        return out;
    }
    friend bool operator==(const M& a, const M& b)
    {
        for (std::size_t c = 0; c < N; ++c)
            if (!(a.col[c] == b.col[c])) return false;
        return true;
    }

protected:
    void fill(float v)
    {
        for (std::size_t c = 0; c < N; ++c)
            for (std::size_t r = 0; r < N; ++r) at(r, c) = v;
    }

private:
    M& self() { return static_cast<M&>(*this); }
};

struct matrix33 : MatrixOps<matrix33, vector3, 3> {
    matrix33() = default;
    // Every entry takes v.
    explicit matrix33(float v) { fill(v); }
    matrix33(const vector3& c0, const vector3& c1, const vector3& c2) : MatrixOps{{c0, c1, c2}} {}
};

struct matrix44 : MatrixOps<matrix44, vector4, 4> {
    matrix44() = default;
    // Every entry takes v.
    explicit matrix44(float v) { fill(v); }
    matrix44(const vector4& c0, const vector4& c1, const vector4& c2, const vector4& c3) : MatrixOps{{c0, c1, c2, c3}}
    {
    }
    // The 3×3 block, 0 in the added row and column, 1 at (3,3).
    explicit matrix44(const matrix33& m)
        : MatrixOps{{vector4(m[0]), vector4(m[1]), vector4(m[2]), vector4(0.0f, 0.0f, 0.0f, 1.0f)}}
    {
    }
};

matrix44 IdentityMatrix44();
matrix44 TranslateMatrix44(float x, float y, float z);
matrix44 ScaleMatrix44(float sx, float sy, float sz, float sw);
// Rotation by `angle` radians about the axis (made unit; a zero axis stays zero), glRotate's matrix.
matrix44 RotateRadMatrix44(const vector3& axis, float angle);
// Rotation about the named axis 'x', 'y' or 'z' (either case); another letter leaves the 3×3 block 0.
matrix44 RotateRadMatrix44(char axis, float angle);
// The rotation about the axis through `center`.
matrix44 RotateRadMatrix44(const vector3& center, const vector3& axis, float angle);
matrix44 TransposeMatrix44(const matrix44& m);
matrix44 InvertMatrix44(const matrix44& m);
// The matrices of glFrustum, glOrtho, gluPerspective (fovy in degrees) and gluLookAt.
matrix44 FrustumMatrix44(float left, float right, float bottom, float top, float nearVal, float farVal);
matrix44 OrthoMatrix44(float left, float right, float bottom, float top, float nearVal, float farVal);
matrix44 PerspectiveMatrix44(float fovy, float aspect, float nearVal, float farVal);
matrix44 LookAtMatrix44(const vector3& eye, const vector3& center, const vector3& up);
// Columns 0 to 2 are the axes, column 3 is (0, 0, 0, 1): a frame's local coordinates to its parent's.
matrix44 OrthoNormalMatrix44(const vector3& xAxis, const vector3& yAxis, const vector3& zAxis);

}  // namespace Ky
