#pragma once
// Meshes for the half-edge, octree and distance tests: made here from points and triangles, or the
// one-million-triangle torus of the shared samples read through openNURBS.
#include <KyaMeshPrimitive.h>
#include <opennurbs.h>
#include <boost/intrusive_ptr.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "kytest/TestData.h"

namespace KyTest {

using Triangles = std::vector<Ky::KyaMeshPrimitive::TriangleIndex>;

// The unit square in z = 0 as two triangles sharing the diagonal from (0,0) to (1,1).
inline boost::intrusive_ptr<Ky::KyaMeshPrimitive> MakeUnitSquare()
{
    boost::intrusive_ptr<Ky::KyaMeshPrimitive> mesh(new Ky::KyaMeshPrimitive);
    mesh->SetVertexArray(std::make_shared<Ky::KyaMeshPrimitive::VertexArray>(
        Ky::KyaMeshPrimitive::VertexArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    mesh->SetVertexIndexArray(std::make_shared<Ky::KyaMeshPrimitive::TriangleArray>(
        Ky::KyaMeshPrimitive::TriangleArray{{{0, 1, 2}}, {{0, 2, 3}}}));
    return mesh;
}

inline boost::intrusive_ptr<Ky::KyaMesh> MakeMesh(std::vector<ON_3dPoint> points, Triangles triangles)
{
    boost::intrusive_ptr<Ky::KyaMesh> mesh(new Ky::KyaMesh());
    mesh->SetVertexArray(std::make_shared<std::vector<ON_3dPoint>>(std::move(points)));
    mesh->SetVertexIndexArray(std::make_shared<Triangles>(std::move(triangles)));
    return mesh;
}

// The box [lo, hi] with outward triangles (two per side).
inline boost::intrusive_ptr<Ky::KyaMesh> MakeCube(double lo = 0.0, double hi = 1.0)
{
    std::vector<ON_3dPoint> p;
    for (int i = 0; i < 8; ++i) p.emplace_back(i & 1 ? hi : lo, i & 2 ? hi : lo, i & 4 ? hi : lo);
    const Triangles t = {{{0, 2, 3}}, {{0, 3, 1}}, {{4, 5, 7}}, {{4, 7, 6}}, {{0, 1, 5}}, {{0, 5, 4}},
                         {{2, 6, 7}}, {{2, 7, 3}}, {{0, 4, 6}}, {{0, 6, 2}}, {{1, 3, 7}}, {{1, 7, 5}}};
    return MakeMesh(p, t);
}

// An L-shaped prism: (0,0) (2,0) (2,1) (1,1) (1,2) (0,2) from z = 0 to 1, outward; its edge at (1, 1) is concave.
inline boost::intrusive_ptr<Ky::KyaMesh> MakeLBlock()
{
    const double outline[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    std::vector<ON_3dPoint> p;
    for (int z = 0; z < 2; ++z)
        for (auto const& o : outline) p.emplace_back(o[0], o[1], z);
    Triangles t;
    for (size_t i = 1; i + 1 < 6; ++i) {
        t.push_back({{0, i + 1, i}});
        t.push_back({{6, 6 + i, 6 + i + 1}});
    }
    for (size_t i = 0; i < 6; ++i) {
        const size_t j = (i + 1) % 6;
        t.push_back({{i, j, 6 + j}});
        t.push_back({{i, 6 + j, 6 + i}});
    }
    return MakeMesh(p, t);
}

// A soup of n triangles of random size and place in [0, 10]^3.
inline boost::intrusive_ptr<Ky::KyaMesh> MakeTriangleSoup(size_t n, unsigned seed, double size = 0.8)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 10.0), e(-size, size);
    std::vector<ON_3dPoint> p;
    Triangles t;
    for (size_t i = 0; i < n; ++i) {
        const ON_3dPoint c(u(rng), u(rng), u(rng));
        for (int k = 0; k < 3; ++k) p.push_back(c + ON_3dVector(e(rng), e(rng), e(rng)));
        t.push_back({{3 * i, 3 * i + 1, 3 * i + 2}});
    }
    return MakeMesh(p, t);
}

// The torus of big-mesh-v4.3dm (major radius 100, minor 30, 1000 x 500 grid), or nothing when absent.
inline boost::intrusive_ptr<Ky::KyaMesh> ReadTorus()
{
    const auto file = FindTestData("3dm/samples/big-mesh-v4.3dm");
    if (!file) return nullptr;
    ONX_Model model;
    if (!model.Read(file->string().c_str())) return nullptr;
    for (int i = 0; i < model.m_object_table.Count(); ++i) {
        const ON_Mesh* on = ON_Mesh::Cast(model.m_object_table[i].m_object);
        if (!on) continue;
        std::vector<ON_3dPoint> p(static_cast<size_t>(on->VertexCount()));
        for (size_t v = 0; v < p.size(); ++v) p[v] = ON_3dPoint(on->m_V[static_cast<int>(v)]);
        Triangles t;
        t.reserve(static_cast<size_t>(on->FaceCount()));
        for (int f = 0; f < on->FaceCount(); ++f) {
            const ON_MeshFace& face = on->m_F[f];
            t.push_back({{size_t(face.vi[0]), size_t(face.vi[1]), size_t(face.vi[2])}});
            if (face.IsQuad()) t.push_back({{size_t(face.vi[0]), size_t(face.vi[2]), size_t(face.vi[3])}});
        }
        return MakeMesh(std::move(p), std::move(t));
    }
    return nullptr;
}

}  // namespace KyTest
