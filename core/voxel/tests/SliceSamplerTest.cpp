// Voxel samplers: dense volumes by index and by position, octree leaves by leaf id, depth by shape type.
#include <gtest/gtest.h>
#include <kyvoxel/DefaultSampler.h>
#include <kyvoxel/OctreeVoxelSampler.h>

#include <boost/numeric/conversion/cast.hpp>

#include <limits>

#include "SliceTestSupport.h"

using namespace Ky;
using namespace KySliceTest;

namespace {

// An octree of eight cell leaves where leaf i has cell id 100 + i and segment 10 + i, so the two
// id fields cannot be taken for each other. With `reduced` set, the store has also been through a
// conversion at depth 0.
std::shared_ptr<KyaOctreeVoxel> CellStore(bool reduced)
{
    auto store = KyaOctreeVoxel::New<OctreeLeafCellType>(KyOctreeTest::Param(), KyOctreeTest::NineOctants());
    store->SetCellId({100, 101, 102, 103, 104, 105, 106, 107});
    std::vector<Stored::OctantSegment> segments(8);
    for (int i = 0; i < 8; ++i) segments[i].m_segment = static_cast<std::uint16_t>(10 + i);
    store->SetSegments(segments);
    if (reduced) {
        // The dense array is just the output the call needs and is dropped; what counts is the
        // depth the store has afterwards, which samplers of shape type 1 then report as 0.
        boost::multi_array<float, 3> dense;
        store->ConvertVolume(dense, KyaOctreeVoxel::OptDepth(0));
    }
    return store;
}

}  // namespace

TEST(SliceSampler, DenseVolumeByIndexAndByPosition)
{
    const auto volume = NamingVolume<unsigned char, 1>({4, 3, 2});
    const DefaultSampler<boost::multi_array<unsigned char, 3>> sampler(volume->GetArray());
    // The first index runs fastest, so element 5 of a 4 x 3 x 2 volume is 1 + 4 * 1 + 12 * 0, that
    // is [1][1][0].
    EXPECT_EQ(sampler.Sampling(std::uint64_t(5)), volume->GetArray()[1][1][0]);
    struct Case {
        std::array<int, 3> position;
        int element;
    };
    // Coordinates are limited to [0, n - 1], below the grid as well as beyond it.
    for (const Case& c : {Case{{3, 2, 1}, 23}, Case{{-1, 0, 0}, 0}, Case{{9, 0, 0}, 3}, Case{{-7, -1, -2}, 0},
                          Case{{1, 5, 7}, 1 + 8 + 12}, Case{{INT32_MIN, INT32_MAX, 0}, 8}}) {
        // Sampling takes the position by non-const reference, hence the copy. The expected element
        // is x + 4 * y + 12 * z after limiting: {1, 5, 7} becomes {1, 2, 1}, which gives 1 + 8 +
        // 12 = 21.
        std::array<int, 3> position = c.position;
        EXPECT_EQ(sampler.Sampling(position), c.element) << position[0] << " " << position[1] << " " << position[2];
    }
    // With an extent of 0 there is no index n - 1 to limit a coordinate to. Such a volume can
    // still get a sampler; the refusal comes when a position is sampled.
    const boost::multi_array<unsigned char, 3> none(boost::extents[3][0][2]);
    const DefaultSampler<boost::multi_array<unsigned char, 3>> empty(none);
    std::array<int, 3> origin{0, 0, 0};
    EXPECT_EQ(ErrorOf([&] { empty.Sampling(origin); }), "empty voxel");
}

TEST(SliceSampler, DenseVolumeExtentsMustFitInt)
{
    using Sampler = DefaultSampler<boost::multi_array<unsigned short, 3>>;
    // The zero extent means no elements are allocated, so the largest int can be tried as an
    // extent without the memory for it.
    boost::multi_array<unsigned short, 3> fits(boost::extents[2147483647][0][1]);
    EXPECT_NO_THROW(Sampler{fits});
    for (int axis = 0; axis < 3; ++axis) {
        std::array<std::size_t, 3> e{1, 1, 0};
        // One more than the largest int, tried on each axis in turn. On axis 2 it overwrites the
        // zero that keeps the array without elements, so the zero moves to axis 0.
        e[axis] = 2147483648u;
        if (axis == 2) e[0] = 0;
        boost::multi_array<unsigned short, 3> big(boost::extents[e[0]][e[1]][e[2]]);
        EXPECT_THROW(Sampler{big}, boost::numeric::positive_overflow);
    }
}

TEST(SliceSampler, MultiChannelElementsComeWhole)
{
    const auto volume = NamingVolume<float, 16>({3, 2, 2});
    const DefaultSampler<boost::multi_array<array<float, 16>, 3>> sampler(volume->GetArray());
    const array<float, 16> cell = sampler.Sampling(std::uint64_t(7));
    // Element e holds e + 1000 * c in channel c, so a swapped channel or a wrong element shows in
    // the number. Position {2, 1, 1} of 3 x 2 x 2 is element 2 + 3 + 6 = 11.
    for (std::size_t c = 0; c < 16; ++c) EXPECT_EQ(cell[c], float(7 + 1000 * c));
    std::array<int, 3> position{2, 1, 1};
    EXPECT_EQ(sampler.Sampling(position)[15], float(11 + 15000));
}

// Shape type 1, and only 1, resolves at the reduced depth; the sampler's shape is the maximum-depth one.
TEST(SliceSampler, OctreeDepthFollowsTheShapeType)
{
    for (bool reduced : {false, true}) {
        const auto store = CellStore(reduced);
        for (int type : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << reduced << " " << type);
            const OctreeVolumeSampler<OctreeLeafCellType> volume(store, ShapeType(type));
            const OctreeSegmentSampler<OctreeLeafCellType> segment(store, ShapeType(type));
            const unsigned char depth = reduced && type == 1 ? 0 : 1;
            EXPECT_EQ(volume.GetDepth(), depth);
            EXPECT_EQ(segment.GetDepth(), depth);
            // The shape stays that of depth 1, two cells to a side, even for the samplers that
            // resolve at depth 0.
            EXPECT_EQ(volume.GetShape(), (Shape{2, 2, 2}));
            EXPECT_EQ(segment.GetOctree(), store);
        }
    }
}

TEST(SliceSampler, OctreeLeafFields)
{
    const auto cells = CellStore(false);
    const OctreeVolumeSampler<OctreeLeafCellType> cellValue(cells, ShapeType(0));
    const OctreeSegmentSampler<OctreeLeafCellType> cellSegment(cells, ShapeType(0));
    const auto& cellLeaves = boost::any_cast<const std::vector<OctreeLeafCellType>&>(cells->GetLeaves());
    auto segments = KyaOctreeVoxel::New<OctreeLeafSegmentType>(KyOctreeTest::Param(), KyOctreeTest::NineOctants());
    std::vector<Stored::OctantSegment> ids(8);
    for (int i = 0; i < 8; ++i) ids[i].m_segment = static_cast<std::uint16_t>(20 + i);
    segments->SetSegments(ids);
    const OctreeVolumeSampler<OctreeLeafSegmentType> segmentValue(segments, ShapeType(0));
    const OctreeSegmentSampler<OctreeLeafSegmentType> segmentSegment(segments, ShapeType(0));
    const auto base = KyaOctreeVoxel::New<OctreeLeafBaseType>(KyOctreeTest::Param(), KyOctreeTest::NineOctants());
    const OctreeVolumeSampler<OctreeLeafBaseType> baseValue(base, ShapeType(0));
    const auto& baseLeaves = boost::any_cast<const std::vector<OctreeLeafBaseType>&>(base->GetLeaves());
    for (std::uint64_t i = 0; i < 8; ++i) {
        EXPECT_EQ(cellValue.Sampling(i), cellLeaves[i].value);
        EXPECT_NE(cellValue.Sampling(i), float(cellLeaves[i].cellId));
        EXPECT_EQ(cellSegment.Sampling(i), cellLeaves[i].segment);
        EXPECT_EQ(cellSegment.Sampling(i), static_cast<unsigned short>(10 + i));
        EXPECT_EQ(segmentSegment.Sampling(i), static_cast<unsigned short>(20 + i));
        // The segment store is built from the same octants as the base store, so its leaves must
        // carry the same values although their type differs.
        EXPECT_EQ(segmentValue.Sampling(i), baseLeaves[i].value);
        EXPECT_EQ(baseValue.Sampling(i), baseLeaves[i].value);
    }
    std::array<int, 3> position{0, 0, 0};
    EXPECT_EQ(ErrorOf([&] { cellValue.Sampling(position); }),
              "OctreeVoxelSampler::Sampling(std::array<int, 3>&) is not implemented.");
    EXPECT_EQ(ErrorOf([&] { cellSegment.Sampling(position); }),
              "OctreeVoxelSampler::Sampling(std::array<int, 3>&) is not implemented.");
}

TEST(SliceSampler, OctreeSamplerOfAnotherLeafKindIsRefused)
{
    const auto segments =
        KyaOctreeVoxel::New<OctreeLeafSegmentType>(KyOctreeTest::Param(), KyOctreeTest::NineOctants());
    // The leaf type must match the store's exactly. Even the base sampler is refused on segment
    // leaves, although those have a value too.
    EXPECT_THROW(OctreeSegmentSampler<OctreeLeafCellType>(segments, ShapeType(0)), boost::bad_any_cast);
    EXPECT_THROW(OctreeVolumeSampler<OctreeLeafBaseType>(segments, ShapeType(0)), boost::bad_any_cast);
    EXPECT_EQ(ErrorOf([] { (void)OctreeVolumeSampler<OctreeLeafBaseType>(nullptr, ShapeType(0)); }), "empty octree");
}
