// The octree shape: its store, counts, placement, lines, storing and duplication.
#include <kymodel/KymOctree.h>
#include <kyvoxel/KyaOctreeVoxel.h>
#include <kyvoxel/MortonOrderSampler.h>

#include <cstring>
#include <stdexcept>

#include "ModelFixture.h"
#include "kytest/TempDir.h"

using namespace Ky;
using namespace KyModelTest;
using Ky::Stored::Octant;
using Opt = KyaOctreeVoxel::OptDepth;

namespace {

using Shape = std::array<std::size_t, 3>;

// Members are initialised in the order they are declared, so the model must stay first: the other
// two are created through it. They are destroyed in reverse, which lets the model go last.
struct OctreeScene {
    intrusive_ptr<KymModel> model = KymModel::CreateModel();
    intrusive_ptr<KymBody> body = model->Create<KymBody>();
    intrusive_ptr<KymOctree> octree = model->Create<KymOctree>();
    OctreeScene() { body->AddShape(octree); }
};

// The box runs from (0, 0, -1) to (2, 4, 7), center plus and minus half the size. Each axis has
// its own size, so a mix-up of axes shows in the results.
Stored::OctreeParamter Parameter()
{
    Stored::OctreeParamter p;
    p.m_centerX = 1, p.m_centerY = 2, p.m_centerZ = 3;
    p.m_sizeX = 2, p.m_sizeY = 4, p.m_sizeZ = 8;
    return p;
}

// A root and its eight leaves. A negative code is the negated index of the first of eight
// children, so -1 sends the root to indices 1 to 8. Leaves hold the bits of the floats 0 to 7,
// whose clear sign bit keeps them from looking like branches. `blanks` are array indices, so index
// 2 is the leaf with value 1.
std::vector<Octant> NineOctants(std::initializer_list<int> blanks = {})
{
    std::vector<Octant> octants{Octant(-1)};
    for (int k = 0; k < 8; ++k) {
        const float value = float(k);
        std::int32_t code;
        std::memcpy(&code, &value, sizeof code);
        octants.emplace_back(code);
    }
    for (int b : blanks) octants[b] = Octant(Octant::c_blank_id);
    return octants;
}

}  // namespace

TEST(Octree, NewShapeHoldsTheEmptyOctree)
{
    OctreeScene s;
    const KymOctree& o = *s.octree;
    ASSERT_TRUE(o.GetOctreeVoxel());
    EXPECT_TRUE(o.GetOctreeVoxel()->GetNodes().empty());
    EXPECT_EQ(o.GetLeafSize(), 0u);
    EXPECT_EQ(o.VoxelShape(), (Shape{0, 0, 0}));
    EXPECT_EQ(o.VoxelShapeInVoxelView(), (Shape{0, 0, 0}));
    EXPECT_EQ(o.GetVolumeChangedCount(), 0u);
    EXPECT_EQ(o.GetSegmentChangedCount(), 0u);
    EXPECT_EQ(o.GetSegmentBorderChangedCount(), 0u);
    EXPECT_EQ(o.GetVolumeType(), typeid(float));
    EXPECT_EQ(o.GetSegmentType(), typeid(std::nullptr_t));
    EXPECT_EQ(o.GetVolumeChannel(), 1u);
    EXPECT_EQ(o.GetShapeName(), L"Octree");
    // A position packs three indices of 21 bits each, x lowest, then y from bit 21 and z from bit
    // 42. The next line checks the largest index, 2^21 - 1, on the z axis.
    EXPECT_EQ(o.Position(5 | std::size_t(6) << 21 | std::size_t(7) << 42), (Shape{5, 6, 7}));
    EXPECT_EQ(o.Position(std::size_t(0x1FFFFF) << 42), (Shape{0, 0, 0x1FFFFF}));
}

TEST(Octree, SetOctreeVoxelPlacesTheShape)
{
    OctreeScene s;
    KymOctree& o = *s.octree;
    const long long before = o.GetChangedCount();
    // Children are numbered with x as the lowest bit, so the even array indices 2, 4, 6 and 8 are
    // the upper x half. With them blank, the shape shrinks to 1 x 2 x 2 cells and its x vector
    // from 2 to 1. The leaf count still includes blanks and stays 8.
    o.SetOctreeVoxel(Parameter(), NineOctants({2, 4, 6, 8}));
    // Store, three vectors and the origin: five counted changes.
    EXPECT_EQ(o.GetChangedCount() - before, 5);
    EXPECT_EQ(o.GetVolumeChangedCount(), 0u);
    EXPECT_EQ(o.GetLeafSize(), 8u);
    EXPECT_EQ(o.VoxelShape(), (Shape{1, 2, 2}));
    EXPECT_EQ(o.GetOrigin(), ON_3dPoint(0, 0, -1));
    EXPECT_EQ(o.GetVectorX(), ON_3dVector(1, 0, 0));  // only the lower x half holds data
    EXPECT_EQ(o.GetVectorY(), ON_3dVector(0, 4, 0));
    EXPECT_EQ(o.GetVectorZ(), ON_3dVector(0, 0, 8));
    ON_BoundingBox box;
    ASSERT_TRUE(o.CalcBoundingBox(box));
    EXPECT_EQ(box.m_min, ON_3dPoint(0, 0, -1));
    EXPECT_EQ(box.m_max, ON_3dPoint(1, 4, 7));

    std::set<void*> done;
    // A translation moves the origin, (0, 0, -1) to (5, 6, 6), and leaves the edge vectors as they
    // are, since they are directions.
    EXPECT_TRUE(o.Transform(Translation(5, 6, 7), done));
    EXPECT_EQ(o.GetOrigin(), ON_3dPoint(5, 6, 6));
    EXPECT_EQ(o.GetVectorZ(), ON_3dVector(0, 0, 8));

    // A refused array leaves the shape as it was.
    auto store = o.GetOctreeVoxel();
    const long long kept = o.GetChangedCount();
    std::vector<Octant> bad = NineOctants();
    // Turns the first leaf into a branch that names itself as its own first child. The array has
    // to be checked before the shape is touched, as the store, count and origin below must be the
    // old ones.
    bad[1] = Octant(-1);
    EXPECT_THROW(o.SetOctreeVoxel(Parameter(), bad), std::runtime_error);
    EXPECT_EQ(o.GetOctreeVoxel(), store);
    EXPECT_EQ(o.GetChangedCount(), kept);
    EXPECT_EQ(o.GetOrigin(), ON_3dPoint(5, 6, 6));
}

// The two flags tell which data the caller is about to change, volume first and segments second.
// Each accepted call adds 1 to the shape's count whatever the flags, so three calls give 3, while
// volume and segments get 2 each. A call with neither flag throws before counting.
TEST(Octree, ModifiableOctreeCountsWhatTheCallerChanges)
{
    OctreeScene s;
    KymOctree& o = *s.octree;
    o.SetOctreeVoxel(Parameter(), NineOctants());
    const long long before = o.GetChangedCount();
    try {
        o.GetModifiableOctreeVoxel(false, false);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Use GetOctreeVoxel()");
    }
    EXPECT_EQ(o.GetChangedCount(), before);
    o.GetModifiableOctreeVoxel(true, false);
    auto store = o.GetModifiableOctreeVoxel(false, true);
    o.GetModifiableOctreeVoxel(true, true);
    EXPECT_EQ(o.GetVolumeChangedCount(), 2u);
    EXPECT_EQ(o.GetSegmentChangedCount(), 2u);
    EXPECT_EQ(o.GetChangedCount() - before, 3);
    // The shape reads its segment type from the store, so giving the store segments is enough to
    // change it. There is one entry for each of the 8 leaves, and the cell ids set later do not
    // affect the type.
    store->SetSegments(std::vector<Stored::OctantSegment>(8, {3}));
    EXPECT_EQ(o.GetSegmentType(), typeid(unsigned short));
    store->SetCellId(std::vector<unsigned>(8, 1));
    EXPECT_EQ(o.GetSegmentType(), typeid(unsigned short));
}

TEST(Octree, LinesFollowTheShape)
{
    OctreeScene s;
    KymOctree& o = *s.octree;
    o.SetOctreeVoxel(Parameter(), NineOctants());
    auto store = o.GetModifiableOctreeVoxel(true, false);
    EXPECT_TRUE(store->GetOctreeLines(&o, Opt(0)).empty());
    const auto lines = store->GetOctreeLines(&o, Opt(1));
    // A divided cell draws the lines of its 2 x 2 x 2 grid without the cell's own outer edges: 9 -
    // 4 = 5 in each direction, 15 in all. Each runs the full length of the cell.
    ASSERT_EQ(lines.size(), 15u);
    // Origin (0, 0, -1), X = (2, 0, 0), Y = (0, 4, 0), Z = (0, 0, 8): O + Y/2 to O + X + Y/2.
    EXPECT_EQ(lines[0].from, ON_3dPoint(0, 2, -1));
    EXPECT_EQ(lines[0].to, ON_3dPoint(2, 2, -1));
    for (const ON_Line& line : lines)
        EXPECT_DOUBLE_EQ(line.Length(), line.Direction().x != 0 ? 2 : line.Direction().y != 0 ? 4 : 8);
    // The lines are placed by the shape passed in, not by the parameter the store was built with,
    // so moving the shape moves them.
    o.SetOrigin(ON_3dPoint(10, 0, 0));
    const auto moved = store->GetOctreeLines(&o, Opt());
    EXPECT_EQ(moved[0].from, ON_3dPoint(10, 2, 0));

    // A leaf root has no lines; cells at depth 8 and deeper stay undivided.
    auto leaf = KyaOctreeVoxel::New<OctreeLeafBaseType>(Parameter(), {Octant(0)});
    EXPECT_TRUE(leaf->GetOctreeLines(&o, Opt(3)).empty());
    // Nine levels of eight cells, where the first cell of each level but the last branches to the
    // next level, starting at index 1 + 8 * level. That gives divided cells at depths 0 to 8, of
    // which depths 0 to 7 draw lines: 8 * 15 = 120.
    std::vector<Octant> chain{Octant(-1)};
    for (int level = 1; level <= 9; ++level)
        for (int c = 0; c < 8; ++c) chain.emplace_back(c == 0 && level < 9 ? -(1 + 8 * level) : 0);
    auto deep = KyaOctreeVoxel::New<OctreeLeafBaseType>(Parameter(), chain);
    EXPECT_EQ(deep->GetOctreeLines(&o, Opt(10)).size(), 8u * 15);
}

// The copy must have a store of its own, or editing one body would change the other. Blank leaves,
// placement, offset and the volume count come across. The blank corner does not shrink the shape,
// because other cells still reach each side.
TEST(Octree, DuplicatedBodyGetsItsOwnOctree)
{
    OctreeScene s;
    s.octree->SetOctreeVoxel(Parameter(), NineOctants({8}));
    s.octree->SetOffset(7);
    s.octree->GetModifiableOctreeVoxel(true, true);
    auto copy = boost::static_pointer_cast<KymBody>(s.body->Duplicate(s.model));
    ASSERT_TRUE(copy);
    auto octree = boost::dynamic_pointer_cast<KymOctree>(copy->GetShapes().front());
    ASSERT_TRUE(octree);
    EXPECT_NE(octree->GetOctreeVoxel(), s.octree->GetOctreeVoxel());
    EXPECT_EQ(octree->GetOctreeVoxel()->GetBlankIds(), (std::vector<std::size_t>{8}));
    EXPECT_EQ(octree->GetOrigin(), s.octree->GetOrigin());
    EXPECT_EQ(octree->GetVectorZ(), s.octree->GetVectorZ());
    EXPECT_EQ(octree->GetOffset(), 7);
    EXPECT_EQ(octree->VoxelShape(), (Shape{2, 2, 2}));
    EXPECT_EQ(octree->GetVolumeChangedCount(), 1u);
    auto sampler = octree->GetOctreeVoxel()->GetMortonOrderSampler();
    EXPECT_NE(sampler, s.octree->GetOctreeVoxel()->GetMortonOrderSampler());
    // Cell (1, 1, 1) is the last of the eight, so its leaf number is 7. That it was marked blank
    // does not change the number.
    EXPECT_EQ(sampler->Sampling(1 | std::uint64_t(1) << 21 | std::uint64_t(1) << 42), 7u);
}

TEST(Octree, StoringThrowsAfterTheShapeFields)
{
    KyTest::TempDir tmp;
    OctreeScene s;
    try {
        // The exception leaves StoreObject before the archive is closed. The archive is opened
        // with bNoFlushOnDelete, so its destructor does not try to write the half-filled buffer
        // while the stack unwinds.
        StoreObject((tmp.Path() / "octree.bin").wstring(), *s.octree);
        ADD_FAILURE() << "stored";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "KymIVoxel::Serialize() is not implemented.");
    }
}
