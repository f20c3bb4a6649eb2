/*
 * Feeds hand-made meshes that meet along one unit edge to the edge stitching and checks which
 * vertices merge, where they end up and which triangles are split. A Seam collects the faces:
 * AddFace appends vertices to the shared arrays and records one use, and Stitch then runs over the
 * uses gathered so far. Results are read from the merge table, the moved vertices and the edge
 * lists.
 */
#include <gtest/gtest.h>

#include <kymodel/KymModel.h>

#include <vector>

#include "EdgeStitch.h"
#include "TessellationFixture.h"
#include "kytessellation/MergeTable.h"

using boost::intrusive_ptr;
using Ky::KyaMeshFace;
using Ky::KyaMeshPrimitive;
using namespace KyTessellationTest;

namespace {

using TriangleIndex = KyaMeshPrimitive::TriangleIndex;

// Face meshes of a body along the edge from (0, 0, 0) to (1, 0, 0), sharing one vertex array: each face is a
// fan from its edge vertices to one apex off the edge.
struct Seam {
    // The meshes hold this same array by pointer, so a vertex moved during stitching moves in the
    // faces that use it, and indices from different faces can be compared directly.
    std::shared_ptr<KyaMeshPrimitive::VertexArray> vertices = std::make_shared<KyaMeshPrimitive::VertexArray>();
    std::shared_ptr<KyaMeshPrimitive::NormalArray> normals = std::make_shared<KyaMeshPrimitive::NormalArray>();
    std::vector<Ky::EdgeUse> uses;
    // Filled before stitching and not touched by it, so entry i still names the original vertex
    // after a split has inserted entries into the use's list.
    std::vector<std::vector<size_t>> edgeVertices;  // per use, its entries' vertices in order

    // Pushes one normal per vertex, so a vertex index is a valid normal index too; AddFace relies
    // on this when it copies the triangles as normal indices.
    size_t Vertex(const ON_3dPoint& p)
    {
        vertices->push_back(p);
        normals->push_back(ON_3dVector(0, 0, 1));
        return vertices->size() - 1;
    }

    // Edge vertices at (param, y offset); apex on the side `above` chooses; the fan faces +z either way.
    void AddFace(const std::vector<std::pair<double, double>>& entries, bool above, const ON_3dPoint* apexAt = nullptr)
    {
        intrusive_ptr<KyaMeshFace> mesh(new KyaMeshFace(nullptr, 0.01, kCreaseAngle, kCurveTole));
        std::vector<size_t> e;
        for (auto [t, y] : entries) e.push_back(Vertex(ON_3dPoint(t, y, 0)));
        // The apex is appended right after the edge vertices, so its index is the last edge
        // vertex's plus one; the split test relies on that.
        const size_t apex = Vertex(apexAt ? *apexAt : ON_3dPoint(0.5, above ? 1.0 : -1.0, 0));
        auto triangles = std::make_shared<KyaMeshPrimitive::TriangleArray>();
        // Triangle i spans entries i and i + 1, so n entries give n - 1 triangles. Below the edge
        // the first two corners swap, because (0, 0), (1, 0), (0.5, -1) would run clockwise seen
        // from +z.
        for (size_t i = 0; i + 1 < e.size(); ++i)
            triangles->push_back(above ? TriangleIndex{{e[i], e[i + 1], apex}} : TriangleIndex{{e[i + 1], e[i], apex}});
        mesh->SetVertexArray(vertices);
        mesh->SetNormalArray(normals);
        mesh->SetVertexIndexArray(triangles);
        mesh->SetNormalIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(*triangles));
        mesh->SetUVArray(std::make_shared<KyaMeshPrimitive::PointArray2d>(3 * triangles->size(), ON_2dPoint(0, 0)));
        auto list = std::make_shared<KyaMeshFace::EdgeList>();
        for (size_t i = 0; i < e.size(); ++i) {
            KyaMeshPrimitive::MeshVertex entry;
            entry.m_nIndex = e[i];
            entry.m_dValue = entries[i].first;
            // Entry i touches triangle i - 1 before it and triangle i after it, and the two end
            // entries touch one each: three entries give {0}, {0, 1}, {1}.
            if (i > 0) entry.m_indices.push_back(i - 1);
            if (i + 1 < e.size()) entry.m_indices.push_back(i);
            list->push_back(entry);
        }
        // The use below shares this list object with the mesh, so entries inserted by a split show
        // in both.
        mesh->GetModifiableEdgeLists()[nullptr] = list;
        uses.push_back({std::make_shared<Ky::MeshFaceProxy>(mesh), list});
        edgeVertices.push_back(e);
    }

    // Call after the last AddFace: the table is sized here to the vertices present, and an index
    // added later would lie outside it.
    bool Stitch(const Ky::KymEdge& edge, Ky::MergeTable& table)
    {
        table.Resize(vertices->size());
        return Ky::StitchEdge(0.01, kCurveTole, edge, uses, table);
    }
};

std::vector<double> Parameters(const KyaMeshFace::EdgeList& list)
{
    std::vector<double> out;
    for (const auto& e : list) out.push_back(e.m_dValue);
    return out;
}

}  // namespace

TEST(EdgeStitch, ClustersMergeVerticesAndSplitsCloseTJunctions)
{
    auto model = Ky::KymModel::CreateModel();
    const LineEdge line = MakeLineEdge(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<double, double>>> faces;
        std::vector<std::pair<size_t, size_t>> merged;    // (use, entry) pairs of two uses that become one vertex
        std::vector<std::pair<size_t, size_t>> separate;  // ... that stay apart
        std::vector<size_t> listSizes;                    // per use after the T-junction pass
    };
    // Where a face has no partner for a vertex, its list grows by a split. In the second case 0.5
    // enters the second list, 2 to 3 entries; in the third 0.35 pairs with the nearer 0.4, and 0.2
    // enters the second list, 3 to 4.
    const Case cases[] = {
        {"same parameters",
         {{{0, 0}, {0.5, 0}, {1, 0}}, {{0, 0}, {0.5, 0}, {1, 0}}},
         {{0, 0}, {1, 1}, {2, 2}},
         {},
         {3, 3}},
        {"a missing vertex", {{{0, 0}, {0.5, 0}, {1, 0}}, {{0, 0}, {1, 0}}}, {{0, 0}, {2, 1}}, {}, {3, 3}},
        {"split between neighbours",
         {{{0, 0}, {0.2, 0}, {0.4, 0}, {1, 0}}, {{0, 0}, {0.35, 0}, {1, 0}}},
         {{2, 1}, {0, 0}, {3, 2}},
         {{1, 1}},
         {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seam seam;
        for (size_t f = 0; f < c.faces.size(); ++f) seam.AddFace(c.faces[f], f == 0);
        Ky::MergeTable table;
        ASSERT_TRUE(seam.Stitch(*line.edge, table));
        for (auto [a, b] : c.merged) {
            const size_t va = seam.edgeVertices[0][a], vb = seam.edgeVertices[1][b];
            EXPECT_EQ(table.Find(va), table.Find(vb)) << a << " " << b;
            EXPECT_EQ((*seam.vertices)[va], (*seam.vertices)[vb]);
        }
        for (auto [a, b] : c.separate)
            EXPECT_NE(table.Find(seam.edgeVertices[0][a]), table.Find(seam.edgeVertices[1][b]));
        for (size_t u = 0; u < seam.uses.size(); ++u) EXPECT_EQ(seam.uses[u].list->size(), c.listSizes[u]) << u;
    }
}

TEST(EdgeStitch, ASplitGivesTheFaceTheOtherFacesVertexWithoutTurningATriangle)
{
    auto model = Ky::KymModel::CreateModel();
    const LineEdge line = MakeLineEdge(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    Seam seam;
    seam.AddFace({{0, 0}, {0.5, 0}, {1, 0}}, true);
    seam.AddFace({{0, 0}, {1, 0}}, false);
    Ky::MergeTable table;
    ASSERT_TRUE(seam.Stitch(*line.edge, table));
    const auto& below = *seam.uses[1].proxy;
    const size_t v = seam.edgeVertices[0][1];
    // The inserted entry carries -1.0, not the 0.5 of the other face's entry.
    EXPECT_EQ(Parameters(*seam.uses[1].list), (std::vector<double>{0.0, -1.0, 1.0}));
    EXPECT_EQ(std::next(seam.uses[1].list->begin())->m_nIndex, v);
    ASSERT_EQ(below.m_triangles->size(), 2u);
    const size_t e0 = seam.edgeVertices[1][0], e1 = seam.edgeVertices[1][1], apex = e1 + 1;
    // The old triangle was {e1, e0, apex}. One half puts v in place of e1 and keeps its slot, the
    // other puts v in place of e0 and is appended, so both keep the old winding.
    EXPECT_EQ((*below.m_triangles)[0], (TriangleIndex{{v, e0, apex}}));
    EXPECT_EQ((*below.m_triangles)[1], (TriangleIndex{{e1, v, apex}}));
    EXPECT_EQ(below.m_uv->size(), 6u);
    EXPECT_EQ(below.m_normalCorners->size(), 2u);
    // Every entry lists the triangles now around it.
    std::vector<std::vector<size_t>> incident;
    for (const auto& e : *seam.uses[1].list) incident.emplace_back(e.m_indices.begin(), e.m_indices.end());
    EXPECT_EQ(incident, (std::vector<std::vector<size_t>>{{0}, {0, 1}, {1}}));

    // Entries at one position cannot be split between.
    Seam coincident;
    coincident.AddFace({{0, 0}, {0.5, 0}, {1, 0}}, true);
    coincident.AddFace({{0, 0}, {1, 0}}, false);
    (*coincident.vertices)[coincident.edgeVertices[1][1]] = (*coincident.vertices)[coincident.edgeVertices[1][0]];
    // The list's two vertices now coincide, so the side to split has no length; the function is
    // called directly and must refuse.
    EXPECT_FALSE(Ky::SplitTriangleAtEdgeVertex(*coincident.uses[1].proxy, coincident.edgeVertices[0][1],
                                               *coincident.uses[1].list, coincident.uses[1].list->begin()));
}

TEST(EdgeStitch, ARefusedMoveLeavesTheClusterWhereItsMembersWereTested)
{
    auto model = Ky::KymModel::CreateModel();
    const LineEdge line = MakeLineEdge(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    Seam seam;
    seam.AddFace({{0, 0}, {0.5, 0}, {1, 0}}, true);
    seam.AddFace({{0, 0}, {0.5, 0}, {1, 0}}, false);
    // A third face whose first vertex lies off the edge (it joins the first cluster unchecked): moving its vertex
    // at 0.51 to the mean of the cluster at 0.5 would put the segment between them off the edge, and is refused.
    seam.AddFace({{1e-13, -0.3}, {0.51, 0}, {1, 0}}, false);
    Ky::MergeTable table;
    ASSERT_TRUE(seam.Stitch(*line.edge, table));
    const size_t a = seam.edgeVertices[0][1], b = seam.edgeVertices[1][1];
    EXPECT_EQ(table.Find(a), table.Find(b));
    EXPECT_NE(table.Find(a), table.Find(seam.edgeVertices[2][1]));
    // The first two stay at the position they were tested at, not at the refused mean.
    EXPECT_EQ((*seam.vertices)[a], ON_3dPoint(0.5, 0, 0));
    EXPECT_EQ((*seam.vertices)[b], ON_3dPoint(0.5, 0, 0));
    EXPECT_EQ((*seam.vertices)[seam.edgeVertices[2][1]], ON_3dPoint(0.51, 0, 0));
    // Built at y = -0.3, this vertex must still land on the edge's start; a plain mean of the
    // three would have given y = -0.1.
    EXPECT_EQ((*seam.vertices)[seam.edgeVertices[2][0]], ON_3dPoint(0, 0, 0));
}

TEST(EdgeStitch, AnEdgeOfOneUseOrWithoutCurveIsLeftAlone)
{
    auto model = Ky::KymModel::CreateModel();
    const LineEdge line = MakeLineEdge(*model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    auto bare = model->Create<Ky::KymEdge>();
    Seam one;
    one.AddFace({{0, 0}, {1, 0}}, true);
    Ky::MergeTable table;
    EXPECT_TRUE(one.Stitch(*line.edge, table));
    EXPECT_TRUE(table.IsNormalized());
    Seam two;
    two.AddFace({{0, 0}, {1, 0}}, true);
    two.AddFace({{0, 0}, {1, 0}}, false);
    // With two uses a curve is needed, and its absence is reported as failure.
    EXPECT_FALSE(two.Stitch(*bare, table));
}
