#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "opennurbs.h"

namespace {

constexpr unsigned int kWriterVersion = 200712190;

std::unique_ptr<ON_Object> RoundTrip(const ON_Object& object, ON_Buffer& buffer, int version = 4)
{
    {
        ON_BinaryArchiveBuffer ar(ON::write, &buffer);
        ar.SetArchive3dmVersion(version);
        ar.SetArchiveOpenNURBSVersion(kWriterVersion);
        if (!ar.WriteObject(object)) return nullptr;
    }
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    ar.SetArchive3dmVersion(version);
    ar.SetArchiveOpenNURBSVersion(kWriterVersion);
    ON_Object* read = nullptr;
    if (ar.ReadObject(&read) != 1) return nullptr;
    return std::unique_ptr<ON_Object>(read);
}

// A unit square of two triangles and a quad beside it.
ON_Mesh SquareAndQuad()
{
    ON_Mesh m;
    const double p[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}};
    for (int i = 0; i < 6; ++i) m.SetVertex(i, ON_3dPoint(p[i][0], p[i][1], 0));
    m.SetTriangle(0, 0, 1, 2);
    m.SetTriangle(1, 0, 2, 3);
    m.SetQuad(2, 1, 4, 5, 2);
    return m;
}

template <class T>
bool SameBytes(const ON_SimpleArray<T>& a, const ON_SimpleArray<T>& b)
{
    return a.Count() == b.Count() && (a.Count() == 0 || std::memcmp(a.Array(), b.Array(), sizeof(T) * a.Count()) == 0);
}

}  // namespace

TEST(Mesh, FacesCountAsTrianglesAndQuads)
{
    const ON_Mesh m = SquareAndQuad();
    EXPECT_EQ(m.TriangleCount(), 2);
    EXPECT_EQ(m.QuadCount(), 1);
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(m.BoundingBox().m_max, ON_3dPoint(2, 1, 0));
    ON_MeshFace t = m.m_F[0], q = m.m_F[2];
    t.Flip();
    q.Flip();
    EXPECT_EQ(t.vi[1], 2);
    EXPECT_EQ(t.vi[3], 1);
    EXPECT_EQ(q.vi[1], 2);
    EXPECT_EQ(q.vi[3], 4);
}

TEST(Mesh, VertexNormalsAreUnweightedSumsOfFaceNormals)
{
    ON_Mesh m = SquareAndQuad();
    m.SetVertex(5, ON_3dPoint(2, 1, 1));  // tilts the quad
    ASSERT_TRUE(m.ComputeVertexNormals());
    ASSERT_EQ(m.m_FN.Count(), 3);
    EXPECT_FLOAT_EQ(m.m_FN[0].z, 1.0f);
    // Vertex 3 is used by one flat triangle only; vertex 1 by two flat triangles and the tilted quad.
    EXPECT_FLOAT_EQ(m.m_N[3].z, 1.0f);
    EXPECT_LT(m.m_N[1].z, 1.0f);
    EXPECT_GT(m.m_N[1].z, 0.5f);
    EXPECT_TRUE(m.IsValid());
}

TEST(Mesh, InvalidWhenIndicesOrArraysDisagree)
{
    ON_Mesh m = SquareAndQuad();
    m.m_F[1].vi[1] = 9;
    EXPECT_FALSE(m.IsValid());
    m = SquareAndQuad();
    m.SetVertexNormal(0, ON_3dVector(0, 0, 1));  // one normal for six vertices
    EXPECT_FALSE(m.IsValid());
}

TEST(Mesh, MirrorKeepsWindingAndNormalsTogether)
{
    ON_Mesh m = SquareAndQuad();
    m.ComputeVertexNormals();
    ON_Xform mirror = ON_Xform::IdentityTransformation;
    mirror.m_xform[2][2] = -1;
    ASSERT_TRUE(m.Transform(mirror));
    EXPECT_FLOAT_EQ(m.m_N[0].z, -1.0f);
    m.ComputeFaceNormals();
    EXPECT_FLOAT_EQ(m.m_FN[0].z, -1.0f);
}

TEST(Mesh, RoundTripsBitForBit)
{
    ON_Mesh m = SquareAndQuad();
    m.ComputeVertexNormals();
    for (int i = 0; i < m.VertexCount(); ++i) {
        m.SetTextureCoord(i, m.m_V[i].x / 2.0, m.m_V[i].y);
        m.m_C.Append(ON_Color(10 * i, 20 * i, 30 * i, 0));
    }
    m.m_srf_domain[0] = ON_Interval(0, 2);
    m.m_srf_domain[1] = ON_Interval(0, 1);
    m.m_packed_tex_domain[0] = m.m_packed_tex_domain[1] = ON_Interval(0, 1);
    ON_MeshParameters mp;
    mp.m_tolerance = 0.25;
    mp.m_face_type = 1;
    m.SetMeshParameters(mp);
    m.m_closed = 2;
    ON_Buffer buffer;
    const auto read = RoundTrip(m, buffer);
    const ON_Mesh* r = ON_Mesh::Cast(read.get());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(SameBytes(r->m_V, m.m_V));
    EXPECT_TRUE(SameBytes(r->m_F, m.m_F));
    EXPECT_TRUE(SameBytes(r->m_N, m.m_N));
    EXPECT_TRUE(SameBytes(r->m_T, m.m_T));
    EXPECT_TRUE(SameBytes(r->m_C, m.m_C));
    ASSERT_NE(r->MeshParameters(), nullptr);
    EXPECT_EQ(*r->MeshParameters(), mp);
    EXPECT_EQ(r->m_closed, 2);
    EXPECT_EQ(r->m_srf_domain[0], m.m_srf_domain[0]);
    // Surface parameters come back from the texture coordinates.
    ASSERT_EQ(r->m_S.Count(), m.VertexCount());
    EXPECT_EQ(r->m_S[4], ON_2dPoint(2, 0));
}

ON_SimpleArray<unsigned int> Indices(std::initializer_list<unsigned int> list)
{
    ON_SimpleArray<unsigned int> a;
    for (unsigned int i : list) a.Append(i);
    return a;
}

TEST(Mesh, NgonsAndDoubleVerticesAreWrittenFromVersion60On)
{
    ON_Mesh m = SquareAndQuad();
    EXPECT_FALSE(m.AddNgon(Indices({0, 1, 9}), Indices({0})));  // no vertex 9
    EXPECT_FALSE(m.AddNgon(Indices({0, 1, 2}), Indices({3})));  // no face 3
    ASSERT_TRUE(m.AddNgon(Indices({0, 1, 2, 3}), Indices({0, 1})));
    for (const ON_3fPoint& p : m.m_V) m.m_dV.Append(ON_3dPoint(p));
    m.m_dV[5].y = 1.0 + 1e-12;  // still rounds to the float vertex
    ON_Buffer buffer;
    const auto read = RoundTrip(m, buffer, 60);
    const ON_Mesh* r = ON_Mesh::Cast(read.get());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->NgonCount(), 1);
    EXPECT_TRUE(SameBytes(r->Ngon(0)->m_vi, m.m_Ngon[0].m_vi));
    EXPECT_TRUE(SameBytes(r->Ngon(0)->m_fi, m.m_Ngon[0].m_fi));
    EXPECT_TRUE(SameBytes(r->m_dV, m.m_dV));
    EXPECT_TRUE(SameBytes(r->m_F, m.m_F));
    // Version 4 keeps only the n-gons' faces and the float vertices.
    ON_Buffer v4;
    const auto old = RoundTrip(m, v4, 4);
    const ON_Mesh* o = ON_Mesh::Cast(old.get());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->NgonCount(), 0);
    EXPECT_EQ(o->m_dV.Count(), 0);
    EXPECT_TRUE(SameBytes(o->m_F, m.m_F));
}

TEST(Mesh, ReadRefusesNgonIndexBeyondTheMesh)
{
    for (int damage = 0; damage < 2; ++damage) {
        ON_Mesh m = SquareAndQuad();
        ASSERT_TRUE(m.AddNgon(Indices({0, 1, 2, 3}), Indices({0, 1})));
        (damage ? m.m_Ngon[0].m_fi[1] : m.m_Ngon[0].m_vi[3]) = 77;
        ON_Buffer buffer;
        EXPECT_EQ(RoundTrip(m, buffer, 60), nullptr) << damage;
    }
}

TEST(Mesh, FaceIndexSizeFollowsVertexCount)
{
    // 300 vertices need 2-byte indices: a face using vertex 299 must survive.
    ON_Mesh m;
    for (int i = 0; i < 300; ++i) m.SetVertex(i, ON_3dPoint(i, i % 7, 0));
    m.SetTriangle(0, 0, 150, 299);
    ON_Buffer buffer;
    const auto read = RoundTrip(m, buffer);
    const ON_Mesh* r = ON_Mesh::Cast(read.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_F[0].vi[2], 299);
    EXPECT_EQ(r->m_F[0].vi[3], 299);
}

TEST(Mesh, ReadRefusesFaceIndexBeyondVertices)
{
    ON_Mesh m = SquareAndQuad();
    m.m_F[2].vi[2] = 200;  // still fits a one-byte index
    ON_Buffer buffer;
    EXPECT_EQ(RoundTrip(m, buffer), nullptr);

    // With four-byte indices: negative ones and ones at the count, in the first, a middle and the last face.
    struct Case {
        int face, corner, index;
    };
    const Case cases[] = {{0, 0, -1}, {0, 3, 70000}, {33333, 1, -70000}, {69998, 2, 70000}, {69998, 3, -2147483647}};
    ON_Mesh big;
    for (int i = 0; i < 70000; ++i) big.SetVertex(i, ON_3dPoint(0, 0, 0));  // deflates fast
    for (int f = 0; f < 69999; ++f) big.SetTriangle(f, f, f + 1, (f + 2) % 70000);
    ON_Buffer whole;
    EXPECT_NE(RoundTrip(big, whole), nullptr);
    for (const Case& c : cases) {
        ON_Mesh damaged = big;
        damaged.m_F[c.face].vi[c.corner] = c.index;
        ON_Buffer bytes;
        EXPECT_EQ(RoundTrip(damaged, bytes), nullptr) << "face " << c.face << " corner " << c.corner;
    }
}

TEST(Mesh, SurfaceMeshFollowsTheSurface)
{
    ON_NurbsSurface srf;
    ON_Cylinder cylinder(ON_Circle(ON_3dPoint(0, 0, 0), 2.0), 3.0);
    ASSERT_TRUE(cylinder.GetNurbForm(srf));
    ON_MeshParameters mp;
    mp.m_face_type = 1;
    std::unique_ptr<ON_Mesh> m(srf.CreateMesh(mp));
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->FaceCount(), 8);
    EXPECT_EQ(m->QuadCount(), 0);
    ASSERT_TRUE(m->HasVertexNormals());
    ASSERT_TRUE(m->HasSurfaceParameters());
    for (int i = 0; i < m->VertexCount(); ++i) {
        const ON_3dPoint p(m->m_V[i]);
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-5);
        // Normals point away from the axis.
        EXPECT_GT(m->m_N[i].x * p.x + m->m_N[i].y * p.y, 1.9);
    }
}
