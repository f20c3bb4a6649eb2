// Selection portions: set operations per class, complements, sameness across classes, errors, segment tables.
#include <gtest/gtest.h>

#include <kyinteraction/KyvRasterImage3DSelectionPortion.h>
#include <kyrender/KyvSelectionPortions.h>

#include <boost/range/algorithm/copy.hpp>

#include <iterator>
#include <stdexcept>

#include "SelectionFixtures.h"

using namespace Ky;
using namespace KyTest;
using boost::intrusive_ptr;
using Edge = PairSorted<unsigned int>;

namespace {

// Exercises the id sets that name parts of a shape. A portion keeps its ids sorted and unique, and
// union and symmetric difference return a new portion of the left operand's class. SetReverse also
// has to know which ids exist: it learns this from the shape, or for raster portions from the
// attached segment table or slice image. CheckUIntClass runs the checks shared by classes whose
// ids form a plain range from 0; edges and raster segments get tests of their own because their
// valid ids do not.
class Portions : public ::testing::Test {
protected:
    // The initialisers below, MakePoints and MakeLines included, call Create on this pointer, so
    // it has to be declared before them.
    intrusive_ptr<KymModel> m_model = KymModel::CreateModel();
    intrusive_ptr<KymMesh> m_box = AddBoxMesh(*m_model);
    intrusive_ptr<KymPointSet> m_points = MakePoints();
    intrusive_ptr<KymLineSet> m_lines = MakeLines();

    intrusive_ptr<KymPointSet> MakePoints()
    {
        auto points = m_model->Create<KymPointSet>();
        // Five coincident points are enough: the complement depends on how many there are, not on
        // where they lie. The same goes for the three equal lines below.
        points->SetPoints(std::vector<ON_3fPoint>(5, ON_3fPoint(0, 0, 0)));
        return points;
    }
    intrusive_ptr<KymLineSet> MakeLines()
    {
        auto lines = m_model->Create<KymLineSet>();
        lines->SetLines(std::vector<ON_Line>(3, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0))));
        return lines;
    }
};

// Runs the union, difference and complement checks for one class of unsigned-int portions.
template <class P>
void CheckUIntClass(intrusive_ptr<KymShape> shape, unsigned int max)
{
    // All instantiations share these lines, so the class name in the trace is what tells a failure
    // of one from another.
    SCOPED_TRACE(typeid(P).name());
    auto a = Portion<P>({3, 1, 3});  // filled unsorted with a duplicate
    auto b = Portion<P>({2, 3});
    EXPECT_EQ(a->GetIds(), (std::vector<unsigned int>{1, 3}));
    auto u = a->SetUnion(b);
    // With {1, 3} and {2, 3} the id 3 is in both operands. The union keeps it once, and the
    // symmetric difference drops it and leaves {1, 2}.
    auto d = a->SetSymmetricDifference(b);
    EXPECT_EQ(IdsOf<unsigned int>(u), (std::vector<unsigned int>{1, 2, 3}));
    EXPECT_EQ(IdsOf<unsigned int>(d), (std::vector<unsigned int>{1, 2}));
    // Portions are held through shared_ptr, so writing the result into `a` would also change it
    // for other holders of that portion.
    EXPECT_NE(u, a);
    EXPECT_EQ(typeid(*u), typeid(P));  // the left operand's class
    EXPECT_EQ(typeid(*d), typeid(P));
    EXPECT_EQ(a->GetIds(), (std::vector<unsigned int>{1, 3}));  // operands stay

    std::vector<unsigned int> all(max);
    for (unsigned int i = 0; i < max; ++i) all[i] = i;
    // The complement of an empty portion is everything the shape has, ids 0 to max - 1.
    EXPECT_EQ(IdsOf<unsigned int>(std::make_shared<P>()->SetReverse(shape)), all);
    std::vector<unsigned int> rest;
    for (unsigned int i = 0; i < max; ++i)
        if (i != 0 && i != 2) rest.push_back(i);
    // For the point set max is 5, so {0, 2, 9} gives {1, 3, 4}. The 9 must neither show up in the
    // result nor disturb the walk over 0..4.
    auto c = Portion<P>({0, 2, max + 4})->SetReverse(shape);  // ids beyond the bound are ignored
    EXPECT_EQ(IdsOf<unsigned int>(c), rest);
    EXPECT_EQ(typeid(*c), typeid(P));
    EXPECT_TRUE(Portion<P>({})->IsEmpty(shape));
    // IsEmpty has to answer from the ids here, since there is no shape to consult.
    EXPECT_FALSE(a->IsEmpty(nullptr));
}

}  // namespace

TEST_F(Portions, UnionDifferenceAndComplementPerClass)
{
    // The bounds 12 and 8 passed below rest on these counts, so a box built differently stops the
    // test here instead of failing in each class check.
    ASSERT_EQ(m_box->GetPrimitive()->GetVertexIndexArray()->size(), 12u);
    ASSERT_EQ(m_box->GetPrimitive()->GetVertexArray()->size(), 8u);
    CheckUIntClass<KyvMeshSelectionTrianglePortion>(m_box, 12);
    CheckUIntClass<KyvMeshSelectionVertexPortion>(m_box, 8);
    CheckUIntClass<KyvPointSetSelectionPortion>(m_points, 5);
    CheckUIntClass<KyvLineSetSelectionPortion>(m_lines, 3);
}

TEST_F(Portions, EdgeComplementIsTheMeshsOwnEdges)
{
    const auto edges = CollectMeshEdges(*m_box->GetPrimitive());
    // The 12 triangles have 36 sides and each side is shared by two of them, which leaves 18
    // edges.
    ASSERT_EQ(edges.size(), 18u);  // 12 box edges and 6 face diagonals
    // Sorted order is a precondition of the binary_search calls below, and a repeated edge would
    // make the complement list it twice.
    EXPECT_TRUE(std::is_sorted(edges.begin(), edges.end()));
    EXPECT_EQ(std::adjacent_find(edges.begin(), edges.end()), edges.end());
    for (const auto& t : *m_box->GetPrimitive()->GetVertexIndexArray())
        for (int c = 0; c < 3; ++c) {
            // The modulo closes the triangle by pairing corner 2 with corner 0. Edge sorts its two
            // indices, so the direction in which a triangle runs along a shared side does not
            // matter.
            const Edge side(unsigned(t.index[c]), unsigned(t.index[(c + 1) % 3]));
            EXPECT_TRUE(std::binary_search(edges.begin(), edges.end(), side));
        }

    auto whole = std::make_shared<KyvMeshSelectionEdgePortion>()->SetReverse(m_box);
    EXPECT_EQ(IdsOf<Edge>(whole), edges);
    // One edge and a pair that is no edge of the mesh: the complement holds the other 17 edges only.
    const Edge first = edges.front(), notAnEdge(0, 7);
    ASSERT_FALSE(std::binary_search(edges.begin(), edges.end(), notAnEdge) &&
                 std::binary_search(edges.begin(), edges.end(), Edge(1, 6)));
    auto one = Portion<KyvMeshSelectionEdgePortion>({first});
    auto rest = one->SetReverse(m_box);
    EXPECT_EQ(typeid(*rest), typeid(KyvMeshSelectionEdgePortion));
    // `first` is the smallest edge, so the expected complement is simply everything after it.
    std::vector<Edge> expected(edges.begin() + 1, edges.end());
    EXPECT_EQ(IdsOf<Edge>(rest), expected);
    // Complement twice gives the edge back; union with the complement gives the whole.
    EXPECT_EQ(IdsOf<Edge>(rest->SetReverse(m_box)), std::vector<Edge>{first});
    EXPECT_EQ(IdsOf<Edge>(one->SetUnion(rest)), edges);

    // A mesh without triangles has no edges.
    auto bare = m_model->Create<KymMesh>();
    // No primitive has been set on this mesh. The complement is empty in that case, whereas a
    // shape of the wrong kind makes SetReverse throw.
    EXPECT_TRUE(std::make_shared<KyvMeshSelectionEdgePortion>()->SetReverse(bare)->IsEmpty(bare));

    // Pairs are (smaller, larger) and sort by first, then second.
    EXPECT_EQ(Edge(5, 2), Edge(2, 5));
    EXPECT_LT(Edge(1, 9), Edge(2, 3));
    EXPECT_LT(Edge(2, 3), Edge(2, 4));
    // Two 4-byte indices and nothing else, so a vector of edges is a gapless run of index pairs.
    EXPECT_EQ(sizeof(Edge), 8u);

    auto a = Portion<KyvMeshSelectionEdgePortion>({{1, 3}, {0, 1}});
    auto b = Portion<KyvMeshSelectionEdgePortion>({{1, 3}, {2, 3}});
    EXPECT_EQ(IdsOf<Edge>(a->SetUnion(b)), (std::vector<Edge>{{0, 1}, {1, 3}, {2, 3}}));
    EXPECT_EQ(IdsOf<Edge>(a->SetSymmetricDifference(b)), (std::vector<Edge>{{0, 1}, {2, 3}}));
}

// Triangles with an index outside the vertex array (a corrupt file: 4e9, 2^32 - 1, the count itself) give no
// edges and size nothing; the sound ones keep theirs.
TEST(MeshEdges, TrianglesOutsideTheVertexArrayAreSkipped)
{
    Ky::KyaMesh mesh;
    mesh.SetVertexArray(std::make_shared<Ky::KyaMeshPrimitive::VertexArray>(4, ON_3dPoint(0, 0, 0)));
    // With four vertices the valid indices are 0..3. `all` becomes 0 when 1 is added in 32 bits,
    // and the low 32 bits of `wide` are zero, so narrowing it before the range check would turn it
    // into vertex 0. The check therefore has to be made on the full size_t value.
    const size_t far = 4000000000u, all = 0xFFFFFFFFu, wide = size_t(1) << 40;
    mesh.SetVertexIndexArray(std::make_shared<Ky::KyaMeshPrimitive::TriangleArray>(Ky::KyaMeshPrimitive::TriangleArray{
        {{0, 1, 2}}, {{0, 1, all}}, {{2, 3, far}}, {{1, 3, 4}}, {{wide, 0, 1}}, {{1, 2, 3}}}));
    // The sound triangles {0, 1, 2} and {1, 2, 3} have six sides. They share {1, 2}, which leaves
    // five edges. In {1, 3, 4} the 4 equals the vertex count and is already out of range.
    EXPECT_EQ(CollectMeshEdges(mesh), (std::vector<Edge>{{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}));
    // The triangles are still set, but without vertices no index can be in range.
    mesh.SetVertexArray(nullptr);
    EXPECT_TRUE(CollectMeshEdges(mesh).empty());
}

TEST_F(Portions, GeneralPairComplementEnumeratesPairsBelowTheBound)
{
    // The pair base's own complement (every pair below the bound), seen through a class whose bound is 3.
    struct ThreePairs : KyvSelectionPortionUIntPairImpl {
        // Supplies the blank portion that receives a result. It starts with the default m_max of
        // 3, whatever the source object holds.
        std::shared_ptr<KyvSelectionPortionCommonImpl<Edge>> OnNewPortion() const override
        {
            return std::make_shared<ThreePairs>();
        }
        size_t OnMaxID(intrusive_ptr<const KymShape>) const override { return m_max; }
        size_t m_max = 3;
    };
    ThreePairs p;
    p.SetIds({{0, 2}});
    // Below 3 there are three pairs with the smaller id first, {0, 1}, {0, 2} and {1, 2}; taking
    // out {0, 2} leaves two.
    EXPECT_EQ(IdsOf<Edge>(p.SetReverse(nullptr)), (std::vector<Edge>{{0, 1}, {1, 2}}));
    // A bound of 0 has to give no pairs. The bound is a size_t, so a loop limit of m_max - 1 would
    // wrap to a huge number.
    p.m_max = 0;
    EXPECT_TRUE(IdsOf<Edge>(p.SetReverse(nullptr)).empty());
}

TEST_F(Portions, SamenessAcrossClassesAndErrors)
{
    auto tri = Portion<KyvMeshSelectionTrianglePortion>({1, 2});
    auto vert = Portion<KyvMeshSelectionVertexPortion>({1, 2});
    auto edge = Portion<KyvMeshSelectionEdgePortion>({{1, 2}});
    EXPECT_TRUE(tri->IsSame(vert));
    EXPECT_TRUE(tri->IsSame(tri));
    EXPECT_FALSE(tri->IsSame(Portion<KyvMeshSelectionTrianglePortion>({1})));
    // Mixed id types simply compare as different here, in both directions, while the set
    // operations below throw on the same mix.
    EXPECT_FALSE(tri->IsSame(edge));
    EXPECT_FALSE(edge->IsSame(tri));
    EXPECT_FALSE(tri->IsSame(nullptr));

    // Turns the outcome into text, so that one EXPECT_EQ checks both that a std::runtime_error was
    // thrown and what it says. Other exception types pass through and fail the test.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(message([&] { tri->SetUnion(edge); }), "invalid selection portion");
    EXPECT_EQ(message([&] { edge->SetSymmetricDifference(tri); }), "invalid selection portion");
    EXPECT_EQ(message([&] { tri->SetUnion(nullptr); }), "invalid selection portion");
    EXPECT_EQ(tri->GetIds(), (std::vector<unsigned int>{1, 2}));  // nothing changed

    // The text names the portion's class, not the shape's. A null shape counts as the wrong kind,
    // and empty portions are refused too, because the complement needs to know its bound even when
    // there is no id to leave out.
    const struct {
        std::shared_ptr<KyvSelectionPortion> portion;
        intrusive_ptr<KymShape> shape;
        const char* text;
    } wrongKind[] = {
        {tri, m_points, "invalid KyvMeshSelectionTrianglePortion"},
        {edge, m_lines, "invalid KyvMeshSelectionEdgePortion"},
        {vert, nullptr, "invalid KyvMeshSelectionVertexPortion"},
        {Portion<KyvPointSetSelectionPortion>({}), m_box, "invalid KyvPointSetSelectionPortion"},
        {Portion<KyvLineSetSelectionPortion>({}), m_points, "invalid KyvLineSetSelectionPortion"},
        {std::make_shared<KyvRasterImage3DSelectionPortion>(), m_box, "invalid KyvRasterImage3DSelectionPortion"},
    };
    for (const auto& c : wrongKind) EXPECT_EQ(message([&] { c.portion->SetReverse(c.shape); }), c.text);

    EXPECT_EQ(tri->GetMinimumCountToUseVbo(), 341u);
    EXPECT_EQ(edge->GetMinimumCountToUseVbo(), 512u);
    EXPECT_EQ(vert->GetMinimumCountToUseVbo(), 512u);
    EXPECT_EQ(std::make_shared<KyvPointSetSelectionPortion>()->GetMinimumCountToUseVbo(), 1024u);
    EXPECT_EQ(std::make_shared<KyvLineSetSelectionPortion>()->GetMinimumCountToUseVbo(), 1024u);
    EXPECT_EQ(std::make_shared<KyvRasterImage3DSelectionPortion>()->GetMinimumCountToUseVbo(), 1024u);
}

namespace {

using Raster = KyvRasterImage3DSelectionPortion;

// Walks the range into a vector, so contents and order are compared in one step.
std::vector<unsigned int> Cells(const Raster::CellRange& range)
{
    std::vector<unsigned int> cells;
    boost::copy(range, std::back_inserter(cells));
    return cells;
}

// The argument is the cell's value, not its position in the table: in the test below 20 sits at
// position 3 and is kept.
struct EvenCells : Raster::SegmentTable::Filter {
    bool operator()(unsigned int cell) const override { return cell % 2 == 0; }
};

}  // namespace

TEST_F(Portions, RasterSegmentTableWithAndWithoutFilter)
{
    auto table = std::make_shared<Raster::SegmentTable>();
    table->m_cells = {10, 11, 12, 20, 30, 31, 32, 33};
    // Each entry holds a segment id and the offset of its first cell in m_cells, in ascending
    // order. A segment ends where the next one begins: 2 covers positions 0 to 2, 5 only position
    // 3, and 9 everything from position 4.
    table->m_segments = {{2, 0}, {5, 3}, {9, 4}};
    const struct {
        unsigned int id;
        std::vector<unsigned int> all, even;
    } cases[] = {
        {2, {10, 11, 12}, {10, 12}},
        {5, {20}, {20}},
        {9, {30, 31, 32, 33}, {30, 32}},  // the last runs to the end
        {4, {}, {}},                      // no such segment
        {10, {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Cells(table->FindCellRange(c.id)), c.all) << c.id;
    // GetCellRange goes by position in m_segments, not by id. Only positions 0 to 2 exist here,
    // and anything beyond must give an empty range rather than read past the end.
    EXPECT_TRUE(Cells(table->GetCellRange(7)).empty());  // past the last segment
    // The filter takes effect at lookup: the same table is asked again without rebuilding its
    // cells or segments.
    table->m_filter = std::make_shared<EvenCells>();
    for (const auto& c : cases) EXPECT_EQ(Cells(table->FindCellRange(c.id)), c.even) << c.id;

    // The complement within the slice's segments; the new portion shares the slice and the table.
    auto portion = Portion<Raster>({5});
    portion->m_sliceIds = std::make_shared<boost::multi_array<std::uint64_t, 2>>(boost::extents[2][3]);
    portion->m_segmentTable = table;
    // Gives the plane a recognisable width, so the check on `reversed` can show that the plane is
    // carried over too.
    portion->m_plane.SetWidth(4.0);
    auto reversed = std::dynamic_pointer_cast<Raster>(portion->SetReverse(nullptr));
    ASSERT_TRUE(reversed);
    // The table knows the ids 2, 5 and 9, so leaving out 5 gives 2 and 9. Numbers in between, such
    // as 3, name no segment and must not appear.
    EXPECT_EQ(reversed->GetIds(), (std::vector<unsigned int>{2, 9}));
    EXPECT_EQ(reversed->m_segmentTable, table);
    EXPECT_EQ(reversed->m_sliceIds, portion->m_sliceIds);
    EXPECT_EQ(reversed->m_plane.Width(), 4.0);
    auto united = std::dynamic_pointer_cast<Raster>(portion->SetUnion(reversed));
    EXPECT_EQ(united->GetIds(), (std::vector<unsigned int>{2, 5, 9}));
    EXPECT_EQ(united->m_segmentTable, table);

    // Without a table: the cells of the slice image.
    portion->m_segmentTable = nullptr;
    // The 2 x 3 image has six cells, ids 0 to 5, and leaving out 5 gives 0 to 4. The id that named
    // a segment a moment ago is now read as a cell.
    EXPECT_EQ(IdsOf<unsigned int>(portion->SetReverse(nullptr)), (std::vector<unsigned int>{0, 1, 2, 3, 4}));
    // Without a slice image: refused, with or without a table.
    portion->m_sliceIds = nullptr;
    EXPECT_THROW(portion->SetReverse(nullptr), std::runtime_error);
    portion->m_segmentTable = table;
    EXPECT_THROW(portion->SetReverse(nullptr), std::runtime_error);
}

TEST_F(Portions, CopiesShareHoldersAndMovesEmpty)
{
    auto table = std::make_shared<Raster::SegmentTable>();
    table->m_cells = {1, 2};
    table->m_segments = {{0, 0}};
    Raster source;
    source.SetIds({4, 1});
    source.m_segmentTable = table;
    source.m_sliceIds = std::make_shared<boost::multi_array<std::uint64_t, 2>>(boost::extents[1][1]);
    // The holders stay default-constructed, as only their number is compared.
    source.m_holders.resize(2);
    source.m_screeningStamp = 9;
    Raster copy(source);
    EXPECT_EQ(copy.GetIds(), source.GetIds());
    EXPECT_EQ(copy.m_segmentTable, table);
    EXPECT_EQ(copy.m_holders.size(), 2u);
    EXPECT_EQ(copy.m_screeningStamp, 9u);
    Raster moved(std::move(source));
    EXPECT_EQ(moved.GetIds(), (std::vector<unsigned int>{1, 4}));
    EXPECT_TRUE(source.GetIds().empty());  // NOLINT(bugprone-use-after-move): the moved-from state is tested
    EXPECT_FALSE(source.m_segmentTable);
    EXPECT_FALSE(source.m_sliceIds);
    EXPECT_TRUE(source.m_holders.empty());
    // The declarators are initialised from left to right, so tableCopy is taken before the move
    // empties *table. `copy` and `moved` point at that same table object and see it empty from
    // here on.
    Raster::SegmentTable tableCopy(*table), tableMoved(std::move(*table));
    EXPECT_EQ(tableCopy.m_cells, tableMoved.m_cells);
    EXPECT_TRUE(table->m_cells.empty());
}
