#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "kyfoundation/Matrix.h"
#include "kyfoundation/Quaternion.h"

using namespace Ky;

namespace {

void ExpectNear(const matrix44& a, const matrix44& b, float tol)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.at(r, c), b.at(r, c), tol) << "(" << r << "," << c << ")";
}

template <class M>
std::string Printed(const M& m, const char* prefix)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&buffer, &size);
    m.fprint(file, prefix);
    std::fclose(file);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

}  // namespace

TEST(Vector, ConstructorsAndIndexing)
{
    const vector2 v2(1, 2);
    EXPECT_EQ(vector3(v2), vector3(1, 2, 0));
    EXPECT_EQ(vector4(v2), vector4(1, 2, 0, 0));
    EXPECT_EQ(vector4(vector3(1, 2, 3)), vector4(1, 2, 3, 0));
    vector4 v(1, 2, 3, 4);
    v[1] = 5;
    EXPECT_EQ(v.y, 5);
    // Every index past z gives w.
    EXPECT_EQ(v[3], 4);
    EXPECT_EQ(v[7], 4);

    vector3i i;
    EXPECT_EQ(i, vector3i(0, 0, 0));
    i[2] = 1ull << 40;
    EXPECT_EQ(i[2], 1ull << 40);
}

TEST(Vector, ArithmeticLengthAndNormalize)
{
    vector3 v(3, 4, 0);
    EXPECT_FLOAT_EQ(v.length(), 5);
    EXPECT_FLOAT_EQ(v.lengthSqr(), 25);
    v += vector3(1, 1, 1);
    v -= vector3(1, 1, 0);
    EXPECT_EQ(v, vector3(3, 4, 1));
    v *= 2;
    v /= 4;
    EXPECT_EQ(v, vector3(1.5f, 2, 0.5f));
    v.set(0, 0, 0);
    EXPECT_TRUE(v.isZero());
    EXPECT_TRUE(v.normalize().isZero());
    EXPECT_FALSE(vector4(0, 0, 0, -0.0f + 1e-30f).isZero());
    vector2 u(0, -2);
    EXPECT_EQ(u.normalize(), vector2(0, -1));
}

TEST(Vector, FreeFunctions)
{
    EXPECT_EQ(CrossProduct(vector3(1, 0, 0), vector3(0, 1, 0)), vector3(0, 0, 1));
    EXPECT_EQ(CrossProduct(vector3(0, 1, 0), vector3(1, 0, 0)), vector3(0, 0, -1));
    EXPECT_FLOAT_EQ(DotProduct(vector4(1, 2, 3, 4), vector4(1, 1, 1, 1)), 10);
    EXPECT_FLOAT_EQ(DotProduct(vector2(1, 2), vector2(3, 4)), 11);
    EXPECT_TRUE(Normalized(vector3()).isZero());
    EXPECT_EQ(Normalized(vector2(0, 3)), vector2(0, 1));
    // Exactly the tolerance apart is not near.
    EXPECT_FALSE(NearlyEquals(vector3(0, 0, 0), vector3(0, 0.5f, 0), 0.5f));
    EXPECT_TRUE(NearlyEquals(vector3(0, 0, 0), vector3(0, 0.49f, 0), 0.5f));
    const vector3 p(1, -2, 3);
    EXPECT_EQ(ConvertToVector3(ConvertToVector4(p)), p);
    EXPECT_EQ(ConvertToVector3(vector4(2, 4, 6, 2)), vector3(1, 2, 3));
}

TEST(Vector, Fprint)
{
    EXPECT_EQ(Printed(vector2(1, 2), "v "), "v vector2: <1.000000, 2.000000>\n");
    EXPECT_EQ(Printed(vector4(1, 2, 3, -4), ""), "vector4: <1.000000, 2.000000, 3.000000, -4.000000>\n");
}

TEST(Matrix, LayoutIsColumnMajor)
{
    matrix44 t = TranslateMatrix44(1, 2, 3);
    EXPECT_EQ(t[3], vector4(1, 2, 3, 1));
    EXPECT_EQ(t.at(0, 3), 1);
    // Column storage is contiguous, as OpenGL takes it.
    static_assert(sizeof(matrix44) == 16 * sizeof(float));
    EXPECT_EQ(reinterpret_cast<const float*>(&t)[12], 1);
    EXPECT_EQ(IdentityMatrix44() * t * vector4(0, 0, 0, 1), vector4(1, 2, 3, 1));
}

TEST(Matrix, ConstructorsAndIdentity)
{
    const matrix33 m3(vector3(1, 2, 3), vector3(4, 5, 6), vector3(7, 8, 9));
    EXPECT_EQ(m3.at(2, 1), 6);
    const matrix44 m4(m3);
    EXPECT_EQ(m4[0], vector4(1, 2, 3, 0));
    EXPECT_EQ(m4[3], vector4(0, 0, 0, 1));
    EXPECT_EQ(m4.at(3, 0), 0);
    const matrix44 all(2.5f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(all.at(r, c), 2.5f);
    matrix33 id(7.0f);
    EXPECT_EQ(id.identity(), matrix33(vector3(1, 0, 0), vector3(0, 1, 0), vector3(0, 0, 1)));
    matrix44 sum = IdentityMatrix44();
    sum += IdentityMatrix44();
    sum -= matrix44(1.0f);
    sum *= 2;
    sum /= 4;
    EXPECT_EQ(sum.at(0, 0), 0.5f);
    EXPECT_EQ(sum.at(0, 1), -0.5f);
}

TEST(Matrix, ProductAppliesTheRightOperandFirst)
{
    matrix44 m = TranslateMatrix44(1, 2, 3);
    m *= ScaleMatrix44(2, 2, 2, 1);
    EXPECT_EQ(m * vector4(1, 1, 1, 1), vector4(3, 4, 5, 1));
    // Multiplying a matrix by itself uses a temporary.
    matrix44 t = TranslateMatrix44(1, 0, 0);
    t *= t;
    EXPECT_EQ(t, TranslateMatrix44(2, 0, 0));
    matrix33 a(vector3(0, 1, 0), vector3(-1, 0, 0), vector3(0, 0, 1));  // 90 degrees about z
    a *= a;
    EXPECT_EQ(a * vector3(1, 0, 0), vector3(-1, 0, 0));
}

TEST(Matrix, TransposeAndScale)
{
    const matrix44 t = TransposeMatrix44(TranslateMatrix44(1, 2, 3));
    EXPECT_EQ(t[0], vector4(1, 0, 0, 1));
    EXPECT_EQ(t.at(3, 2), 3);
    matrix33 m(vector3(1, 2, 3), vector3(4, 5, 6), vector3(7, 8, 9));
    m.transpose();
    EXPECT_EQ(m[0], vector3(1, 4, 7));
    const matrix44 s = ScaleMatrix44(1, 2, 3, 4);
    EXPECT_EQ(s[3], vector4(0, 0, 0, 4));
}

TEST(Matrix, Inversion)
{
    // Well conditioned.
    matrix44 m = TranslateMatrix44(1, -2, 3) * RotateRadMatrix44(vector3(1, 1, 0), 0.7f) * ScaleMatrix44(2, 3, 0.5f, 1);
    ExpectNear(InvertMatrix44(m) * m, IdentityMatrix44(), 1e-5f);
    // A zero column gives the identity.
    matrix44 z = m;
    z[2] = vector4();
    EXPECT_EQ(z.invert(), IdentityMatrix44());
    matrix33 z3(vector3(1, 2, 3), vector3(2, 4, 6), vector3(0, 0, 1));
    EXPECT_EQ(z3.invert(), matrix33(vector3(1, 0, 0), vector3(0, 1, 0), vector3(0, 0, 1)));
    // A permutation needs row swaps (zero pivots on the diagonal).
    const matrix44 p(vector4(0, 0, 1, 0), vector4(1, 0, 0, 0), vector4(0, 1, 0, 0), vector4(0, 0, 0, 1));
    EXPECT_EQ(InvertMatrix44(p), TransposeMatrix44(p));
    matrix33 p3(vector3(0, 1, 0), vector3(0, 0, 1), vector3(1, 0, 0));
    matrix33 p3t = p3;
    p3t.transpose();
    EXPECT_EQ(p3.invert(), p3t);
}

TEST(Matrix, Matrix22)
{
    matrix22 m(1, 2, 3, 4);
    EXPECT_FLOAT_EQ(m.determinant(), -2);
    m.invert();
    EXPECT_EQ(m, matrix22(-2, 1, 1.5f, -0.5f));
    matrix22 singular(1, 2, 2, 4);
    EXPECT_EQ(singular.determinant(), 0);
    EXPECT_EQ(singular.invert(), LoadIdentityMatrix22());
}

TEST(Matrix, Rotations)
{
    const float a = 0.3f;
    for (const auto& [letter, axis] :
         {std::pair{'x', vector3(1, 0, 0)}, {'y', vector3(0, 1, 0)}, {'z', vector3(0, 0, 1)}}) {
        SCOPED_TRACE(letter);
        ExpectNear(RotateRadMatrix44(letter, a), RotateRadMatrix44(axis, a), 1e-7f);
        EXPECT_EQ(RotateRadMatrix44(letter, a), RotateRadMatrix44(static_cast<char>(std::toupper(letter)), a));
    }
    // Counter-clockwise about z: x goes to y. A non-unit axis is made unit.
    const matrix44 r = RotateRadMatrix44(vector3(0, 0, 5), std::numbers::pi_v<float> / 2);
    const vector4 y = r * vector4(1, 0, 0, 1);
    EXPECT_NEAR(y.x, 0, 1e-7f);
    EXPECT_NEAR(y.y, 1, 1e-7f);
    // An unknown letter fills only the last row and column.
    const matrix44 q = RotateRadMatrix44('q', a);
    EXPECT_EQ(q[3], vector4(0, 0, 0, 1));
    EXPECT_TRUE(q[0].isZero() && q[1].isZero() && q[2].isZero());
    // A zero axis keeps only the cosine on the diagonal.
    const matrix44 zero = RotateRadMatrix44(vector3(), a);
    EXPECT_FLOAT_EQ(zero.at(1, 1), std::cos(a));
    EXPECT_EQ(zero.at(0, 1), 0);
    // About an axis through a point: the point stays.
    const matrix44 c = RotateRadMatrix44(vector3(1, 1, 0), vector3(0, 0, 1), std::numbers::pi_v<float>);
    const vector4 moved = c * vector4(2, 1, 0, 1);
    EXPECT_NEAR(moved.x, 0, 1e-6f);
    EXPECT_NEAR(moved.y, 1, 1e-6f);
    const vector4 fixed = c * vector4(1, 1, 7, 1);
    EXPECT_NEAR(fixed.x, 1, 1e-6f);
    EXPECT_NEAR(fixed.z, 7, 1e-6f);
}

TEST(Matrix, OrthoNormalMapsLocalToParent)
{
    const vector3 x(0, 1, 0), y(-1, 0, 0), z(0, 0, 1);
    const matrix44 m = OrthoNormalMatrix44(x, y, z);
    EXPECT_EQ(m[0], vector4(0, 1, 0, 0));
    EXPECT_EQ(m[3], vector4(0, 0, 0, 1));
    EXPECT_EQ(m * vector4(1, 2, 3, 1), vector4(-2, 1, 3, 1));
}

TEST(Matrix, Fprint)
{
    const std::string text = Printed(TranslateMatrix44(1, 2, 3), "M ");
    EXPECT_EQ(text,
              "M matrix44:\n"
              "\tvector4: <1.000000, 0.000000, 0.000000, 1.000000>\n"
              "\tvector4: <0.000000, 1.000000, 0.000000, 2.000000>\n"
              "\tvector4: <0.000000, 0.000000, 1.000000, 3.000000>\n"
              "\tvector4: <0.000000, 0.000000, 0.000000, 1.000000>\n");
    EXPECT_EQ(Printed(matrix33(1.0f), ""),
              "matrix33:\n"
              "\tvector3: <1.000000, 1.000000, 1.000000>\n"
              "\tvector3: <1.000000, 1.000000, 1.000000>\n"
              "\tvector3: <1.000000, 1.000000, 1.000000>\n");
}

TEST(Quaternion, Members)
{
    quaternion q;
    EXPECT_EQ(q, quaternion(0, 0, 0, 1));
    q = quaternion(1, 2, 2, 4);
    EXPECT_EQ(q[2], 2);
    EXPECT_EQ(q.w(), 4);
    q.normalize();
    EXPECT_DOUBLE_EQ(q.x(), 0.2);
    EXPECT_DOUBLE_EQ(q[3], 0.8);
    quaternion zero(0, 0, 0, 0);
    EXPECT_EQ(zero.normalize(), quaternion(0, 0, 0, 0));
    q.reset();
    EXPECT_EQ(q, quaternion());
}

TEST(Quaternion, SphericalInterpolation)
{
    const double h = std::numbers::pi / 4;  // half of 90 degrees
    const quaternion id, rz90(0, 0, std::sin(h), std::cos(h));
    quaternion out;
    Interpol(0.5, id, rz90, out);
    EXPECT_NEAR(out.z(), std::sin(h / 2), 1e-12);
    EXPECT_NEAR(out.w(), std::cos(h / 2), 1e-12);
    // The negated end is the same rotation and gives the same result.
    quaternion viaNegated;
    Interpol(0.5, id, quaternion(0, 0, -rz90.z(), -rz90.w()), viaNegated);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(viaNegated[i], out[i], 1e-12);
    Interpol(0, id, rz90, out);
    EXPECT_NEAR(out.w(), 1, 1e-12);
    Interpol(1, id, rz90, out);
    EXPECT_NEAR(out.z(), rz90.z(), 1e-12);
    // Nearly equal quaternions: the normalised linear blend.
    const quaternion near(0, 0, std::sin(0.1), std::cos(0.1));
    Interpol(0.5, id, near, out);
    EXPECT_NEAR(out.length(), 1, 1e-15);
    EXPECT_NEAR(out.z(), std::sin(0.1) / 2 / std::hypot(std::sin(0.1) / 2, (1 + std::cos(0.1)) / 2), 1e-15);
}
