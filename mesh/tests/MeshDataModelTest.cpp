#include <gtest/gtest.h>

#include "KyuDuplicateMap.h"
#include "MeshBuilders.h"

namespace {

using namespace KyMeshTest;

TEST(MeshDataModel, ANewMeshIsEmptyWithNoArrays)
{
    KyaMesh mesh;
    EXPECT_EQ(mesh.GetCreaseAngle(), 0.0);
    EXPECT_TRUE(mesh.IsEmpty());
    EXPECT_FALSE(mesh.IsNormalPerVertex());
    EXPECT_FALSE(mesh.IsColorPerVertex());
    EXPECT_FALSE(mesh.GetVertexArray());
    EXPECT_FALSE(mesh.GetUVArray());
    // Vertices without triangles are still empty; an empty per-corner index is per vertex.
    auto withPoints = MakeMesh({ON_3dPoint(0, 0, 0)}, {});
    EXPECT_TRUE(withPoints->IsEmpty());
    withPoints->SetNormalIndexArray(PerCorner({}));
    EXPECT_TRUE(withPoints->IsNormalPerVertex());
}

TEST(MeshDataModel, ArraysAreSharedNotCopied)
{
    auto a = MakeMesh({ON_3dPoint(0, 0, 0)}, {});
    MeshPtr b(new KyaMesh);
    b->SetVertexArray(a->GetModifiableVertexArray());
    a->GetModifiableVertexArray()->at(0) = ON_3dPoint(4, 5, 6);
    EXPECT_EQ(b->GetVertexArray()->at(0), ON_3dPoint(4, 5, 6));
}

TEST(MeshDataModel, DuplicationCopiesOncePerMapAndKeepsSharing)
{
    auto a = MakeMesh({ON_3dPoint(0, 0, 0)}, {TriangleIndex{{0, 0, 0}}});
    a->SetNormalArray(std::make_shared<KyaMeshPrimitive::NormalArray>(1, ON_3dVector(0, 0, 1)));
    a->SetNormalIndexArray(PerTriangle({0}));
    a->SetColorIndexArray(a->GetModifiableNormalIndexArray());
    a->SetUVArray(std::make_shared<KyaMeshPrimitive::PointArray2d>(3, ON_2dPoint(1, 1)));
    a->SetCreaseAngle(0.5);
    MeshPtr b(new KyaMesh);
    b->SetNormalArray(a->GetModifiableNormalArray());

    Ky::KyuDuplicateMap map;
    const MeshPtr a1 = a->Duplicate(map), a2 = a->Duplicate(map), b1 = b->Duplicate(map);
    EXPECT_EQ(a1, a2);
    EXPECT_NE(a1, a);
    EXPECT_TRUE(a1->IsKindOf(RUNTIME_CLASS(KyaMesh)));
    EXPECT_EQ(a1->GetCreaseAngle(), 0.5);
    EXPECT_NE(a1->GetNormalArray(), a->GetNormalArray());
    EXPECT_EQ(a1->GetNormalArray(), b1->GetNormalArray());
    EXPECT_EQ(a1->GetNormalIndexArray().get(), a1->GetColorIndexArray().get());
    ASSERT_TRUE(a1->GetUVArray());
    EXPECT_NE(a1->GetUVArray(), a->GetUVArray());
    EXPECT_EQ(a1->GetUVArray()->size(), 3u);

    // Without a map, every duplication is a fresh copy.
    EXPECT_NE(a->Duplicate()->GetVertexArray(), a->Duplicate()->GetVertexArray());
}

TEST(MeshDataModel, DeepCopyKeepsWhatTheSourceLacksShallowCopyDoesNot)
{
    auto source = MakeMesh({ON_3dPoint(1, 2, 3)}, {});
    auto colours = std::make_shared<KyaMeshPrimitive::ColorArray>(1, ON_Color(1, 2, 3));
    MeshPtr deep(new KyaMesh), shallow(new KyaMesh);
    deep->SetColorArray(colours);
    shallow->SetColorArray(colours);
    Ky::KyuDuplicateMap map;
    source->DeepCopy(deep, map);
    source->ShallowCopy(shallow);
    EXPECT_EQ(deep->GetColorArray(), colours);
    EXPECT_FALSE(shallow->GetColorArray());
    EXPECT_EQ(shallow->GetVertexArray(), source->GetVertexArray());
    EXPECT_NE(deep->GetVertexArray(), source->GetVertexArray());
}

}  // namespace
