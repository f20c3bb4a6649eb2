#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ArchiveFixture.h"
#include "MeshBuilders.h"

namespace {

using namespace KyMeshTest;
using Normals = KyaMeshPrimitive::NormalArray;

// Five vertices (the first unused, the fifth equal to the second), four triangles (the third degenerate) and one
// normal per vertex (the first and third equal), so that every edit below has something to change.
template <class Mesh = KyaMesh>
boost::intrusive_ptr<Mesh> Sample(bool shared)
{
    Points points{ON_3dPoint(9, 9, 9), ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(0, 1, 0),
                  ON_3dPoint(0, 0, 0)};
    Tris triangles{TriangleIndex{{1, 2, 3}}, TriangleIndex{{4, 3, 2}}, TriangleIndex{{2, 2, 3}},
                   TriangleIndex{{3, 4, 2}}};
    boost::intrusive_ptr<Mesh> mesh(new Mesh);
    mesh->SetVertexArray(std::make_shared<Points>(std::move(points)));
    mesh->SetNormalArray(
        std::make_shared<Normals>(Normals{ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1), ON_3dVector(0, 1, 0),
                                          ON_3dVector(1, 0, 0), ON_3dVector(0, 0, -1)}));
    if (shared) {
        auto [view, normalIndices] = KyaMeshPrimitive::TrianglesWithNormalIndices(std::move(triangles));
        mesh->SetVertexIndexArray(std::move(view));
        mesh->SetNormalIndexArray(std::move(normalIndices));
    } else {
        mesh->SetVertexIndexArray(std::make_shared<Tris>(triangles));
        mesh->SetNormalIndexArray(PerCorner(triangles));
    }
    return mesh;
}

void ExpectSameArrays(const KyaMeshPrimitive& a, const KyaMeshPrimitive& b, const std::string& where)
{
    ASSERT_TRUE(a.GetVertexIndexArray() && b.GetVertexIndexArray()) << where;
    EXPECT_TRUE(*a.GetVertexIndexArray() == *b.GetVertexIndexArray()) << where;
    ASSERT_TRUE(a.GetNormalIndexArray() && b.GetNormalIndexArray()) << where;
    EXPECT_TRUE(*a.GetNormalIndexArray() == *b.GetNormalIndexArray()) << where;
    EXPECT_TRUE(*a.GetVertexArray() == *b.GetVertexArray()) << where;
    EXPECT_TRUE(*a.GetNormalArray() == *b.GetNormalArray()) << where;
}

class MeshBody : public KyaMesh {
public:
    using KyaMesh::Serialize;
};

using SharedNormalIndices = ArchiveTest;

TEST_F(SharedNormalIndices, AreOneStorageWithTheTriangles)
{
    const MeshPtr mesh = Sample(true);
    EXPECT_TRUE(mesh->SharesTrianglesWithNormalIndices());
    EXPECT_EQ(mesh->GetVertexIndexArray()->data(), AsPerCorner(mesh->GetNormalIndexArray()).data());
    EXPECT_FALSE(Sample(false)->SharesTrianglesWithNormalIndices());
    // The triangles outlive the normal index array they are a view of.
    mesh->SetNormalIndexArray(nullptr);
    EXPECT_EQ(mesh->GetVertexIndexArray()->size(), 4u);
    EXPECT_EQ((*mesh->GetVertexIndexArray())[3].index[1], 4u);
}

// Every edit of a mesh whose normal indices are its triangles ends as the same edit of a mesh holding two copies.
TEST_F(SharedNormalIndices, EveryEditEndsAsWithSeparateCopies)
{
    const struct {
        const char* name;
        std::function<MeshPtr(MeshPtr)> edit;  // gives back the mesh to compare
    } cases[] = {
        {"reverse faces",
         [](MeshPtr m) {
             m->ReverseFaces(true);
             return m;
         }},
        {"remove degenerate triangles",
         [](MeshPtr m) {
             m->RemoveDegenerateMesh();
             return m;
         }},
        {"delete faces",
         [](MeshPtr m) {
             m->DeleteFacetFaces({0, 2});
             return m;
         }},
        {"delete unused vertices",
         [](MeshPtr m) {
             m->DeleteUnusedVertices();
             return m;
         }},
        {"delete unused vertices of a list",
         [](MeshPtr m) {
             KyaMeshPrimitive::DeleteUnusedVertices({m});
             return m;
         }},
        {"merge same data",
         [](MeshPtr m) {
             m->MergeSameData();
             return m;
         }},
        {"change a triangle",
         [](MeshPtr m) {
             (*m->GetModifiableVertexIndexArray())[1].index[0] = 0;
             return m;
         }},
        {"change a normal index",
         [](MeshPtr m) {
             boost::get<Tris>(*m->GetModifiableNormalIndexArray())[1].index[2] = 0;
             return m;
         }},
        {"change the triangles of a shallow copy",
         [](MeshPtr m) {
             MeshPtr copy(new KyaMesh);
             m->ShallowCopy(copy);
             (*copy->GetModifiableVertexIndexArray())[0].index[0] = 0;
             return m;
         }},
        {"change a duplicate's triangles",
         [](MeshPtr m) {
             MeshPtr copy = m->Duplicate();
             (*copy->GetModifiableVertexIndexArray())[0].index[0] = 0;
             boost::get<Tris>(*copy->GetModifiableNormalIndexArray())[2].index[0] = 0;
             return m;
         }},
        {"duplicate", [](MeshPtr m) { return m->Duplicate(); }},
    };
    for (const auto& c : cases) {
        const MeshPtr separate = c.edit(Sample(false));
        const MeshPtr shared = c.edit(Sample(true));
        ExpectSameArrays(*shared, *separate, c.name);
    }
    // Stored and loaded back, through a real file.
    for (const bool shared : {false, true}) {
        const auto mesh = Sample<MeshBody>(shared);
        ASSERT_EQ(mesh->SharesTrianglesWithNormalIndices(), shared);
        const Bytes bytes = Store([&](Ky::KymArchive& ar) { mesh->Serialize(ar); });
        boost::intrusive_ptr<MeshBody> loaded(new MeshBody);
        Load(bytes, [&](Ky::KymArchive& ar) { loaded->Serialize(ar); });
        ExpectSameArrays(*loaded, *Sample(false), shared ? "stored shared" : "stored separate");
    }
}

}  // namespace
