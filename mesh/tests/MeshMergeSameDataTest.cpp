#include <gtest/gtest.h>

#include <stdexcept>

#include "MeshBuilders.h"

namespace {

using namespace KyMeshTest;

// A cube with every corner of every triangle its own vertex.
MeshPtr SoupCube()
{
    auto cube = UnitCube();
    Points points;
    Tris triangles;
    for (const auto& t : *cube->GetVertexIndexArray()) {
        TriangleIndex corners;
        for (int k = 0; k < 3; ++k) {
            corners.index[k] = points.size();
            points.push_back(cube->GetVertexArray()->at(t.index[k]));
        }
        triangles.push_back(corners);
    }
    return MakeMesh(points, triangles);
}

TEST(MergeSameData, WeldsASoupCubeKeepingWindingAndSortsPositions)
{
    auto soup = SoupCube();
    const double volume = soup->CalcVolume(ON_3dPoint(0, 0, 0));
    soup->MergeSameData();
    const auto& p = *soup->GetVertexArray();
    ASSERT_EQ(p.size(), 8u);
    for (size_t i = 1; i < p.size(); ++i) EXPECT_TRUE(p[i - 1] < p[i]);
    EXPECT_EQ(soup->GetVertexIndexArray()->size(), 12u);
    EXPECT_DOUBLE_EQ(soup->CalcVolume(ON_3dPoint(3, 2, 1)), volume);
    std::vector<std::pair<size_t, size_t>> free;
    soup->GetFreeEdges(free);
    EXPECT_TRUE(free.empty());
}

TEST(MergeSameData, TextureCoordinatesSplitEqualPositions)
{
    for (bool withTexture : {true, false}) {
        auto mesh =
            MakeMesh({ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)}, {TriangleIndex{{0, 1, 2}}});
        if (withTexture)
            mesh->SetTextureUVArray(std::make_shared<KyaMeshPrimitive::PointArray2d>(
                KyaMeshPrimitive::PointArray2d{ON_2dPoint(0, 0), ON_2dPoint(1, 0), ON_2dPoint(0, 1)}));
        mesh->MergeSameData();
        EXPECT_EQ(mesh->GetVertexArray()->size(), withTexture ? 3u : 2u);
        if (withTexture) {
            EXPECT_EQ(mesh->GetTextureUVArray()->size(), 3u);
        }
    }
}

TEST(MergeSameData, UnusedValuesVanishAndZerosOfBothSignsMerge)
{
    auto mesh = MakeMesh(
        {ON_3dPoint(1, 0, 0), ON_3dPoint(9, 9, 9), ON_3dPoint(0, 0, 0), ON_3dPoint(-0.0, 0, 0), ON_3dPoint(8, 8, 8)},
        {TriangleIndex{{0, 3, 2}}});
    mesh->MergeSameData();
    const auto& p = *mesh->GetVertexArray();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(std::signbit(p[0].x));  // the value met first: vertex 3, at corner 1
    EXPECT_EQ(p[1], ON_3dPoint(1, 0, 0));
    EXPECT_TRUE((mesh->GetVertexIndexArray()->at(0) == TriangleIndex{{1, 0, 0}}));
}

TEST(MergeSameData, NormalsAndColorsMergeInKeyOrder)
{
    auto mesh =
        MakeMesh({ON_3dPoint(0, 0, 0)}, {TriangleIndex{{0, 0, 0}}, TriangleIndex{{0, 0, 0}}, TriangleIndex{{0, 0, 0}}});
    mesh->SetNormalArray(std::make_shared<KyaMeshPrimitive::NormalArray>(
        KyaMeshPrimitive::NormalArray{ON_3dVector(0, 0, 1), ON_3dVector(0, 0, 1), ON_3dVector(1, 0, 0)}));
    mesh->SetNormalIndexArray(PerTriangle({0, 1, 2}));
    mesh->SetColorArray(std::make_shared<KyaMeshPrimitive::ColorArray>(
        KyaMeshPrimitive::ColorArray{ON_Color(0, 255, 0), ON_Color(255, 0, 0)}));
    mesh->SetColorIndexArray(PerCorner({TriangleIndex{{0, 1, 0}}, TriangleIndex{{1, 1, 1}}, TriangleIndex{{0, 0, 0}}}));
    mesh->MergeSameData();
    EXPECT_EQ(*mesh->GetNormalArray(), (KyaMeshPrimitive::NormalArray{ON_3dVector(0, 0, 1), ON_3dVector(1, 0, 0)}));
    EXPECT_EQ(AsPerTriangle(mesh->GetNormalIndexArray()), (std::vector<size_t>{0, 0, 1}));
    // Red (packed 255) sorts before green (65280).
    EXPECT_EQ(mesh->GetColorArray()->at(0), ON_Color(255, 0, 0));
    EXPECT_TRUE((AsPerCorner(mesh->GetColorIndexArray())[0] == TriangleIndex{{1, 0, 1}}));
}

TEST(MergeSameData, AnIndexOutOfRangeThrowsAndChangesNothing)
{
    auto mesh = MakeMesh({ON_3dPoint(1, 0, 0), ON_3dPoint(1, 0, 0)}, {TriangleIndex{{0, 1, 2}}});
    try {
        mesh->MergeSameData();
        FAIL() << "expected std::out_of_range";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector subscript");
    }
    EXPECT_EQ(mesh->GetVertexArray()->size(), 2u);
    EXPECT_TRUE((mesh->GetVertexIndexArray()->at(0) == TriangleIndex{{0, 1, 2}}));
}

TEST(MergeSameData, ArraysSharedWithAnotherMeshAreLeftToIt)
{
    auto a = SoupCube();
    MeshPtr b(new KyaMesh);
    b->SetVertexArray(a->GetModifiableVertexArray());
    b->SetVertexIndexArray(std::make_shared<Tris>(*a->GetVertexIndexArray()));
    a->MergeSameData();
    EXPECT_EQ(a->GetVertexArray()->size(), 8u);
    EXPECT_EQ(b->GetVertexArray()->size(), 36u);  // b's triangles still address its 36 vertices
    EXPECT_NE(a->GetVertexArray(), b->GetVertexArray());
}

}  // namespace
