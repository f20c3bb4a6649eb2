// The creator's colour and gray images of octree planes: the samplers of each leaf kind, the reduced depth
// under both shape types, and the refusals of the octree setup.
#include <gtest/gtest.h>
#include <kymodel/KymOctree.h>
#include <kyrender/VoxelPrimitiveQuantizer.h>
#include <kyvoxel/KyaRasterSliceImageCreator.h>
#include <kyvoxel/Slicer.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SliceImageTestSupport.h"

using namespace Ky;
using KySliceTest::ErrorOf;
using KySliceTest::OctreeScene;
using KySliceTest::PlaneZ;
using KySliceTest::ShapeType;

namespace {

// The reference drawer with a quantizer over [0, top].
std::shared_ptr<KyvModelDrawer> DrawerUpTo(double top)
{
    auto drawer = KySliceReference::MakeDrawer();
    auto quantizer = std::make_shared<VoxelPrimitiveQuantizerLinear>();
    quantizer->SetRange(ON_Interval(0.0, top), false);
    drawer->SetVoxelQuantizer(quantizer);
    return drawer;
}

enum class LeafKind { Base, Segment, Cell };

// The nine-octant octree: leaf k at cell (k & 1, k >> 1 & 1, k >> 2) valued k; segment k + 1 and cell id 1000 + k
// where the kind has them.
struct NineOctants {
    explicit NineOctants(LeafKind kind)
    {
        octree->SetOctreeVoxel(KyOctreeTest::Param(), KyOctreeTest::NineOctants());
        if (kind == LeafKind::Base) return;
        std::vector<Stored::OctantSegment> segments(8);
        for (std::uint16_t k = 0; k < 8; ++k) segments[k].m_segment = std::uint16_t(k + 1);
        octree->GetModifiableOctreeVoxel(false, true)->SetSegments(segments);
        if (kind == LeafKind::Cell)
            octree->GetModifiableOctreeVoxel(false, true)->SetCellId({1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007});
    }
    boost::intrusive_ptr<const KymIVoxel> Voxel() const { return octree; }

    boost::intrusive_ptr<KymModel> model = KymModel::CreateModel();
    boost::intrusive_ptr<KymOctree> octree = model->Create<KymOctree>();
};

ON_Color ExpectedColour(const KyvModelDrawer& drawer, float value, int segment)
{
    const ON_Color volume = drawer.GetVolumeColorTable()[drawer.GetVoxelQuantizer()->Quantize(value)];
    if (segment < 0) return volume;
    return KyvModelDrawer::DecodeSegmentColor(volume, drawer.GetSegmentColorTable()[segment]);
}

}  // namespace

// Base leaves are sliced without segments, Segment and Cell leaves with their ids; Cell values are the second
// field. The planes through the lower and the upper half show every leaf's value; nothing is cached.
TEST(SliceOctreeImage, LeafKindsChooseTheirSamplers)
{
    const auto drawer = DrawerUpTo(8.0);
    for (LeafKind kind : {LeafKind::Base, LeafKind::Segment, LeafKind::Cell}) {
        const NineOctants scene(kind);
        ASSERT_EQ(scene.octree->GetSegmentType() == typeid(unsigned short), kind != LeafKind::Base);
        std::set<unsigned> seen;
        for (double z : {-0.5, 2.5}) {  // the box spans z -2 to 4
            const KyaRasterSliceImageCreator creator;
            const ON_Plane plane = PlaneZ(z);
            const auto image =
                creator.GetRasterSliceColorImage(plane, false, scene.Voxel(), drawer.get(), ShapeType(0));
            const auto keys = creator.GetSliceId(plane, scene.Voxel(), ShapeType(0));
            ASSERT_EQ(image->num_elements(), 4u);
            ASSERT_EQ(keys->num_elements(), 4u);
            for (std::size_t p = 0; p < 4; ++p) {
                const auto [x, y, c] = KyaOctreeVoxel::Position(keys->data()[p]);
                const unsigned leaf = unsigned(x + 2 * y + 4 * c);
                seen.insert(leaf);
                const int segment = kind == LeafKind::Base ? -1 : int(leaf + 1);
                EXPECT_EQ(image->data()[p], ExpectedColour(*drawer, float(leaf), segment)) << int(kind) << " " << p;
            }
            EXPECT_EQ(creator.GetSliceCacheSize(), 0u);
            // The gray twin through a drawer: the red bytes.
            Params gray;
            gray.m_slicer = std::make_shared<PlaneSlicer>(plane, scene.Voxel(), ShapeType(0));
            gray.m_drawer = drawer.get();
            const auto grayImage = creator.GetSliceImage_DispatchShapeType<Gray>(gray, scene.Voxel(), ShapeType(0));
            for (std::size_t p = 0; p < 4; ++p) EXPECT_EQ(grayImage->data()[p], image->data()[p].Red());
            // Float values have no direct gray.
            EXPECT_EQ(ErrorOf([&] { creator.GetRasterSliceGrayScaleImage(plane, false, scene.Voxel(), ShapeType(0)); }),
                      "unsupported gray conversion type");
        }
        EXPECT_EQ(seen, (std::set<unsigned>{0, 1, 2, 3, 4, 5, 6, 7}));
    }
}

// With a reduced depth, shape type 1 slices the voxel view at that depth and shape type 0 the full octree.
TEST(SliceOctreeImage, ReducedDepthUnderBothShapeTypes)
{
    const OctreeScene scene(3);  // 8 cells a side, value x + 8 y + 64 z
    boost::multi_array<float, 3> dense;
    scene.octree->GetOctreeVoxel()->ConvertVolume(dense, KyaOctreeVoxel::OptDepth(1));
    const auto store = scene.octree->GetOctreeVoxel();
    ASSERT_TRUE(store->ReducedDepth() && *store->ReducedDepth() == 1);
    const auto& leaves = boost::any_cast<const std::vector<OctreeLeafBaseType>&>(store->GetLeaves());
    const auto drawer = DrawerUpTo(512.0);
    const ON_Plane plane = PlaneZ(-4.5);  // z from -11 to 13: full layer 2, reduced layer 0
    for (int type : {0, 1}) {
        const unsigned char depth = type == 1 ? 1 : 3;
        const KyaRasterSliceImageCreator creator;
        const auto image = creator.GetRasterSliceColorImage(plane, true, scene.Voxel(), drawer.get(), ShapeType(type));
        const auto keys = creator.GetSliceId(plane, scene.Voxel(), ShapeType(type));
        const std::size_t side = std::size_t(1) << depth;
        ASSERT_EQ(image->shape()[0], side) << type;
        ASSERT_EQ(image->shape()[1], side) << type;
        for (std::size_t r = 0; r < side; ++r)
            for (std::size_t c = 0; c < side; ++c) {
                // Flipped: image row r is raster row side - 1 - r.
                const auto [x, y, z] = KyaOctreeVoxel::Position((*keys)[c][side - 1 - r]);
                EXPECT_EQ(z, type == 1 ? 0u : 2u);
                const float value = leaves[std::size_t(store->GetLeafId(x, y, z, depth))].value;
                EXPECT_EQ((*image)[c][r], ExpectedColour(*drawer, value, -1)) << type << " " << c << " " << r;
            }
    }
}

namespace {

// An octree that claims segments its leaves do not hold.
class ClaimingOctree : public KymOctree {
public:
    const std::type_info& GetSegmentType() const override { return typeid(unsigned short); }
};

}  // namespace

// The segment sampler has no leaf kind to read: refused after the values were resampled, the record at (2, 0)
// and without an image.
TEST(SliceOctreeImage, SegmentsOfNoLeafKind)
{
    const boost::intrusive_ptr<ClaimingOctree> octree(new ClaimingOctree);
    octree->SetOctreeVoxel(KyOctreeTest::Param(), KyOctreeTest::NineOctants());
    const boost::intrusive_ptr<const KymIVoxel> voxel = octree;
    const auto drawer = DrawerUpTo(8.0);
    const KyaRasterSliceImageCreator creator;
    Params request;
    request.m_slicer = std::make_shared<PlaneSlicer>(PlaneZ(-0.5), voxel, ShapeType(0));
    request.m_drawer = drawer.get();
    EXPECT_EQ(ErrorOf([&] { creator.GetSliceImage_DispatchShapeType<Color>(request, voxel, ShapeType(0)); }),
              "unsupported octree type");
    EXPECT_EQ(request.m_axisSlice, (std::pair<std::int32_t, std::int32_t>{2, 0}));
    EXPECT_TRUE(request.m_result.empty());
    EXPECT_TRUE(creator.GetSlicePositions());
}
