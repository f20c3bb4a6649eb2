// The octree store on hand-made octant arrays: build, attributes, queries, conversion, sampler.
#include <gtest/gtest.h>

#include <kyvoxel/KyaOctreeVoxel.h>
#include <kyvoxel/MortonOrderSampler.h>

#include <stdexcept>

#include "OctreeTestSupport.h"

using namespace KyOctreeTest;
using Ky::KyaOctreeVoxel;
using Ky::OctreeLeafBaseType;
using Ky::OctreeLeafCellType;
using Ky::OctreeLeafSegmentType;
using Ky::Stored::OctantSegment;
using Opt = KyaOctreeVoxel::OptDepth;

namespace {

// The blanks are octant indices, with the root at 0, so child k is named by k + 1.
std::shared_ptr<KyaOctreeVoxel> Nine(std::initializer_list<int> blanks = {})
{
    return KyaOctreeVoxel::New<OctreeLeafBaseType>(Param(), NineOctants(blanks));
}

std::vector<OctantSegment> Segments(std::initializer_list<int> ids)
{
    std::vector<OctantSegment> s;
    for (int id : ids) s.push_back({static_cast<std::uint16_t>(id)});
    return s;
}

// Expects f to throw a std::runtime_error whose whole text equals message. An exception of another
// type is not caught here and fails the test through GoogleTest.
template <class F>
void ExpectThrowMessage(F&& f, const char* message)
{
    try {
        f();
        ADD_FAILURE() << "no exception, expected " << message;
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), message);
    }
}

using Shape = std::array<std::size_t, 3>;

}  // namespace

TEST(OctreeRecords, OctantCodesAndKeys)
{
    // The sign of the code decides: zero and above is a leaf, and the blank code counts as a leaf
    // too.
    for (int code : {0, 1, 2147483647, Octant::c_blank_id}) EXPECT_TRUE(Octant(code).Leaf()) << code;
    for (int code : {-1, -8}) EXPECT_FALSE(Octant(code).Leaf()) << code;
    EXPECT_EQ(Octant().m_code, 1);
    EXPECT_EQ(Ky::Stored::OctreeParamter().m_reserved, 0);
    EXPECT_EQ(KyaOctreeVoxel::Position(0), (Shape{0, 0, 0}));
    const std::uint64_t key = 5 | std::uint64_t(6) << 21 | std::uint64_t(7) << 42;
    EXPECT_EQ(KyaOctreeVoxel::Position(key), (Shape{5, 6, 7}));
    // The three fields of 21 bits fill bits 0 to 62, so bit 63 must be ignored.
    EXPECT_EQ(KyaOctreeVoxel::Position(key | std::uint64_t(1) << 63), (Shape{5, 6, 7}));
}

TEST(OctreeBuild, SingleLeafAndEmptyStore)
{
    // A leaf code carries the bits of a float; 0x3F800000 is 1.0f, as the volume range below
    // confirms.
    auto leaf = KyaOctreeVoxel::New<OctreeLeafBaseType>(Param(), {Octant(0x3F800000)});
    ASSERT_EQ(leaf->GetNodes().size(), 1u);
    EXPECT_EQ(leaf->GetNodes()[0].depth, 0);
    EXPECT_EQ(leaf->GetNodes()[0].morton, 0u);
    EXPECT_EQ(leaf->DepthMax(), 0);
    EXPECT_EQ(leaf->GetLeafSize(), 1u);
    EXPECT_EQ(leaf->VolumeRange(), std::make_pair(1.0f, 1.0f));
    EXPECT_EQ(leaf->GetLeafId(0, 0, 0, 0), 0);
    // The lone leaf covers the whole cube, so every cell in it answers with the order of the
    // leaf's first cell, which is 0.
    EXPECT_EQ(leaf->GetMortonOrder(3, 1, 2, Opt(2)), 0u);
    EXPECT_EQ(leaf->VoxelShape(0), (Shape{1, 1, 1}));
    EXPECT_EQ(leaf->GetMortonOrderSampler()->Sampling(5 | std::uint64_t(3) << 42), 0u);

    Ky::Stored::OctreeParamter zero{};
    auto empty = KyaOctreeVoxel::New<OctreeLeafBaseType>(zero, {});
    EXPECT_TRUE(empty->GetNodes().empty());
    EXPECT_EQ(empty->GetLeafSize(), 0u);
    // Even without leaves the store keeps the leaf type it was built with.
    EXPECT_EQ(empty->GetLeaves().type(), typeid(std::vector<OctreeLeafBaseType>));
    EXPECT_EQ(empty->DepthMax(), 0);
    EXPECT_FALSE(empty->ReducedDepth());
    // With no leaf to narrow it, the range stays inverted, with its minimum above its maximum.
    EXPECT_EQ(empty->VolumeRange(), std::make_pair(3.4028235e38f, -3.4028235e38f));
    EXPECT_TRUE(empty->GetBlankIds().empty());
    // An empty store covers no cells, at any depth, and has no cell to ask about.
    for (unsigned char d : {0, 1, 5}) EXPECT_EQ(empty->VoxelShape(d), (Shape{0, 0, 0}));
    ExpectThrowMessage([&] { empty->GetLeafId(0, 0, 0, 0); }, "empty octree");
    ExpectThrowMessage([&] { empty->GetVolume(0, 0, 0, Opt()); }, "empty octree");
    ExpectThrowMessage([&] { empty->GetMortonOrderSampler()->Sampling(0); }, "empty octree");
    boost::multi_array<float, 3> out;
    // Converting an empty store gives an empty array, whereas asking it for a single cell throws.
    empty->ConvertVolume(out, Opt());
    EXPECT_EQ(out.num_elements(), 0u);
}

TEST(OctreeBuild, NineOctants)
{
    auto s = Nine();
    ASSERT_EQ(s->GetNodes().size(), 9u);
    // The root's code -1 says that its children start at octant 1.
    EXPECT_EQ(s->GetNodes()[0].code, -1);
    for (int k = 0; k < 8; ++k) {
        const auto& node = s->GetNodes()[1 + k];
        EXPECT_EQ(node.depth, 1);
        EXPECT_EQ(node.morton, std::uint64_t(k));
        // In a node the code of a leaf is its index among the leaves, not the value bits of the
        // octant it came from.
        EXPECT_EQ(node.code, k);
    }
    EXPECT_EQ(s->DepthMax(), 1);
    EXPECT_EQ(s->VolumeRange(), std::make_pair(0.0f, 7.0f));
    EXPECT_EQ(s->GetMortonOrderSampler()->GetDepth(), 1);
}

TEST(OctreeBuild, BlankCellsSetTheShape)
{
    struct Case {
        std::initializer_list<int> blanks;
        Shape shape1;
        float max;
    };
    // Octants 2, 4, 6 and 8 are the children with x = 1, so blanking them shrinks the shape along
    // x. A single blank leaves other children at the far side of each axis, and the shape stays 2
    // x 2 x 2.
    for (const Case& c :
         {Case{{8}, {2, 2, 2}, 6.0f}, Case{{1}, {2, 2, 2}, 7.0f}, Case{{2, 4, 6, 8}, {1, 2, 2}, 6.0f}}) {
        auto s = Nine(c.blanks);
        EXPECT_EQ(s->GetBlankIds(), std::vector<std::size_t>(c.blanks.begin(), c.blanks.end()));
        EXPECT_EQ(s->VoxelShape(1), c.shape1);
        EXPECT_EQ(s->VoxelShape(0), (Shape{1, 1, 1}));
        // A blank leaf counts as 0 in the range: with octant 1 blank the remaining values are 1 to
        // 7, yet the minimum is 0.
        EXPECT_EQ(s->VolumeRange(), std::make_pair(0.0f, c.max));
        // Finer than the maximum depth: the maximum-depth shape scaled.
        EXPECT_EQ(s->VoxelShape(3), (Shape{c.shape1[0] * 4, c.shape1[1] * 4, c.shape1[2] * 4}));
    }
    auto half = Nine({2, 4, 6, 8});
    const auto v = half->GetVectors();
    // The vectors span the shape and not the full cube: with half the cells along x this is 1.0,
    // where the full octree gives 2.0.
    EXPECT_EQ(v[0].x, 1.0);
    EXPECT_EQ(v[1].y, 4.0);
    EXPECT_EQ(v[2].z, 6.0);
    // Blank octants keep their place in the leaf numbering, so the last node is still leaf 7.
    EXPECT_EQ(half->GetNodes()[8].code, 7);
}

TEST(OctreeBuild, IllFormedArraysAreRefused)
{
    // The root needs octants 1 to 8, but the array ends at index 7.
    std::vector<Octant> outOfRange{Octant(-1), Octant(0), Octant(0), Octant(0),
                                   Octant(0),  Octant(0), Octant(0), Octant(0)};
    std::vector<Octant> shared = NineOctants();
    // Octant 1 claims octants 2 to 9 as its children, of which 2 to 8 already belong to the root.
    // The octant appended next makes index 9 exist, so that sharing is the one reason to refuse.
    shared[1] = Octant(-2);
    shared.emplace_back(0);
    std::vector<Octant> cycle = NineOctants();
    // Octant 1 names itself as its own first child.
    cycle[1] = Octant(-1);
    std::vector<Octant> unreached = NineOctants();
    // No octant has this tenth one as a child.
    unreached.emplace_back(0);
    // A chain whose first child is inner on every level: leaves at depth `levels`.
    const auto chain = [](int levels) {
        std::vector<Octant> o{Octant(-1)};
        // Each level appends eight octants, so the block after level L starts at 1 + 8 * L. With
        // levels = 2, octant 1 gets -9 and octants 9 to 16 are the leaves.
        for (int level = 1; level <= levels; ++level)
            for (int c = 0; c < 8; ++c) o.emplace_back(c == 0 && level < levels ? -(1 + 8 * level) : 0);
        return o;
    };
    for (const auto* octants : {&outOfRange, &shared, &cycle, &unreached}) {
        ExpectThrowMessage([&] { KyaOctreeVoxel::New<OctreeLeafBaseType>(Param(), *octants); }, "invalid octant array");
    }
    // A key has 21 bits per axis, so 21 is the deepest level it can address and 22 must be
    // refused.
    const auto deep = chain(22);
    ExpectThrowMessage([&] { KyaOctreeVoxel::New<OctreeLeafSegmentType>(Param(), deep); }, "invalid octant array");
    auto deepest = KyaOctreeVoxel::New<OctreeLeafBaseType>(Param(), chain(21));
    EXPECT_EQ(deepest->DepthMax(), 21);
    // Leaves are numbered in array order, shallow ones first. The cell with the greatest x lies in
    // the root's second child, which is the first leaf; the cell at the origin comes after 20
    // levels of seven leaves, hence 140.
    EXPECT_EQ(deepest->GetLeafId(0x1FFFFF, 0, 0, 21), 0);
    EXPECT_EQ(deepest->GetLeafId(0, 0, 0, 21), 140);  // seven leaves per level above
}

TEST(OctreeAttributes, SegmentsCellIdsAndExport)
{
    auto s = Nine({3});
    std::vector<Octant> back;
    s->SetOctAry(back);
    const auto octants = NineOctants({3});
    ASSERT_EQ(back.size(), octants.size());
    // The blank code must come back as well, not a zero in its place.
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i].m_code, octants[i].m_code) << i;

    ExpectThrowMessage([&] { s->SetSegments(Segments({1, 2, 3, 4, 5, 6, 7})); }, "Invalid octree segment size.");
    // The refused call must leave the store as it was, still with leaves that hold only a value.
    EXPECT_EQ(s->GetLeaves().type(), typeid(std::vector<OctreeLeafBaseType>));
    ExpectThrowMessage([&] { s->GetSegmentByMode(0, 0, 0, Opt()); }, "no segment.");

    s->SetSegments(Segments({10, 11, 12, 13, 14, 15, 16, 17}));
    // Setting segments changes the leaf type, so the cast names another vector type. The leaves
    // are fetched again after each setter because a reference taken earlier may no longer be
    // valid.
    const auto& seg = boost::any_cast<const std::vector<OctreeLeafSegmentType>&>(s->GetLeaves());
    EXPECT_EQ(seg[5].value, 5.0f);
    EXPECT_EQ(seg[5].segment, 15);
    EXPECT_EQ(seg[2].value, 0.0f);  // the blank cell

    s->SetCellId({100, 101, 102, 103, 104, 105, 106, 107});
    const auto& cell = boost::any_cast<const std::vector<OctreeLeafCellType>&>(s->GetLeaves());
    // Adding cell ids keeps the values and segments already set.
    EXPECT_EQ(cell[6].cellId, 106u);
    EXPECT_EQ(cell[6].value, 6.0f);
    EXPECT_EQ(cell[6].segment, 16);
    s->SetSegments(Segments({1, 1, 1, 1, 1, 1, 1, 9}));
    const auto& cell2 = boost::any_cast<const std::vector<OctreeLeafCellType>&>(s->GetLeaves());
    // Leaves that carry cell ids keep them, and their type, when new segments are set.
    EXPECT_EQ(cell2[7].cellId, 107u);
    EXPECT_EQ(cell2[7].segment, 9);

    auto v = Nine();
    v->SetCellId({1, 2, 3, 4, 5, 6, 7, 8});
    // Without segments set before, the leaves go straight to the cell type with segment 0.
    EXPECT_EQ(boost::any_cast<const std::vector<OctreeLeafCellType>&>(v->GetLeaves())[3].segment, 0);

    auto e1 = KyaOctreeVoxel::New<OctreeLeafBaseType>(Param(), {});
    // An empty list fits an empty store, and the leaf type changes even though there is no leaf.
    e1->SetCellId({});
    EXPECT_EQ(e1->GetLeaves().type(), typeid(std::vector<OctreeLeafCellType>));
    auto e2 = KyaOctreeVoxel::New<OctreeLeafBaseType>(Param(), {});
    e2->SetSegments({});
    EXPECT_EQ(e2->GetLeaves().type(), typeid(std::vector<OctreeLeafSegmentType>));
}

TEST(OctreeQueries, NineOctants)
{
    auto s = Nine();
    EXPECT_EQ(s->GetLeafId(1, 0, 0, 1), 1);
    // The child index is x + 2 * y + 4 * z, here 0 + 2 + 4 = 6.
    EXPECT_EQ(s->GetLeafId(0, 1, 1, 1), 6);
    EXPECT_EQ(s->GetLeafId(0, 0, 0, 0), 0);
    // At depth 0 the cube is one cell, so the coordinates make no difference and the first leaf
    // answers.
    EXPECT_EQ(s->GetLeafId(1, 1, 1, 0), 0);
    EXPECT_EQ(s->GetMortonOrder(1, 1, 0, Opt(1)), 3u);
    for (std::uint64_t x : {0, 1}) EXPECT_EQ(s->GetMortonOrder(x, 1, x, Opt(0)), 0u);
    // The mean of the leaf values 0 to 7 is 28 / 8 = 3.5.
    EXPECT_EQ(s->GetVolume(0, 0, 0, Opt(0)), 3.5f);
    EXPECT_EQ(s->GetVolume(1, 0, 1, Opt(1)), 5.0f);
    EXPECT_EQ(s->VoxelShape(1), (Shape{2, 2, 2}));
    EXPECT_EQ(s->VoxelShape(0), (Shape{1, 1, 1}));
    EXPECT_EQ(s->VoxelShape(3), (Shape{8, 8, 8}));
    const auto v = s->GetVectors();
    EXPECT_EQ(v[0].x, 2.0);
    EXPECT_EQ(v[1].y, 4.0);
    EXPECT_EQ(v[2].z, 6.0);
    EXPECT_EQ(v[0].y, 0.0);
    // Finer than the maximum depth: the depth-1 cell holding the depth-3 cell.
    EXPECT_EQ(s->GetLeafId(7, 0, 4, 3), 5);
    EXPECT_EQ(s->GetVolume(7, 0, 4, Opt(3)), 5.0f);
    // The order is that of the leaf's first cell at depth 3, where each depth-1 cell holds 64
    // cells: 5 * 64 = 320. The next cell lies in the same leaf and gives the same number.
    EXPECT_EQ(s->GetMortonOrder(7, 0, 4, Opt(3)), 5u << 6);
    EXPECT_EQ(s->GetMortonOrder(6, 1, 5, Opt(3)), 5u << 6);

    struct Case {
        std::initializer_list<int> segments;
        unsigned short mode;
    };
    // The second case ties segments 2 and 3 at three leaves each, and the third ties all four at
    // two; the smallest id wins both times.
    for (const Case& c :
         {Case{{1, 1, 2, 2, 2, 3, 3, 4}, 2}, Case{{1, 1, 2, 2, 2, 3, 3, 3}, 2}, Case{{1, 1, 2, 2, 3, 3, 4, 4}, 1}}) {
        s->SetSegments(Segments(c.segments));
        EXPECT_EQ(s->GetSegmentByMode(0, 0, 0, Opt(0)), c.mode);
        EXPECT_EQ(s->GetSegmentByMode(1, 1, 1, Opt(1)), *(c.segments.begin() + 7));
    }
}

TEST(OctreeConvert, NineOctants)
{
    auto s = Nine();
    boost::multi_array<float, 3> v;
    s->ConvertVolume(v, Opt(1));
    ASSERT_EQ(v.num_elements(), 8u);
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) EXPECT_EQ(v.data()[x + 2 * (y + 2 * z)], float(x + 2 * y + 4 * z));
    s->ConvertVolume(v, Opt(0));
    ASSERT_EQ(v.num_elements(), 1u);
    EXPECT_EQ(v.data()[0], 3.5f);
    // A conversion records its depth, and the voxel view queries below answer at that depth.
    EXPECT_TRUE(s->ReducedDepth() == Opt(0));
    EXPECT_EQ(s->VoxelShapeInVoxelView(), (Shape{1, 1, 1}));
    EXPECT_EQ(s->GetVolumeInVoxelView(0, 0, 0), 3.5f);
    // An unset depth converts at the maximum depth, here 1, and clears the recorded one.
    s->ConvertVolume(v, Opt());
    EXPECT_FALSE(s->ReducedDepth());
    EXPECT_EQ(v.num_elements(), 8u);

    boost::multi_array<unsigned short, 3> seg;
    s->ConvertVolume(v, Opt(0));
    s->ConvertSegmentByHighestValue(seg, Opt(1));  // value-only: nothing happens
    EXPECT_EQ(seg.num_elements(), 0u);
    // The skipped conversion must not touch the recorded depth either.
    EXPECT_TRUE(s->ReducedDepth() == Opt(0));

    s->SetSegments(Segments({10, 11, 12, 13, 14, 15, 16, 17}));
    s->ConvertSegmentByHighestValue(seg, Opt(0));
    // Leaf 7 has the highest value, so its segment 17 stands for the whole cube.
    EXPECT_EQ(seg.data()[0], 17);
    EXPECT_EQ(s->GetSegmentInVoxelViewByMode(0, 0, 0), 10);  // ties among the eight: the smallest id
    s->ConvertSegmentByHighestValue(seg, Opt(1));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(seg.data()[i], 10 + i);
    // Finer than the maximum depth: each depth-1 cell spread over 2 x 2 x 2 cells.
    s->ConvertSegmentByHighestValue(seg, Opt(2));
    ASSERT_EQ(seg.num_elements(), 64u);
    // Cell (3, 2, 1) of depth 2 halves to (1, 1, 0), which is child 3 with segment 13.
    EXPECT_EQ(seg.data()[3 + 4 * (2 + 4 * 1)], 13);
    s->ConvertVolume(v, Opt(2));
    EXPECT_EQ(v.data()[3 + 4 * (2 + 4 * 1)], 3.0f);

    // Leaves outside the shape are clipped.
    auto half = Nine({2, 4, 6, 8});
    half->ConvertVolume(v, Opt(1));
    // The first array dimension is x, which the blank cells reduce to one cell.
    ASSERT_EQ(v.shape()[0], 1u);
    ASSERT_EQ(v.shape()[2], 2u);
    // With one cell along x the index is 0 + 1 * (1 + 2 * 1) = 3, cell (0, 1, 1), which holds the
    // value 6 of child 6.
    EXPECT_EQ(v.data()[0 + 1 * (1 + 2 * 1)], 6.0f);
}

TEST(OctreeConvert, LeafIdCacheFollowsDepthAndShape)
{
    // Two depths with one element count: a cache built at one must not answer at the other.
    std::vector<Octant> o{Octant(-1)};
    for (int k = 0; k < 8; ++k) o.emplace_back(Code(0.0f));
    // Only the last leaf is above zero, so the two depths have different answers for cell 0:
    // segment 8 at depth 0 and segment 1 at depth 1.
    o[8] = Octant(Code(2.0f));
    auto s = KyaOctreeVoxel::New<OctreeLeafSegmentType>(Param(), o);
    s->SetSegments(Segments({1, 2, 3, 4, 5, 6, 7, 8}));
    boost::multi_array<unsigned short, 3> a, b;
    s->ConvertSegmentByHighestValue(a, Opt(0));
    EXPECT_EQ(a.data()[0], 8);
    s->ConvertSegmentByHighestValue(b, Opt(1));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(b.data()[i], 1) << i;  // zero-valued leaves: leaf 0
    EXPECT_EQ(b.data()[7], 8);
    // Going back to depth 0 must give 8 again; an entry left from depth 1 would give 1.
    s->ConvertSegmentByHighestValue(a, Opt(0));
    EXPECT_EQ(a.data()[0], 8);
}

TEST(OctreeSampler, IdsCopiesAndDetachment)
{
    auto s = Nine();
    auto sampler = s->GetMortonOrderSampler();
    // The store hands out the same sampler each time it is asked.
    EXPECT_EQ(sampler, s->GetMortonOrderSampler());
    EXPECT_EQ(sampler->Sampling(1 | std::uint64_t(1) << 21), 3u);
    EXPECT_EQ(sampler->Sampling(0), 0u);
    std::array<int, 3> cell{0, 0, 0};
    // The overload for an array of three ints exists but throws for any call.
    ExpectThrowMessage([&] { sampler->Sampling(cell); },
                       "MortonOrderSampler::Sampling(std::array<int, 3>&) is not implemented.");

    // Depth 2: child 0 a leaf, child 1 inner.
    std::vector<Octant> o{Octant(-1)};
    // Child 1 is inner and its children start at octant 9, right after the root's eight.
    for (int k = 0; k < 8; ++k) o.emplace_back(k == 1 ? -9 : 0);
    for (int k = 0; k < 8; ++k) o.emplace_back(Code(float(k)));
    auto deep = KyaOctreeVoxel::New<OctreeLeafBaseType>(Param(), o);
    auto ds = deep->GetMortonOrderSampler();
    for (std::uint64_t z : {0, 1})
        for (std::uint64_t y : {0, 1})
            for (std::uint64_t x : {0, 1}) EXPECT_EQ(ds->Sampling(x | y << 21 | z << 42), 0u);
    for (std::uint64_t c = 0; c < 8; ++c) {
        const std::uint64_t x = 2 + (c & 1), y = (c >> 1) & 1, z = c >> 2;
        // An id is the order of the leaf's first cell at depth 2. Child 0 takes orders 0 to 7, so
        // the cells of child 1 start at 8.
        EXPECT_EQ(ds->Sampling(x | y << 21 | z << 42), 8 + c);
    }
    // The second member is the depth at which the key is looked up. Both functors are built from
    // deep.get(), which shares no ownership, so they may be used only while deep holds the store.
    Ky::GetOctreeLeafIdOfKey leafOfKey{deep.get(), 0};
    EXPECT_EQ(leafOfKey(3 | std::uint64_t(3) << 42), 0);
    Ky::GetOctreeLeafIdOfKey fine{deep.get(), 2};
    // Leaves follow array order: child 0 is leaf 0, children 2 to 7 are leaves 1 to 6, and octants
    // 9 to 16 are leaves 7 to 14.
    EXPECT_EQ(fine(3 | std::uint64_t(1) << 21 | std::uint64_t(1) << 42), 14);  // node 16

    // A copy samples itself with a sampler of its own, also after an assignment.
    KyaOctreeVoxel copy(*deep);
    EXPECT_NE(copy.GetMortonOrderSampler(), ds);
    EXPECT_NE(copy.GetMortonOrderSampler()->GetSerial(), ds->GetSerial());
    EXPECT_EQ(copy.GetMortonOrderSampler()->Sampling(3 | std::uint64_t(1) << 21), 8u + 3);
    EXPECT_EQ(copy.GetLeafId(3, 1, 1, 2), deep->GetLeafId(3, 1, 1, 2));
    auto target = Nine();
    auto targetSampler = target->GetMortonOrderSampler();
    *target = *deep;
    // Assignment keeps the target's own sampler object, so a pointer handed out earlier stays
    // valid and from now on samples the new octree, at depth 2.
    EXPECT_EQ(target->GetMortonOrderSampler(), targetSampler);
    EXPECT_EQ(targetSampler->GetDepth(), 2);
    EXPECT_EQ(targetSampler->Sampling(3 | std::uint64_t(1) << 21), 8u + 3);

    // The sampler outlives its store: it refuses instead of reading freed memory.
    deep.reset();
    // The test still holds ds, so the sampler object is alive although its store is gone. The copy
    // and the target do not help it, since they have samplers of their own.
    ExpectThrowMessage([&] { ds->Sampling(0); }, "octree store destroyed");
}
