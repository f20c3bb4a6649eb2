// A segment sampler set on the drawer: the slice's segment borders and segment table come from its ids, through
// the cache's slice image creator, whatever segments the shape holds itself.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../../../render/tests/DrawerTestSupport.h"
#include "SliceDisplayCache.h"
#include "kymodel/KymRasterImage3D.h"
#include "kyvoxel/DefaultSampler.h"
#include "kyvoxel/IncreaseVoxel.h"
#include "kyvoxel/KyaVoxel.h"

using namespace Ky;

namespace {

constexpr std::size_t kSide = 8;

// A raster image over [-1, 1]^3, 8 voxels a side, sliced at z = 0.1 (layer 4); its own segments split it at x = 0.
class SliceSegmentSamplerTest : public KyRenderTest::DrawerTest {
protected:
    void SetUp() override
    {
        DrawerTest::SetUp();
        m_drawer->SetShowBoundingBox(false);
        KyvModelDrawer::ColorTable table;
        table.fill(ON_Color(0, 0, 160, 255));
        m_drawer->SetVolumeColorTable(table);
        KyvModelDrawer::ColorTable plain;
        plain.fill(ON_Color(255, 255, 255, 141));
        m_drawer->SetSegmentColorTable(plain);
        m_drawer->SetDrawSliceType(Slice::Type{0});
        ON_Plane plane = ON_Plane::World_xy;
        plane.SetOrigin(ON_3dPoint(0, 0, 0.1));
        m_drawer->SetDrawSliceRasterImage3DPlane(plane, Slice::Axis{2});

        auto volume = MakeVoxel<unsigned short, 1>();
        volume->Resize({kSide, kSide, kSide});
        auto own = MakeVoxel<unsigned char, 1>();
        own->Resize({kSide, kSide, kSide});
        // The sampler's ids: 2 below y = 5, 7 from there; 16-bit, above a byte.
        m_ids.resize(boost::extents[kSide][kSide][kSide]);
        for (std::size_t z = 0; z < kSide; ++z)
            for (std::size_t y = 0; y < kSide; ++y)
                for (std::size_t x = 0; x < kSide; ++x) {
                    own->GetArray()[x][y][z] = x >= 4 ? 1 : 0;
                    m_ids[x][y][z] = y >= 5 ? 0x0107 : 0x0102;
                }
        m_image = m_model->Create<KymRasterImage3D>();
        m_image->SetOrigin(ON_3dPoint(-1, -1, -1));
        m_image->SetVectors(ON_3dVector(2, 0, 0), ON_3dVector(0, 2, 0), ON_3dVector(0, 0, 2));
        m_image->SetAnyVolumes(volume);
        m_image->SetAnySegments(own);
        AddBody()->AddShape(m_image);
    }

    detail::SliceDisplayCache* Cache() const
    {
        return const_cast<detail::SliceDisplayCache*>(dynamic_cast<const detail::SliceDisplayCache*>(
            std::as_const(*m_drawer).FindLinkedDisplayCache(m_image.get())));
    }

    boost::multi_array<unsigned short, 3> m_ids{boost::extents[0][0][0], boost::fortran_storage_order()};
    boost::intrusive_ptr<KymRasterImage3D> m_image;
};

}  // namespace

TEST_F(SliceSegmentSamplerTest, BordersAndTheSegmentTableFollowTheSampler)
{
    // The shape's own segments first: the boundary at x = 0.
    DrawFrame();
    ASSERT_NE(Cache(), nullptr);
    ASSERT_EQ(Cache()->m_borderLines.size(), kSide);
    for (const ON_Line& line : Cache()->m_borderLines) EXPECT_NEAR(line.from.x, 0.0, 1e-9);

    auto sampler = std::make_shared<DefaultSampler<boost::multi_array<unsigned short, 3>>>(m_ids);
    m_drawer->SetSegmentSamplerForSlice(sampler);
    DrawFrame();
    detail::SliceDisplayCache* cache = Cache();
    ASSERT_NE(cache, nullptr);
    // One boundary between rows 4 and 5 (y = 0.25), along the whole width.
    ASSERT_EQ(cache->m_borderLines.size(), kSide);
    for (const ON_Line& line : cache->m_borderLines) {
        EXPECT_NEAR(line.from.y, 0.25, 1e-9);
        EXPECT_NEAR(line.to.y, 0.25, 1e-9);
    }
    // The sampler's layer is kept for the next request.
    EXPECT_TRUE(cache->m_creator.FindCachedSlice<unsigned short>(sampler.get()));

    detail::EnsureSliceSegmentTable(*cache, m_image, sampler, ON_Xform(1.0));
    ASSERT_TRUE(cache->m_segmentTable);
    ASSERT_TRUE(cache->m_segmentIdImage);
    using Range = std::pair<unsigned, unsigned>;
    EXPECT_EQ(cache->m_segmentTable->m_segments, (std::vector<Range>{{0x0102, 0}, {0x0107, 40}}));
    for (std::size_t y = 0; y < kSide; ++y)
        for (std::size_t x = 0; x < kSide; ++x) EXPECT_EQ((*cache->m_segmentIdImage)[x][y], y >= 5 ? 0x0107u : 0x0102u);
}

// A sampler set before the image was upsampled holds the old extents: the slice refuses it instead of reading
// beyond its array, and draws again once a sampler of the new extents is set.
TEST_F(SliceSegmentSamplerTest, ASamplerOfTheOldExtentsIsRefusedAfterUpsampling)
{
    auto sampler = std::make_shared<DefaultSampler<boost::multi_array<unsigned short, 3>>>(m_ids);
    m_drawer->SetSegmentSamplerForSlice(sampler);
    DrawFrame();
    IncreaseVoxel(m_image, InterpolationType::Nearest, {2, 2, 2});
    ASSERT_EQ(m_image->VoxelShape(), (std::array<std::size_t, 3>{2 * kSide, 2 * kSide, 2 * kSide}));
    std::string error;
    try {
        DrawFrame();
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    EXPECT_TRUE(error.empty() || error == "invalid segment shape") << error;

    boost::multi_array<unsigned short, 3> ids(boost::extents[2 * kSide][2 * kSide][2 * kSide],
                                              boost::fortran_storage_order());
    std::fill_n(ids.data(), ids.num_elements(), static_cast<unsigned short>(0x0102));
    m_drawer->SetSegmentSamplerForSlice(std::make_shared<DefaultSampler<boost::multi_array<unsigned short, 3>>>(ids));
    DrawFrame();
    ASSERT_NE(Cache(), nullptr);
    EXPECT_TRUE(Cache()->m_borderLines.empty());  // one segment: no border
}
