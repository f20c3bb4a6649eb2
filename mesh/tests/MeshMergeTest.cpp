#include <gtest/gtest.h>

#include "MeshBuilders.h"

namespace {

using namespace KyMeshTest;
using Sources = std::vector<boost::intrusive_ptr<const KyaMeshPrimitive>>;
using Report = std::vector<std::vector<int>>;

MeshPtr Square(double x0)
{
    return MakeMesh({ON_3dPoint(x0, 0, 0), ON_3dPoint(x0 + 1, 0, 0), ON_3dPoint(x0 + 1, 1, 0), ON_3dPoint(x0, 1, 0)},
                    {TriangleIndex{{0, 1, 2}}, TriangleIndex{{0, 2, 3}}});
}

TEST(MergeMeshes, WeldsSeamsAndReportsWhereEveryVertexWent)
{
    auto a = Square(0), b = Square(1);
    Report vertices{{99}};  // earlier entries are kept
    MeshPtr destination(new KyaMesh);
    ASSERT_TRUE(KyaMeshPrimitive::Merge(destination, {a, b}, &vertices, nullptr, nullptr));
    EXPECT_EQ(destination->GetVertexArray()->size(), 6u);
    EXPECT_EQ(destination->GetVertexIndexArray()->size(), 4u);
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[0], std::vector<int>{99});
    EXPECT_EQ(vertices[2][0], vertices[1][1]);  // b's left edge is a's right edge
    EXPECT_EQ(vertices[2][3], vertices[1][2]);
    EXPECT_FALSE(destination->GetNormalArray());
    EXPECT_FALSE(destination->GetColorArray());
}

TEST(MergeMeshes, UnusedVerticesGetMinusOneAndOneSourceIsCopiedWelded)
{
    auto a = MakeMesh({ON_3dPoint(0, 0, 0), ON_3dPoint(5, 5, 5), ON_3dPoint(1, 0, 0), ON_3dPoint(0, 0, 0)},
                      {TriangleIndex{{0, 2, 3}}});
    Report vertices;
    MeshPtr destination(new KyaMesh);
    ASSERT_TRUE(KyaMeshPrimitive::Merge(destination, {a}, &vertices, nullptr, nullptr));
    EXPECT_EQ(vertices[0], (std::vector<int>{0, -1, 1, 0}));
    EXPECT_EQ(destination->GetVertexArray()->size(), 2u);
    MeshPtr untouched = Square(0);
    EXPECT_FALSE(KyaMeshPrimitive::Merge(untouched, {}, nullptr, nullptr, nullptr));
    EXPECT_EQ(untouched->GetVertexArray()->size(), 4u);
}

TEST(MergeMeshes, NormalsAndColorsSurviveOnlyWhenEverySourceHasThemInOneForm)
{
    auto a = Square(0), b = Square(1);
    for (auto* m : {&a, &b}) {
        (*m)->SetNormalArray(std::make_shared<KyaMeshPrimitive::NormalArray>(1, ON_3dVector(0, 0, 1)));
        (*m)->SetNormalIndexArray(PerCorner(Tris(2, TriangleIndex{{0, 0, 0}})));
    }
    a->SetColorArray(std::make_shared<KyaMeshPrimitive::ColorArray>(1, ON_Color(1, 1, 1)));
    a->SetColorIndexArray(PerTriangle({0, 0}));
    MeshPtr destination(new KyaMesh);
    Report normals;
    KyaMeshPrimitive::Merge(destination, {a, b}, nullptr, &normals, nullptr);
    EXPECT_TRUE(destination->IsNormalPerVertex());
    EXPECT_EQ(destination->GetNormalArray()->size(), 1u);  // equal normals are stored once
    EXPECT_FALSE(destination->GetColorArray());            // b has no colours

    b->SetNormalIndexArray(PerTriangle({0, 0}));
    normals.clear();
    KyaMeshPrimitive::Merge(destination, {a, b}, nullptr, &normals, nullptr);
    EXPECT_FALSE(destination->GetNormalArray());
    EXPECT_FALSE(destination->GetNormalIndexArray());
    ASSERT_EQ(normals.size(), 2u);
    EXPECT_EQ(normals[0], std::vector<int>{-1});
}

TEST(MergeMeshes, TheDestinationMayBeASource)
{
    auto a = Square(0);
    ASSERT_TRUE(KyaMeshPrimitive::Merge(a, {a, Square(1)}, nullptr, nullptr, nullptr));
    EXPECT_EQ(a->GetVertexIndexArray()->size(), 4u);
    EXPECT_EQ(a->GetVertexArray()->size(), 6u);
}

}  // namespace
