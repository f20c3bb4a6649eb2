#include <gtest/gtest.h>

#include <limits>

#include <omp.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "MeshBuilders.h"

namespace {

using namespace KyMeshTest;

MeshPtr RightTriangle()
{
    return MakeMesh({ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(0, 1, 0)}, {TriangleIndex{{0, 1, 2}}});
}

TEST(MeshNormals, PerTriangleNormalsAndIndex)
{
    auto mesh = RightTriangle();
    ASSERT_TRUE(mesh->CreateNormalPerTriangle());
    EXPECT_EQ(mesh->GetNormalArray()->at(0), ON_3dVector(0, 0, 1));
    EXPECT_EQ(AsPerTriangle(mesh->GetNormalIndexArray()), std::vector<size_t>{0});
    EXPECT_FALSE(mesh->IsNormalPerVertex());
}

TEST(MeshNormals, CreaseAngleDecidesHowManyNormalsACubeGets)
{
    const struct {
        double crease;
        size_t normals;
    } cases[] = {{0.0, 24}, {-1.0, 8}, {ON_PI, 8}};
    for (const auto& c : cases) {
        auto cube = UnitCube();
        cube->SetCreaseAngle(c.crease);
        ASSERT_TRUE(cube->CreateNormalPerVertex());
        EXPECT_EQ(cube->GetNormalArray()->size(), c.normals) << c.crease;
        EXPECT_TRUE(cube->IsNormalPerVertex());
        // Whatever order the threads appended them in, each corner names a normal of its face side.
        const auto& normals = *cube->GetNormalArray();
        const auto& p = *cube->GetVertexArray();
        const Tris& corners = AsPerCorner(cube->GetNormalIndexArray());
        const Tris& tris = *cube->GetVertexIndexArray();
        for (size_t t = 0; t < tris.size(); ++t) {
            const ON_3dVector face =
                ON_CrossProduct(p[tris[t].index[1]] - p[tris[t].index[0]], p[tris[t].index[2]] - p[tris[t].index[0]]);
            for (size_t n : corners[t].index) {
                ASSERT_LT(n, normals.size());
                EXPECT_GT(normals[n] * face, 0.0);
                if (c.crease == 0.0) {
                    EXPECT_NEAR(normals[n] * face, face.Length(), 1e-12);
                }
            }
        }
    }
}

// A welded grid whose heights alternate, so that most vertices get several normals across the creases: the
// normals and the corners that name them are the same at one thread and at eight, in vertex order.
TEST(MeshNormals, VertexNormalsAreNumberedInVertexOrderAtEveryThreadCount)
{
    constexpr size_t side = 300;
    Points points;
    Tris triangles;
    for (size_t i = 0; i <= side; ++i)
        for (size_t j = 0; j <= side; ++j)
            points.push_back(ON_3dPoint(double(i), double(j), (i * 7 + j * 3) % 5 * 0.4));
    for (size_t i = 0; i < side; ++i)
        for (size_t j = 0; j < side; ++j) {
            const size_t a = i * (side + 1) + j, b = a + side + 1;
            triangles.push_back(TriangleIndex{{a, b, b + 1}});
            triangles.push_back(TriangleIndex{{a, b + 1, a + 1}});
        }
    const int saved = omp_get_max_threads();
    std::vector<ON_3dVector> normals[2];
    Tris corners[2];
    for (int run = 0; run < 2; ++run) {
        omp_set_num_threads(run == 0 ? 1 : 8);
        auto mesh = MakeMesh(points, triangles);
        mesh->SetCreaseAngle(0.3);
        ASSERT_TRUE(mesh->CreateNormalPerVertex());
        normals[run].assign(mesh->GetNormalArray()->begin(), mesh->GetNormalArray()->end());
        corners[run] = AsPerCorner(mesh->GetNormalIndexArray());
    }
    omp_set_num_threads(saved);
    ASSERT_GT(normals[0].size(), points.size() + points.size() / 2);
    EXPECT_TRUE(normals[0] == normals[1]);
    EXPECT_TRUE(corners[0] == corners[1]);
    // Vertex order: the normals a vertex's corners name come after those of every lower vertex.
    std::vector<size_t> lowest(points.size(), ~size_t(0));
    for (size_t t = 0; t < triangles.size(); ++t)
        for (size_t k = 0; k < 3; ++k)
            lowest[triangles[t].index[k]] = std::min(lowest[triangles[t].index[k]], corners[1][t].index[k]);
    for (size_t v = 1; v < points.size(); ++v) EXPECT_LT(lowest[v - 1], lowest[v]) << v;
}

TEST(MeshNormals, AngleWeightingWeighsByCornerAngle)
{
    // At vertex 0: a right angle in the xy plane and a 45-degree corner in the xz plane.
    auto mesh = MakeMesh({ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(0, 1, 0), ON_3dPoint(1, 0, -1)},
                         {TriangleIndex{{0, 1, 2}}, TriangleIndex{{0, 1, 3}}});
    mesh->SetCreaseAngle(-1);
    KyaMeshPrimitive::SetVertexNormalWeightType(KyaMeshPrimitive::Angle);
    mesh->CreateNormalPerVertex();
    KyaMeshPrimitive::SetVertexNormalWeightType(KyaMeshPrimitive::Area);
    const size_t n0 = AsPerCorner(mesh->GetNormalIndexArray())[0].index[0];
    const ON_3dVector n = mesh->GetNormalArray()->at(n0);
    // Unit normals (0,0,1) and (0,1,0) weighted pi/2 : pi/4.
    EXPECT_NEAR(n.z / n.y, 2.0, 1e-12);
    EXPECT_NEAR(n.x, 0.0, 1e-12);
}

TEST(MeshNormals, ReverseFacesTwiceRestoresAndTheFlagNegatesNormals)
{
    auto cube = UnitCube();
    cube->CreateNormalPerVertex();
    const Tris before = *cube->GetVertexIndexArray();
    const double volume = cube->CalcVolume(ON_3dPoint(0, 0, 0));
    cube->ReverseFaces(false);
    EXPECT_DOUBLE_EQ(cube->CalcVolume(ON_3dPoint(0, 0, 0)), -volume);
    cube->ReverseFaces(false);
    EXPECT_TRUE(before == *cube->GetVertexIndexArray());
    const ON_3dVector n = cube->GetNormalArray()->at(0);
    cube->ReverseFaces(true);
    EXPECT_EQ(cube->GetNormalArray()->at(0), -n);
}

TEST(MeshNormals, TransformVisitsSharedArraysOnceAndRefusesSingularNormalTransforms)
{
    auto a = UnitCube();
    MeshPtr b(new KyaMesh);
    a->ShallowCopy(b);
    const ON_Xform move = ON_Xform::TranslationTransformation(1, 0, 0);
    std::set<void*> once;
    EXPECT_TRUE(a->Transform(move, once));
    EXPECT_TRUE(b->Transform(move, once));
    EXPECT_EQ(a->GetVertexArray()->at(0), ON_3dPoint(1, 0, 0));
    std::set<void*> first, second;
    a->Transform(move, first);
    b->Transform(move, second);
    EXPECT_EQ(a->GetVertexArray()->at(0), ON_3dPoint(3, 0, 0));

    ON_Xform flat(1);
    flat.m_xform[2][2] = 0;
    std::set<void*> fresh;
    EXPECT_FALSE(a->Transform(flat, fresh));
    EXPECT_EQ(a->GetVertexArray()->at(4).z, 1);
    auto plain = RightTriangle();
    std::set<void*> another;
    EXPECT_TRUE(plain->Transform(flat, another));
}

TEST(MeshNormals, MeasuresAndTheirNeutralValues)
{
    auto triangle = RightTriangle();
    EXPECT_EQ(triangle->GetTriangleArea(0), 0.5);
    EXPECT_EQ(triangle->GetTriangleArea(1), -1.0);
    auto cube = UnitCube();
    EXPECT_NEAR(cube->CalcVolume(ON_3dPoint(7, -3, 2)), 1.0, 1e-12);
    KyaMesh bare;
    EXPECT_EQ(bare.CalcVolume(ON_3dPoint(0, 0, 0)), 0.0);
    EXPECT_EQ(bare.GetTriangleArea(0), -1.0);

    ON_BoundingBox box(ON_3dPoint(9, 9, 9), ON_3dPoint(9, 9, 9));
    auto noTriangles = MakeMesh({ON_3dPoint(0, 0, 0)}, {});
    EXPECT_FALSE(noTriangles->CalcBoundingBox(box));
    EXPECT_EQ(box.m_min, ON_3dPoint(9, 9, 9));
    ASSERT_TRUE(cube->Scale(2.0));
    ASSERT_TRUE(cube->CalcBoundingBox(box));
    EXPECT_EQ(box.m_max, ON_3dPoint(2, 2, 2));
}

// The box over the triangles' corners is the one a box grown corner by corner gives, invalid corners included
// (an invalid box starts again at the next corner).
TEST(MeshNormals, BoundingBoxIsTheGrownBoxOfTheCorners)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<ON_3dPoint>> cases = {
        {{1, 2, 3}, {-4, 5, -0.0}, {0.0, -6, 7}, {8, 8, 8}},
        {{1, 2, 3}, {nan, 5, 0}, {0, -6, 7}, {8, 8, 8}},
        {{1, 2, 3}, {4, ON_UNSET_VALUE, 0}, {0, -6, 7}, {-9, 1, 1}},
        {{nan, nan, nan}, {1, 1, 1}, {2, -2, 2}, {3, 3, -3}},
        // Infinities of both signs (a running sum of them is a not-a-number) and sums that overflow.
        {{1, 2, 3}, {inf, 5, 0}, {-inf, -6, 7}, {8, 8, 8}},
        {{1e308, -1e308, 3}, {1e308, -1e308, 0}, {-1e308, 1e308, 7}, {1.2e308, 8, -1.2e308}},
        {{-0.0, 0.0, -0.0}, {0.0, -0.0, 0.0}, {-0.0, -0.0, 0.0}, {0.0, 0.0, -0.0}},
        // Zeros of both signs at the sides, met in another order by the corners than by the vertices.
        {{0.0, 1, 2}, {3, -0.0, 4}, {-0.0, 5, 0.0}, {6, 0.0, -0.0}},
        // No side at zero; large and tiny coordinates.
        {{1, 2, 3}, {-4, 5, -1}, {0.5, -6, 7}, {8, 8, 8}},
        {{1e299, -1e300, 3e-300}, {-1e300, 1e-300, 7}, {2, 3, -1e299}, {5e-324, 1, 1}},
        {{1e301, 2, 3}, {-4, 5, -1}, {0.5, -6, 7}, {8, 8, 8}},
        {{1, 2, 3}, {4, ON_UNSET_VALUE, -2}, {-1, -6, 7}, {-9, 1, 1}},
        {{1, 2, 3}, {inf, 5, -2}, {-inf, -6, 7}, {8, 8, 8}},
        {{1, 2, 3}, {nan, 5, -2}, {-1, -6, 7}, {8, 8, 8}},
        // Only the last coordinate out of bounds.
        {{1, 2, 3}, {4, 5, nan}, {-1, -6, 7}, {8, 8, -8}},
        {{1, 2, 3}, {4, 5, -inf}, {-1, -6, 7}, {8, 8, -8}},
        {{1, 2, 3}, {4, 5, 1e301}, {-1, -6, 7}, {8, 8, -8}},
    };
    // Two orders of the corners; then a vertex no corner uses, whose coordinates must stay out of the box.
    const std::vector<std::vector<TriangleIndex>> orders = {{TriangleIndex{{0, 1, 2}}, TriangleIndex{{3, 2, 1}}},
                                                            {TriangleIndex{{3, 1, 0}}, TriangleIndex{{2, 0, 3}}}};
    const ON_3dPoint unused[] = {{100, -100, 100}, {nan, nan, nan}, {-inf, inf, 0.0}, {0.25, 0.25, 0.25}};
    for (std::size_t i = 0; i < cases.size(); ++i)
        for (std::size_t o = 0; o < orders.size(); ++o)
            for (std::size_t u = 0; u <= std::size(unused); ++u) {
                SCOPED_TRACE(testing::Message() << "case " << i << ", order " << o << ", unused vertex " << u);
                std::vector<ON_3dPoint> points = cases[i];
                if (u < std::size(unused)) points.insert(points.begin() + 2, unused[u]);
                std::vector<TriangleIndex> triangles = orders[o];
                if (u < std::size(unused))
                    for (TriangleIndex& t : triangles)
                        for (size_t& v : t.index) v += v >= 2 ? 1 : 0;
                ON_BoundingBox grown;
                grown.Set(points[triangles[0].index[0]], false);
                for (TriangleIndex const& t : triangles)
                    for (size_t v : t.index) grown.Set(points[v], true);
                ON_BoundingBox box;
                ASSERT_TRUE(MakeMesh(points, triangles)->CalcBoundingBox(box));
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(box.m_min[k]), std::bit_cast<std::uint64_t>(grown.m_min[k]))
                        << k;
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(box.m_max[k]), std::bit_cast<std::uint64_t>(grown.m_max[k]))
                        << k;
                }
            }
}

TEST(MeshNormals, FreeEdgesInSetOrder)
{
    using Edges = std::vector<std::pair<size_t, size_t>>;
    Edges cube, triangle, square;
    UnitCube()->GetFreeEdges(cube);
    RightTriangle()->GetFreeEdges(triangle);
    MakeMesh(Points(4), {TriangleIndex{{0, 1, 2}}, TriangleIndex{{0, 2, 3}}})->GetFreeEdges(square);
    EXPECT_TRUE(cube.empty());
    EXPECT_EQ(triangle, (Edges{{0, 1}, {1, 2}, {2, 0}}));
    EXPECT_EQ(square, (Edges{{0, 1}, {1, 2}, {2, 3}, {3, 0}}));
}

}  // namespace
