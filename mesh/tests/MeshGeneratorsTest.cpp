#include <gtest/gtest.h>

#include <cmath>

#include "MeshBuilders.h"

namespace {

using namespace KyMeshTest;

// Every triangle's right-hand normal points away from the solid's centre.
void ExpectOutwardWinding(const KyaMeshPrimitive& mesh, const ON_3dPoint& centre)
{
    const auto& p = *mesh.GetVertexArray();
    for (const auto& t : *mesh.GetVertexIndexArray()) {
        const ON_3dVector n = ON_CrossProduct(p[t.index[1]] - p[t.index[0]], p[t.index[2]] - p[t.index[0]]);
        if (n.Length() < 1e-12) continue;
        const ON_3dPoint mid = (p[t.index[0]] + p[t.index[1]] + p[t.index[2]]) / 3.0;
        EXPECT_GT(n * (mid - centre), 0.0);
    }
}

TEST(MeshGenerators, DivisionsBelowThreeChangeNothing)
{
    for (size_t n : {0u, 1u, 2u}) {
        auto mesh = MakeMesh({ON_3dPoint(9, 9, 9)}, {});
        auto colours = std::make_shared<KyaMeshPrimitive::ColorArray>(1);
        mesh->SetColorArray(colours);
        EXPECT_FALSE(mesh->SetDataAsCone(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1), 1, n));
        EXPECT_FALSE(mesh->SetDataAsCylinder(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1), 1, n));
        EXPECT_EQ(mesh->GetVertexArray()->size(), 1u);
        EXPECT_EQ(mesh->GetColorArray(), colours);
    }
}

TEST(MeshGenerators, CountsAndNormalForms)
{
    KyaMesh box, cone, cylinder;
    box.SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 2, 3)));
    cone.SetDataAsCone(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1), 1, 3);
    cylinder.SetDataAsCylinder(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1), 1, 3);
    const struct {
        const KyaMesh& mesh;
        size_t vertices, normals, triangles;
        bool perVertex;
    } cases[] = {{box, 8, 6, 12, false}, {cone, 5, 5, 6, true}, {cylinder, 8, 5, 12, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.mesh.GetVertexArray()->size(), c.vertices);
        EXPECT_EQ(c.mesh.GetNormalArray()->size(), c.normals);
        EXPECT_EQ(c.mesh.GetVertexIndexArray()->size(), c.triangles);
        EXPECT_EQ(c.mesh.IsNormalPerVertex(), c.perVertex);
        EXPECT_FALSE(c.mesh.IsColorPerVertex());
        EXPECT_FALSE(c.mesh.GetColorArray());
    }
    ExpectOutwardWinding(box, ON_3dPoint(0.5, 1, 1.5));
    EXPECT_EQ(AsPerTriangle(box.GetNormalIndexArray())[11], 5u);
}

TEST(MeshGenerators, ConeRimAndSideNormals)
{
    KyaMesh cone;
    ASSERT_TRUE(cone.SetDataAsCone(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 2), 1, 4));
    const auto& p = *cone.GetVertexArray();
    const auto& n = *cone.GetNormalArray();
    const ON_Plane plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1));
    EXPECT_LT(p[2].DistanceTo(ON_3dPoint(0, 0, 0) + plane.xaxis), 1e-12);
    for (int i = 2; i < 6; ++i) {
        EXPECT_NEAR(p[i].z, 0, 1e-12);
        EXPECT_NEAR(ON_3dVector(p[i]).Length(), 1, 1e-12);
        EXPECT_NEAR(n[i].z, 1 / std::sqrt(5.0), 1e-12);
        EXPECT_GT(n[i].x * p[i].x + n[i].y * p[i].y, 0);
    }
    EXPECT_NEAR(ON_3dVector(p[2]) * ON_3dVector(p[3]), 0, 1e-12);  // 90 degrees apart
    ExpectOutwardWinding(cone, ON_3dPoint(0, 0, 0.5));
}

TEST(MeshGenerators, CylinderTopRimIsTheBottomRaised)
{
    KyaMesh cylinder;
    ASSERT_TRUE(cylinder.SetDataAsCylinder(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 3), 1, 4));
    const auto& p = *cylinder.GetVertexArray();
    EXPECT_LT(p[6].DistanceTo(p[2] + ON_3dVector(0, 0, 3)), 1e-12);
    const auto& tris = *cylinder.GetVertexIndexArray();
    for (size_t i = 12; i < 16; ++i) EXPECT_EQ(tris[i].index[0], 0u);
    ExpectOutwardWinding(cylinder, ON_3dPoint(0, 0, 1.5));
}

TEST(MeshGenerators, ReplacesSharedArraysInsteadOfRewritingThem)
{
    auto a = UnitCube();
    MeshPtr b(new KyaMesh);
    a->ShallowCopy(b);
    a->SetDataAsCone(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1), 1, 8);
    EXPECT_EQ(b->GetVertexArray()->size(), 8u);
    EXPECT_EQ(b->GetVertexIndexArray()->size(), 12u);
    EXPECT_EQ(a->GetVertexArray()->size(), 10u);
}

}  // namespace
