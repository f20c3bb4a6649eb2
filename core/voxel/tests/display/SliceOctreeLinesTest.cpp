// An octree drawn as a slice: its cell borders (the creator's octree separator turned into lines over the
// slice, made once per slice cache at the depth the shape type chooses) and its segment borders and table.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <cmath>
#include <utility>
#include <vector>

#include "../../../render/tests/DrawerTestSupport.h"
#include "../OctreeTestSupport.h"
#include "SliceDisplayCache.h"
#include "kymodel/KymOctree.h"
#include "kyrender/VoxelPrimitiveQuantizer.h"
#include "kyvoxel/KyaOctreeVoxel.h"
#include "kyvoxel/MortonOrderSampler.h"
#include "kyvoxel/OctreeRecords.h"

using namespace Ky;

namespace {

// An octree over [-1, 1]^3, 8 cells a side: blocks of 4 x 4 x 4 cells where x < 0, single cells where x > 0.
class SliceOctreeLinesTest : public KyRenderTest::DrawerTest {
protected:
    void SetUp() override
    {
        DrawerTest::SetUp();
        m_drawer->SetShowBoundingBox(false);
        KyvModelDrawer::ColorTable table;
        table.fill(ON_Color(0, 0, 160, 255));
        m_drawer->SetVolumeColorTable(table);
        auto quantizer = std::make_shared<VoxelPrimitiveQuantizerLinear>();
        quantizer->SetRange(ON_Interval(0.0, 1000.0), false);
        m_drawer->SetVoxelQuantizer(quantizer);
        m_drawer->SetDrawSliceType(Slice::Type{0});
        ON_Plane plane = ON_Plane::World_xy;
        plane.SetOrigin(ON_3dPoint(0, 0, 0.1));
        m_drawer->SetDrawSliceRasterImage3DPlane(plane, Slice::Axis{2});

        std::vector<float> field(512);
        for (std::size_t z = 0; z < 8; ++z)
            for (std::size_t y = 0; y < 8; ++y)
                for (std::size_t x = 0; x < 8; ++x)
                    field[x + 8 * (y + 8 * z)] =
                        x < 4 ? float(2 * (y / 4) + 4 * (z / 4)) : float(100 + x + 8 * y + 64 * z);
        Stored::OctreeParamter parameter;
        parameter.m_centerX = parameter.m_centerY = parameter.m_centerZ = 0.0f;
        parameter.m_sizeX = parameter.m_sizeY = parameter.m_sizeZ = 2.0f;
        m_octree = m_model->Create<KymOctree>();
        m_octree->SetOctreeVoxel(parameter, KyOctreeTest::OctantsOfField(field, 3));
        AddBody()->AddShape(m_octree);
    }

    detail::SliceDisplayCache* Cache() const
    {
        return const_cast<detail::SliceDisplayCache*>(dynamic_cast<const detail::SliceDisplayCache*>(
            std::as_const(*m_drawer).FindLinkedDisplayCache(m_octree.get())));
    }
    // The model point at the centre of pixel n of the frame, row after row.
    static ON_2dPoint PointOf(std::size_t n)
    {
        return ON_2dPoint(-2 + (double(n % kFrame) + 0.5) * 4.0 / kFrame,
                          -2 + (double(n / kFrame) + 0.5) * 4.0 / kFrame);
    }
    std::vector<std::uint32_t> Pixels() const
    {
        std::vector<std::uint32_t> pixels;
        for (std::size_t n = 0; n < std::size_t(kFrame * kFrame); ++n) pixels.push_back(At(PointOf(n).x, PointOf(n).y));
        return pixels;
    }
    // Lines on the grid of the step, each along x or y, counted by direction and half of the box.
    struct LineCounts {
        int leftAlongY = 0, leftAlongX = 0, rightAlongY = 0, rightAlongX = 0;
        bool onGrid = true;
        bool leftOnBlockBorders = true;
    };
    static LineCounts Classify(const std::vector<ON_Line>& lines, double step)
    {
        LineCounts counts;
        auto onGrid = [step](double v) { return std::abs(v / step - std::round(v / step)) < 1e-9; };
        for (const ON_Line& line : lines) {
            counts.onGrid = counts.onGrid && onGrid(line.from.x) && onGrid(line.from.y) && onGrid(line.to.x) &&
                            onGrid(line.to.y) && std::abs(line.from.z - 0.1) < 1e-9 && std::abs(line.to.z - 0.1) < 1e-9;
            const bool alongY = std::abs(line.from.x - line.to.x) < 1e-9;
            const bool left = line.from.x + line.to.x < -1e-9 || (alongY && std::abs(line.from.x) < 1e-9);
            if (left) {
                // Inside the left half the only borders are the blocks' own: x = 0 and y = 0.
                counts.leftOnBlockBorders =
                    counts.leftOnBlockBorders && (alongY ? std::abs(line.from.x) < 1e-9 : std::abs(line.from.y) < 1e-9);
                ++(alongY ? counts.leftAlongY : counts.leftAlongX);
            } else {
                ++(alongY ? counts.rightAlongY : counts.rightAlongX);
            }
        }
        return counts;
    }

    boost::intrusive_ptr<KymOctree> m_octree;
};

}  // namespace

// At the maximum depth: 8 lines where the blocks meet the single cells, 24 between the single cells' columns,
// 4 between the blocks and 28 between the single cells' rows; drawn over the slice only when asked for.
TEST_F(SliceOctreeLinesTest, TheCellBordersOfTheSliceLieOverIt)
{
    m_drawer->SetShowOctreeLines(false);
    DrawFrame();
    detail::SliceDisplayCache* cache = Cache();
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(cache->m_texture, 0u);
    EXPECT_TRUE(cache->m_octreeLines.empty());
    const auto plain = Pixels();
    EXPECT_EQ(At(-0.5, 0.5), 0x0000A0u);

    m_drawer->SetShowOctreeLines(true);
    DrawFrame();
    ASSERT_EQ(Cache(), cache);
    EXPECT_EQ(cache->m_octreeLines.size(), 64u);
    const LineCounts counts = Classify(cache->m_octreeLines, 0.25);
    EXPECT_TRUE(counts.onGrid);
    EXPECT_TRUE(counts.leftOnBlockBorders);
    EXPECT_EQ(counts.leftAlongY, 8);
    EXPECT_EQ(counts.leftAlongX, 4);
    EXPECT_EQ(counts.rightAlongY, 24);
    EXPECT_EQ(counts.rightAlongX, 28);
    EXPECT_EQ(KyvModelDrawer::GetOctreeLinesColor(), ON_Color(255, 255, 255, 60));

    // On screen: inside the blocks only the row at y = 0 changes; the single cells are crossed all over.
    const auto lined = Pixels();
    ASSERT_EQ(lined.size(), plain.size());
    int leftChanged = 0, leftOffBorder = 0, rightChanged = 0;
    for (std::size_t i = 0; i < lined.size(); ++i) {
        if (lined[i] == plain[i]) continue;
        const ON_2dPoint p = PointOf(i);
        if (p.x > -0.9 && p.x < -0.1 && std::abs(p.y) < 0.9) {
            ++leftChanged;
            if (std::abs(p.y) > 0.0625 + 1e-9) ++leftOffBorder;
        }
        if (p.x > 0.1 && p.x < 0.9 && std::abs(p.y) < 0.9) ++rightChanged;
    }
    EXPECT_GE(leftChanged, 8);
    EXPECT_EQ(leftOffBorder, 0);
    EXPECT_GT(rightChanged, 4 * leftChanged);
    // Made once: a later frame draws the kept lines.
    const std::vector<ON_Line> kept = cache->m_octreeLines;
    DrawFrame();
    ASSERT_EQ(Cache(), cache);
    EXPECT_EQ(cache->m_octreeLines.size(), kept.size());
    EXPECT_EQ(Pixels(), lined);
}

// Shape type 1 slices the voxel view at the store's reduced depth, and the lines follow the Morton-order sampler
// set to that depth: cells of half a unit.
TEST_F(SliceOctreeLinesTest, TheReducedDepthUnderShapeType1)
{
    boost::multi_array<float, 3> dense;
    m_octree->GetOctreeVoxel()->ConvertVolume(dense, KyaOctreeVoxel::OptDepth(2));
    ASSERT_EQ(m_octree->GetOctreeVoxel()->ReducedDepth(), boost::optional<unsigned char>(2));
    m_drawer->SetSliceShapeType(Slice::ShapeType{1});
    m_drawer->SetShowOctreeLines(true);
    DrawFrame();
    detail::SliceDisplayCache* cache = Cache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(m_octree->GetOctreeVoxel()->GetMortonOrderSampler()->GetDepth(), 2);
    const LineCounts counts = Classify(cache->m_octreeLines, 0.5);
    EXPECT_TRUE(counts.onGrid);
    EXPECT_TRUE(counts.leftOnBlockBorders);
    EXPECT_EQ(counts.leftAlongY, 4);
    EXPECT_EQ(counts.leftAlongX, 2);
    EXPECT_EQ(counts.rightAlongY, 4);
    EXPECT_EQ(counts.rightAlongX, 6);

    // Shape type 0 on a new cache: the maximum depth again.
    m_drawer->SetSliceShapeType(Slice::ShapeType{0});
    DrawFrame();
    ASSERT_NE(Cache(), nullptr);
    EXPECT_EQ(m_octree->GetOctreeVoxel()->GetMortonOrderSampler()->GetDepth(), 3);
    EXPECT_EQ(Cache()->m_octreeLines.size(), 64u);
}

// The octree's own segment leaves on its slice: segment 1 in the blocks, 2 in the single cells. The border runs
// along x = 0 only, and the slice's segment table halves the slice.
TEST_F(SliceOctreeLinesTest, TheOctreesSegmentLeavesGiveBordersAndASegmentTable)
{
    {
        auto store = m_octree->GetModifiableOctreeVoxel(false, true);
        const auto& leaves = boost::any_cast<const std::vector<OctreeLeafBaseType>&>(store->GetLeaves());
        std::vector<Stored::OctantSegment> segments(leaves.size());
        for (std::size_t i = 0; i < leaves.size(); ++i) segments[i].m_segment = leaves[i].value < 100 ? 1 : 2;
        store->SetSegments(segments);
    }
    ASSERT_EQ(m_octree->GetSegmentType(), typeid(unsigned short));
    KyvModelDrawer::ColorTable plain;
    plain.fill(ON_Color(255, 255, 255, 141));
    m_drawer->SetSegmentColorTable(plain);
    m_drawer->SetShowOctreeLines(false);
    DrawFrame();
    detail::SliceDisplayCache* cache = Cache();
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache->m_borderLines.size(), 8u);
    for (const ON_Line& line : cache->m_borderLines) {
        EXPECT_NEAR(line.from.x, 0.0, 1e-9);
        EXPECT_NEAR(line.to.x, 0.0, 1e-9);
    }
    detail::EnsureSliceSegmentTable(*cache, m_octree, nullptr, ON_Xform(1.0));
    ASSERT_TRUE(cache->m_segmentTable);
    using Range = std::pair<unsigned, unsigned>;
    EXPECT_EQ(cache->m_segmentTable->m_segments, (std::vector<Range>{{1, 0}, {2, 32}}));
    // The call's own leaf sampler leaves nothing in the creator.
    EXPECT_EQ(cache->m_creator.GetSliceCacheSize(), 0u);
}
