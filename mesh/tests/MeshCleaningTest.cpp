#include <gtest/gtest.h>

#include "KyaMeshDegenJudge.h"
#include "MeshBuilders.h"

namespace {

using namespace KyMeshTest;
using Ky::KyaMeshDegenJudge;

// Exposes the protected removal hook, as derived face meshes use it.
class CleanableMesh : public KyaMesh {
public:
    using KyaMesh::OnRemoveDegenerateMesh;
};

Points EightPoints()
{
    Points p;
    for (int i = 0; i < 8; ++i) p.push_back(ON_3dPoint(i, 0, 0));
    return p;
}

TEST(DegenerateTriangles, RepeatedIndicesGoWithTheirParallelEntries)
{
    auto mesh = MakeMesh(EightPoints(), {TriangleIndex{{0, 1, 2}}, TriangleIndex{{3, 3, 4}}, TriangleIndex{{5, 6, 7}}});
    mesh->SetNormalIndexArray(PerTriangle({10, 11, 12}));
    mesh->SetColorIndexArray(PerCorner({TriangleIndex{{0, 0, 0}}, TriangleIndex{{1, 1, 1}}, TriangleIndex{{2, 2, 2}}}));
    ASSERT_TRUE(mesh->RemoveDegenerateMesh());
    EXPECT_EQ(mesh->GetVertexIndexArray()->size(), 2u);
    EXPECT_EQ(AsPerTriangle(mesh->GetNormalIndexArray()), (std::vector<size_t>{10, 12}));
    const Tris& colours = AsPerCorner(mesh->GetColorIndexArray());
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[1].index[0], 2u);

    KyaMeshDegenJudge judge(3);
    for (const auto& t : Tris{TriangleIndex{{0, 1, 2}}, TriangleIndex{{3, 3, 4}}, TriangleIndex{{5, 6, 7}}}) judge(t);
    EXPECT_FALSE(judge(size_t{0}));
    EXPECT_TRUE(judge(size_t{1}));
    EXPECT_FALSE(judge(size_t{2}));
}

TEST(DegenerateTriangles, CoincidentPointsAreNotDegenerateAndNothingChangesWithoutDegeneracy)
{
    auto mesh = MakeMesh({ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 0)}, {TriangleIndex{{0, 1, 2}}});
    auto normals = PerTriangle({4});
    mesh->SetNormalIndexArray(normals);
    EXPECT_TRUE(mesh->RemoveDegenerateMesh());
    EXPECT_EQ(mesh->GetVertexIndexArray()->size(), 1u);
    EXPECT_EQ(AsPerTriangle(mesh->GetNormalIndexArray()), std::vector<size_t>{4});
    KyaMesh empty;
    EXPECT_FALSE(empty.RemoveDegenerateMesh());
}

TEST(DegenerateTriangles, PreselectedTrianglesAreRemovedInReplayMode)
{
    Tris six;
    for (size_t i = 0; i < 6; ++i) six.push_back(TriangleIndex{{i, i + 1, i + 2}});
    boost::intrusive_ptr<CleanableMesh> mesh(new CleanableMesh);
    mesh->SetVertexArray(std::make_shared<Points>(EightPoints()));
    mesh->SetVertexIndexArray(std::make_shared<Tris>(six));
    KyaMeshDegenJudge judge(6);
    judge.SetDegenTriangles({4, 1, 1});
    EXPECT_TRUE(mesh->OnRemoveDegenerateMesh(judge, false));
    const Tris& left = *mesh->GetVertexIndexArray();
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[1].index[0], 2u);
    EXPECT_EQ(left[3].index[0], 5u);
}

TEST(DegenerateTriangles, JudgeAnswersPerCornerAndRenumbersVertexRecords)
{
    KyaMeshDegenJudge judge(2);
    judge.SetDegenTriangles({1});
    const ON_2dPoint any(0, 0);
    std::vector<bool> answers;
    for (int i = 0; i < 6; ++i) answers.push_back(judge(any));
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, true, true, true}));

    judge.ResetIndex();
    KyaMeshPrimitive::MeshVertex v;
    v.m_nIndex = 3;
    v.m_indices = {0, 1};
    EXPECT_FALSE(judge(v));
    EXPECT_EQ(v.m_indices.size(), 1u);
    EXPECT_EQ(v.m_indices[0], 0u);
    KyaMeshPrimitive::MeshVertex again;
    again.m_nIndex = 3;
    EXPECT_TRUE(judge(again));
}

TEST(DegenerateTriangles, AJudgeMadeForFewerTrianglesNeverWritesPastItsRecord)
{
    boost::intrusive_ptr<CleanableMesh> mesh(new CleanableMesh);
    mesh->SetVertexArray(std::make_shared<Points>(EightPoints()));
    mesh->SetVertexIndexArray(std::make_shared<Tris>(
        Tris{TriangleIndex{{0, 0, 1}}, TriangleIndex{{1, 2, 3}}, TriangleIndex{{4, 4, 4}}, TriangleIndex{{5, 6, 7}}}));
    KyaMeshDegenJudge judge(1);
    EXPECT_TRUE(mesh->OnRemoveDegenerateMesh(judge, true));
    EXPECT_EQ(mesh->GetVertexIndexArray()->size(), 3u);  // only the judged first triangle went
    EXPECT_EQ(judge.GetTriangleCount(), 1u);
}

TEST(DeleteFacetFaces, RemovesAnAscendingListFromEveryParallelArray)
{
    const struct {
        std::vector<size_t> list;
        size_t left;
    } cases[] = {{{1, 3}, 2}, {{3, 1}, 3}, {{}, 4}, {{7}, 4}};
    for (const auto& c : cases) {
        auto mesh = MakeMesh(EightPoints(), {TriangleIndex{{0, 1, 2}}, TriangleIndex{{1, 2, 3}},
                                             TriangleIndex{{2, 3, 4}}, TriangleIndex{{3, 4, 5}}});
        mesh->SetNormalIndexArray(PerTriangle({0, 1, 2, 3}));
        mesh->SetColorIndexArray(PerCorner(Tris(4, TriangleIndex{{0, 0, 0}})));
        auto uv = std::make_shared<KyaMeshPrimitive::PointArray2d>();
        for (int i = 0; i < 12; ++i) uv->push_back(ON_2dPoint(i, 0));
        mesh->SetUVArray(uv);
        EXPECT_EQ(mesh->DeleteFacetFaces(c.list), c.left);
        EXPECT_EQ(AsPerTriangle(mesh->GetNormalIndexArray()).size(), c.left);
        EXPECT_EQ(AsPerCorner(mesh->GetColorIndexArray()).size(), c.left);
        EXPECT_EQ(mesh->GetUVArray()->size(), 3 * c.left);
        if (c.left == 2) {
            EXPECT_EQ(AsPerTriangle(mesh->GetNormalIndexArray()), (std::vector<size_t>{0, 2}));
            EXPECT_EQ(mesh->GetUVArray()->at(3).x, 6);  // entries 3 to 5 went
        }
    }
    KyaMesh bare;
    EXPECT_EQ(bare.DeleteFacetFaces({0}), 0u);
}

TEST(DeleteUnusedVertices, CompactsAndRenumbersAlsoAcrossMeshesSharingVertices)
{
    Points six;
    for (int i = 0; i < 6; ++i) six.push_back(ON_3dPoint(i, 0, 0));
    auto mesh = MakeMesh(six, {TriangleIndex{{0, 2, 5}}});
    mesh->DeleteUnusedVertices();
    EXPECT_EQ(mesh->GetVertexArray()->size(), 3u);
    EXPECT_TRUE((mesh->GetVertexIndexArray()->at(0) == TriangleIndex{{0, 1, 2}}));
    EXPECT_EQ(mesh->GetVertexArray()->at(2), ON_3dPoint(5, 0, 0));

    auto a = MakeMesh(six, {TriangleIndex{{0, 1, 2}}});
    MeshPtr b(new KyaMesh);
    b->SetVertexArray(a->GetModifiableVertexArray());
    b->SetVertexIndexArray(std::make_shared<Tris>(Tris{TriangleIndex{{2, 4, 4}}}));
    KyaMeshPrimitive::DeleteUnusedVertices({a, b, MeshPtr(new KyaMesh)});
    EXPECT_EQ(a->GetVertexArray()->size(), 4u);  // vertex 4, used only by b, stays
    EXPECT_TRUE((b->GetVertexIndexArray()->at(0) == TriangleIndex{{2, 3, 3}}));
    KyaMesh bare;
    bare.DeleteUnusedVertices();
    EXPECT_FALSE(bare.GetVertexArray());
}

}  // namespace
