#pragma once
// Meshes for the mesh tool tests: the million-triangle torus sample as a KyaMesh, and small hand-made sets.
#include <KyaMeshPrimitive.h>
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace KyMeshToolsTest {

using TriangleIndex = Ky::KyaMeshPrimitive::TriangleIndex;

// The sample "3dm/samples/big-mesh-v4.3dm": a torus about the z axis, major radius 100, minor radius 30.
inline constexpr char kTorusSample[] = "3dm/samples/big-mesh-v4.3dm";
inline constexpr double kTorusMajor = 100.0;
inline constexpr double kTorusMinor = 30.0;

// The first mesh of the file as a KyaMesh (quads split along their first diagonal), with its vertex normals as
// per-corner normals; null when the file cannot be read. Read once per process; callers must not change it.
boost::intrusive_ptr<Ky::KyaMesh> LoadSampleMesh(std::filesystem::path const& file);

inline boost::intrusive_ptr<Ky::KyaMesh> MakeMesh(std::vector<ON_3dPoint> vertices,
                                                  std::vector<TriangleIndex> triangles)
{
    boost::intrusive_ptr<Ky::KyaMesh> mesh(new Ky::KyaMesh());
    mesh->SetVertexArray(std::make_shared<std::vector<ON_3dPoint>>(std::move(vertices)));
    mesh->SetVertexIndexArray(std::make_shared<std::vector<TriangleIndex>>(std::move(triangles)));
    return mesh;
}

enum class FanOrder { Forward, Reversed, Shuffled };

// n triangles around vertex 0 (triangle i joins vertices i + 1 and i + 2): one vertex of valence n.
inline boost::intrusive_ptr<Ky::KyaMesh> MakeFan(std::size_t n, FanOrder order)
{
    std::vector<ON_3dPoint> vertices{ON_3dPoint(0, 0, 0)};
    for (std::size_t i = 0; i <= n; ++i) {
        const double a = 6.0 * double(i) / double(n);
        vertices.emplace_back(std::cos(a), std::sin(a), 0.0);
    }
    std::vector<TriangleIndex> triangles(n);
    for (std::size_t i = 0; i < n; ++i) triangles[i] = {{0, i + 1, i + 2}};
    if (order == FanOrder::Reversed) std::reverse(triangles.begin(), triangles.end());
    if (order == FanOrder::Shuffled) std::shuffle(triangles.begin(), triangles.end(), std::mt19937(7));
    return MakeMesh(std::move(vertices), std::move(triangles));
}

// Six times the signed enclosed volume about the origin.
inline double SixfoldVolume(Ky::KyaMeshPrimitive const& mesh)
{
    double sum = 0.0;
    // A body mesh computes its triangles afresh: the array is held for the loop.
    const auto vertices = mesh.GetVertexArray();
    const auto triangles = mesh.GetVertexIndexArray();
    const auto& p = *vertices;
    for (const auto& t : *triangles)
        sum += ON_DotProduct(ON_3dVector(p[t.index[0]]),
                             ON_CrossProduct(ON_3dVector(p[t.index[1]]), ON_3dVector(p[t.index[2]])));
    return sum;
}

}  // namespace KyMeshToolsTest
