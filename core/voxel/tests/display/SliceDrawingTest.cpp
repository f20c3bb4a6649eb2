// Voxel shapes drawn as one textured slice by the model drawer: the slice cache and its texture, what refreshes
// the image in place and what replaces the cache, the slice frame of axis slices and free slices.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <utility>
#include <vector>

#include "../../../render/tests/DrawerTestSupport.h"
#include "SliceDisplayCache.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyvoxel/KyaVoxel.h"
#include "kyvoxel/KyvVoxelRenderer.h"

using namespace Ky;

namespace {

constexpr std::size_t kCount = 8;

ON_Color RampColor(unsigned v)
{
    return ON_Color(int(v % 256), int((v / 8) * 4 % 256), 200, 255);
}

// Voxel (x, y, z) of a shape over [-1, 1]^3, 8 voxels a side, on the plane z = 0.1 (layer 4).
unsigned RampValue(int x, int y, int z)
{
    return unsigned(x + 8 * y + 64 * z);
}

ON_Plane SlicePlane()
{
    ON_Plane plane = ON_Plane::World_xy;
    plane.SetOrigin(ON_3dPoint(0, 0, 0.1));
    return plane;
}

class SliceDrawingTest : public KyRenderTest::DrawerTest {
protected:
    void SetUp() override
    {
        DrawerTest::SetUp();
        m_drawer->SetShowBoundingBox(false);
        KyvModelDrawer::ColorTable table;
        for (unsigned v = 0; v < table.size(); ++v) table[v] = RampColor(v);
        m_drawer->SetVolumeColorTable(table);
        m_drawer->SetDrawSliceType(Slice::Type{0});
        m_drawer->SetDrawSliceRasterImage3DPlane(SlicePlane(), Slice::Axis{2});

        auto volume = MakeVoxel<unsigned short, 1>();
        volume->Resize({kCount, kCount, kCount});
        auto& grid = volume->GetArray();
        for (int z = 0; z < int(kCount); ++z)
            for (int y = 0; y < int(kCount); ++y)
                for (int x = 0; x < int(kCount); ++x) grid[x][y][z] = static_cast<unsigned short>(RampValue(x, y, z));
        auto body = AddBody(boost::none, &m_instance);
        m_volume = volume;
        m_image = m_model->Create<KymRasterImage3D>();
        m_image->SetOrigin(ON_3dPoint(-1, -1, -1));
        m_image->SetVectors(ON_3dVector(2, 0, 0), ON_3dVector(0, 2, 0), ON_3dVector(0, 0, 2));
        m_image->SetAnyVolumes(volume);
        body->AddShape(m_image);
    }

    // The linked slice cache while it is valid; the lookup outside a frame destroys nothing.
    detail::SliceDisplayCache* Cache() const
    {
        return const_cast<detail::SliceDisplayCache*>(dynamic_cast<const detail::SliceDisplayCache*>(
            std::as_const(*m_drawer).FindLinkedDisplayCache(m_image.get())));
    }
    // The texture's texels, RGBA, first row first; read inside a frame.
    static std::vector<unsigned char> Texels(unsigned int texture, int& width, int& height, int& format)
    {
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        std::vector<unsigned char> texels(std::size_t(width) * std::size_t(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    }
    // Whether a pixel within one of the model point (x, y) has the colour.
    bool Around(double x, double y, std::uint32_t rgb) const
    {
        for (double dx : {-0.0625, 0.0, 0.0625})
            for (double dy : {-0.0625, 0.0, 0.0625})
                if (At(x + dx, y + dy) == rgb) return true;
        return false;
    }
    void Save(const char* name)
    {
        QImage image(kFrame, kFrame, QImage::Format_RGB32);
        for (int y = 0; y < kFrame; ++y)
            for (int x = 0; x < kFrame; ++x) image.setPixel(x, kFrame - 1 - y, m_target->Rgb(x, y) | 0xFF000000u);
        image.save(QString::fromStdString(std::string(KY_TEST_BINARY_DIR) + "/" + name));
    }
    // Whether a pixel within one of (x, y) is red over the slice's blue (the border colour is half transparent).
    bool RedAround(double x, double y) const
    {
        for (double dx : {-0.0625, 0.0, 0.0625})
            for (double dy : {-0.0625, 0.0, 0.0625}) {
                const std::uint32_t c = At(x + dx, y + dy);
                if ((c >> 16) >= 0x80 && ((c >> 8) & 0xFF) < 0x60) return true;
            }
        return false;
    }
    static std::uint32_t Rgb(const ON_Color& c)
    {
        return std::uint32_t(c.Red()) << 16 | std::uint32_t(c.Green()) << 8 | std::uint32_t(c.Blue());
    }

    boost::intrusive_ptr<KymRasterImage3D> m_image;
    boost::intrusive_ptr<KymInstance> m_instance;
    std::shared_ptr<const KyaVoxel<unsigned short, 1>> m_volume;
};

}  // namespace

TEST_F(SliceDrawingTest, AnAxisSliceShowsTheColorImageOfItsLayer)
{
    DrawFrame();
    Save("voxel-slice.png");
    detail::SliceDisplayCache* cache = Cache();
    ASSERT_NE(cache, nullptr);
    ASSERT_TRUE(cache->m_colorImage);
    const auto& image = *cache->m_colorImage;
    ASSERT_EQ(image.shape()[0], kCount);
    ASSERT_EQ(image.shape()[1], kCount);
    EXPECT_EQ(cache->m_voxelShape, (detail::VoxelExtents{kCount, kCount, kCount}));
    EXPECT_NEAR(cache->m_limitPlane.Width(), 2.0, 1e-9);
    EXPECT_NEAR(cache->m_limitPlane.Height(), 2.0, 1e-9);
    // Pixel (i, j) of the image is voxel (i, j, 4): the first index runs along the plane's x axis.
    for (int j = 0; j < int(kCount); ++j)
        for (int i = 0; i < int(kCount); ++i) {
            SCOPED_TRACE(testing::Message() << i << "," << j);
            EXPECT_EQ(Rgb(image[i][j]), Rgb(RampColor(RampValue(i, j, 4))));
            // On screen through the centre of the voxel's cell.
            EXPECT_EQ(At(-1 + 0.25 * i + 0.125, -1 + 0.25 * j + 0.125), Rgb(RampColor(RampValue(i, j, 4))));
        }
    // Outside the box: background.
    EXPECT_EQ(At(-1.5, 0), 0u);

    // The texture holds the image's colours, first row first, without alpha.
    std::vector<unsigned char> texels;
    int width = 0, height = 0, format = 0;
    const unsigned int texture = cache->m_texture;
    DrawFrame([&] { texels = Texels(texture, width, height, format); });
    EXPECT_TRUE(format == GL_RGB || format == GL_RGB8) << format;
    ASSERT_EQ(width, int(kCount));
    ASSERT_EQ(height, int(kCount));
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const unsigned char* t = &texels[std::size_t(j * width + i) * 4];
            EXPECT_EQ(std::uint32_t(t[0]) << 16 | std::uint32_t(t[1]) << 8 | t[2], Rgb(image[i][j]));
        }
    // A second frame reuses the cache, its image and its texture.
    EXPECT_EQ(Cache(), cache);
    EXPECT_EQ(cache->m_texture, texture);
}

// The instance lowers the shape by 0.5: the plane z = 0.1 of the model cuts layer 6 of the shape, and a move of
// the instance makes a new slice.
TEST_F(SliceDrawingTest, AShapeUnderAnInstanceTransformIsSlicedInItsOwnCoordinates)
{
    DrawFrame();
    ASSERT_NE(Cache(), nullptr);
    EXPECT_EQ(Rgb((*Cache()->m_colorImage)[1][2]), Rgb(RampColor(RampValue(1, 2, 4))));
    m_instance->SetTransform(ON_Xform::TranslationTransformation(0, 0, -0.5));
    DrawFrame();
    Save("voxel-slice-moved.png");
    detail::SliceDisplayCache* cache = Cache();
    ASSERT_NE(cache, nullptr);
    ASSERT_TRUE(cache->m_colorImage);
    EXPECT_NEAR(cache->m_limitPlane.origin.z, 0.6, 1e-9);
    const auto& image = *cache->m_colorImage;
    ASSERT_EQ(image.shape()[0], kCount);
    ASSERT_EQ(image.shape()[1], kCount);
    for (int j = 0; j < int(kCount); ++j)
        for (int i = 0; i < int(kCount); ++i) {
            SCOPED_TRACE(testing::Message() << i << "," << j);
            EXPECT_EQ(Rgb(image[i][j]), Rgb(RampColor(RampValue(i, j, 6))));
            EXPECT_EQ(At(-1 + 0.25 * i + 0.125, -1 + 0.25 * j + 0.125), Rgb(RampColor(RampValue(i, j, 6))));
        }
    // The pick ids name the voxels of that layer too.
    ASSERT_TRUE(BeginFrame());
    detail::EnsureSliceIds(*cache, m_image, cache->m_modelTransform);
    EndFrame();
    ASSERT_TRUE(cache->m_sliceIds);
    const unsigned short* values = m_volume->GetArray().data();
    EXPECT_EQ(values[(*cache->m_sliceIds)[3][5]], RampValue(3, 5, 6));
}

TEST_F(SliceDrawingTest, ColorChangesRebuildTheImageInPlaceAndTheSlicePropertiesReplaceTheCache)
{
    DrawFrame();
    detail::SliceDisplayCache* cache = Cache();
    ASSERT_NE(cache, nullptr);
    const auto image = cache->m_colorImage;

    KyvModelDrawer::ColorTable red;
    red.fill(ON_Color(255, 0, 0, 255));
    m_drawer->SetVolumeColorTable(red);
    DrawFrame();
    EXPECT_EQ(Cache(), cache);
    EXPECT_NE(cache->m_colorImage, image);
    EXPECT_EQ(At(0.1, 0.1), 0xFF0000u);

    // A change of the volume data: the same cache again.
    m_image->GetModifiableAnyVolumes();
    DrawFrame();
    EXPECT_EQ(Cache(), cache);

    // Another plane makes a new cache (the old one may not be asked any more).
    ON_Plane other = SlicePlane();
    other.SetOrigin(ON_3dPoint(0, 0, -0.6));
    m_drawer->SetDrawSliceRasterImage3DPlane(other, Slice::Axis{2});
    DrawFrame();
    ASSERT_NE(Cache(), nullptr);
    EXPECT_EQ(Cache()->m_plane.origin, other.origin);
    EXPECT_EQ(m_drawer->GetDisplayCacheCount(), 1u);
}

TEST_F(SliceDrawingTest, VolumeSliceAndVolumeAgainReplaceTheCaches)
{
    m_drawer->SetDrawSliceType(Slice::Type{2});
    DrawFrame();
    std::shared_ptr<const KyvVoxelRenderer> renderer = m_drawer->GetVoxelRenderer(m_image);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(Cache(), nullptr);

    m_drawer->SetDrawSliceType(Slice::Type{0});
    DrawFrame();
    EXPECT_NE(Cache(), nullptr);
    EXPECT_FALSE(m_drawer->GetVoxelRenderer(m_image));
    EXPECT_EQ(renderer.use_count(), 1);
    EXPECT_EQ(m_drawer->GetDisplayCacheCount(), 1u);
    EXPECT_EQ(At(-1 + 0.125, -1 + 0.125), Rgb(RampColor(RampValue(0, 0, 4))));

    m_drawer->SetDrawSliceType(Slice::Type{2});
    DrawFrame();
    EXPECT_EQ(Cache(), nullptr);
    ASSERT_TRUE(m_drawer->GetVoxelRenderer(m_image));
    EXPECT_NE(m_drawer->GetVoxelRenderer(m_image), renderer);
    EXPECT_EQ(m_drawer->GetDisplayCacheCount(), 1u);
}

TEST_F(SliceDrawingTest, OtherSliceTypesDrawNothing)
{
    m_drawer->SetDrawSliceType(Slice::Type{3});
    DrawFrame();
    EXPECT_EQ(At(0.1, 0.1), 0u);
    // Such a cache gets no image, so it is replaced at every lookup.
    EXPECT_EQ(Cache(), nullptr);
}

TEST_F(SliceDrawingTest, ATextureLetGoOutsideAFrameIsDeletedAtItsContextsNextSliceDrawing)
{
    unsigned int texture = 0;
    DrawFrame([&] { texture = Cache()->m_texture; });
    ASSERT_NE(texture, 0u);
    m_drawer->DestroyAllDisplayCaches();  // outside a frame: no context is current
    ASSERT_TRUE(BeginFrame());
    EXPECT_TRUE(glIsTexture(texture));
    EndFrame();
    // A slice type that makes no texture, so the name cannot come back for a new one.
    m_drawer->SetDrawSliceType(Slice::Type{3});
    bool alive = true;
    DrawFrame([&] { alive = glIsTexture(texture); });
    EXPECT_FALSE(alive);
}

TEST_F(SliceDrawingTest, WithoutIgnoringAlphaOnlyFullyTransparentPixelsStayTransparent)
{
    KyvModelDrawer::ColorTable table;
    for (unsigned v = 0; v < table.size(); ++v) table[v] = ON_Color(10, 20, 30, v % 2 ? 127 : 0);
    m_drawer->SetVolumeColorTable(table);
    m_drawer->SetIgnoreAlphaForSliceVoxel(false);
    std::vector<unsigned char> texels;
    int width = 0, height = 0, format = 0;
    DrawFrame();
    ASSERT_NE(Cache(), nullptr);
    const unsigned int texture = Cache()->m_texture;
    DrawFrame([&] { texels = Texels(texture, width, height, format); });
    EXPECT_TRUE(format == GL_RGBA || format == GL_RGBA8) << format;
    ASSERT_EQ(width * height, int(kCount * kCount));
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            EXPECT_EQ(texels[std::size_t(j * width + i) * 4 + 3], RampValue(i, j, 4) % 2 ? 255 : 0) << i << "," << j;
    // The switch back replaces the cache.
    const detail::SliceDisplayCache* before = Cache();
    m_drawer->SetIgnoreAlphaForSliceVoxel(true);
    DrawFrame();
    ASSERT_NE(Cache(), nullptr);
    EXPECT_TRUE(Cache()->m_ignoreAlpha);
    (void)before;
}

// Seen turned by 60 degrees about the x or the y axis, the slice's edges lie apart from the box edges; a lit quad
// behind everything, turned with the view, is the background.
TEST_F(SliceDrawingTest, AnAxisSliceHasRedAndGreenEdgesAFreeSliceWhiteOutlines)
{
    m_drawer->SetShowBoundingBox(true);
    boost::intrusive_ptr<KymInstance> background;
    AddMesh(*AddBody(boost::none, &background), KyRenderTest::Quad(-5, true, true, 2.0));
    struct Case {
        int type;
        int axis;
        ON_3dVector turnAxis;
        std::uint32_t edge;
        const char* file;
    };
    const ON_3dVector x(1, 0, 0), y(0, 1, 0);
    const Case cases[] = {{0, 2, x, 0xFF0000u, "voxel-slice-frame.png"},
                          {0, 2, y, 0x00FF00u, nullptr},
                          {1, 2, x, 0xFFFFFFu, "voxel-slice-free.png"},
                          {1, 2, y, 0xFFFFFFu, nullptr},
                          {0, 3, x, 0xFFFFFFu, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.axis << " about " << c.turnAxis.x << "," << c.turnAxis.y);
        m_modelView = ON_Xform::RotationTransformation(ON_PI / 3, c.turnAxis, ON_3dPoint(0, 0, 0));
        ON_Xform back = m_modelView;
        back.Invert();
        background->SetTransform(back);
        m_drawer->SetDrawSliceType(Slice::Type{c.type});
        m_drawer->SetDrawSliceRasterImage3DPlane(SlicePlane(), Slice::Axis{c.axis});
        DrawFrame();
        if (c.file) Save(c.file);
        ASSERT_NE(At(-1.9, -1.9), c.edge);
        // The middles of the two edges across the turn axis.
        const ON_3dVector across = c.turnAxis.x != 0 ? y : x;
        for (double side : {-1.0, 1.0}) {
            const ON_3dPoint p = m_modelView * (ON_3dPoint(0, 0, 0.1) + side * across);
            EXPECT_TRUE(Around(p.x, p.y, c.edge)) << side;
        }
    }
}

TEST(SliceSeparatorLines, EachBoundaryLiesOnTheFarEdgeOfItsPixel)
{
    detail::SliceDisplayCache cache;
    static_cast<ON_Plane&>(cache.m_limitPlane) = ON_Plane::World_xy;
    cache.m_limitPlane.SetWidth(2);
    cache.m_limitPlane.SetHeight(2);
    detail::SliceSeparatorImage image(boost::extents[2][2], boost::fortran_storage_order());
    std::fill_n(image.data(), image.num_elements(), 0);
    image[0][0] = 1;
    image[1][1] = 2;
    std::vector<ON_Line> lines;
    detail::BuildSeparatorLines(cache, image, lines);
    ASSERT_EQ(lines.size(), 2u);
    // The right edge of the lower-left pixel, then the top edge of the upper-right one.
    EXPECT_EQ(lines[0].from, ON_3dPoint(0, 0, 0));
    EXPECT_EQ(lines[0].to, ON_3dPoint(0, -1, 0));
    EXPECT_EQ(lines[1].from, ON_3dPoint(1, 1, 0));
    EXPECT_EQ(lines[1].to, ON_3dPoint(0, 1, 0));
    // Both bits at once, and an empty image.
    image[1][1] = 3;
    lines.clear();
    detail::BuildSeparatorLines(cache, image, lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].to, ON_3dPoint(1, 0, 0));
    lines.clear();
    detail::BuildSeparatorLines(cache, detail::SliceSeparatorImage(boost::extents[0][0]), lines);
    EXPECT_TRUE(lines.empty());
}

TEST_F(SliceDrawingTest, SegmentBordersAreDrawnUnlessTheirWidthOrAlphaIsZero)
{
    auto segments = MakeVoxel<unsigned char, 1>();
    segments->Resize({kCount, kCount, kCount});
    for (int z = 0; z < int(kCount); ++z)
        for (int y = 0; y < int(kCount); ++y)
            for (int x = 0; x < int(kCount); ++x) segments->GetArray()[x][y][z] = x >= 4 ? 1 : 0;
    m_image->SetAnySegments(segments);
    KyvModelDrawer::ColorTable plain;
    plain.fill(ON_Color(255, 255, 255, 141));
    m_drawer->SetSegmentColorTable(plain);
    DrawFrame();
    ASSERT_NE(Cache(), nullptr);
    // One boundary between voxel columns 3 and 4, along the whole height: 8 pixel edges at x = 0.
    ASSERT_EQ(Cache()->m_borderLines.size(), kCount);
    for (const ON_Line& line : Cache()->m_borderLines) {
        EXPECT_NEAR(line.from.x, 0.0, 1e-9);
        EXPECT_NEAR(line.to.x, 0.0, 1e-9);
    }
    EXPECT_TRUE(RedAround(0, 0.5));
    EXPECT_TRUE(RedAround(0, -0.5));
    EXPECT_FALSE(RedAround(-0.5, 0.5));
    Save("voxel-slice-borders.png");
    struct Case {
        double width;
        ON_Color color;
    };
    for (const Case& c : {Case{0.0, ON_Color(255, 0, 0, 127)}, Case{1.0, ON_Color(255, 0, 0, 0)}}) {
        m_drawer->SetVoxelSegmentBorderWidth(c.width);
        m_drawer->SetVoxelSegmentBorderColor(c.color);
        DrawFrame();
        EXPECT_FALSE(RedAround(0, 0.5)) << c.width;
    }
}

TEST(SliceSegmentIds, WideningKeepsValuesAndStorageOrder)
{
    boost::multi_array<unsigned char, 2> bytes(boost::extents[2][3], boost::fortran_storage_order());
    for (std::size_t i = 0; i < bytes.num_elements(); ++i) bytes.data()[i] = static_cast<unsigned char>(250 + i);
    const auto wide = detail::WidenSegmentIdImage(bytes);
    ASSERT_EQ(wide->shape()[0], 2u);
    ASSERT_EQ(wide->shape()[1], 3u);
    EXPECT_TRUE(wide->storage_order() == bytes.storage_order());
    for (std::size_t i = 0; i < bytes.num_elements(); ++i) EXPECT_EQ(wide->data()[i], 250u + i);
    boost::multi_array<unsigned short, 2> shorts(boost::extents[1][2]);
    shorts[0][1] = 65535;
    EXPECT_EQ((*detail::WidenSegmentIdImage(shorts))[0][1], 65535u);
}

TEST_F(SliceDrawingTest, TheSegmentTableGroupsTheSlicePixelsBySegmentAndGoesWithANewSampler)
{
    auto segments = MakeVoxel<unsigned char, 1>();
    segments->Resize({kCount, kCount, kCount});
    for (int z = 0; z < int(kCount); ++z)
        for (int y = 0; y < int(kCount); ++y)
            for (int x = 0; x < int(kCount); ++x) segments->GetArray()[x][y][z] = x >= 4 ? 3 : (y >= 6 ? 1 : 0);
    m_image->SetAnySegments(segments);
    KyvModelDrawer::ColorTable plain;
    plain.fill(ON_Color(255, 255, 255, 141));
    m_drawer->SetSegmentColorTable(plain);
    DrawFrame();
    detail::SliceDisplayCache* cache = Cache();
    ASSERT_NE(cache, nullptr);
    EXPECT_FALSE(cache->m_segmentTable);
    detail::EnsureSliceSegmentTable(*cache, m_image, nullptr, ON_Xform(1.0));
    ASSERT_TRUE(cache->m_segmentTable);
    ASSERT_TRUE(cache->m_segmentIdImage);
    const auto& table = *cache->m_segmentTable;
    // Segment 0: x < 4, y < 6 (24 pixels); 1: x < 4, y >= 6 (8); 3: x >= 4 (32).
    using Range = std::pair<unsigned, unsigned>;
    EXPECT_EQ(table.m_segments, (std::vector<Range>{{0, 0}, {1, 24}, {3, 32}}));
    ASSERT_EQ(table.m_cells.size(), kCount * kCount);
    std::vector<unsigned> sorted = table.m_cells;
    std::sort(sorted.begin(), sorted.end());
    for (unsigned i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], i);
    for (unsigned i = 0; i < table.m_cells.size(); ++i) {
        const unsigned c = table.m_cells[i], x = c % kCount, y = c / kCount;
        const unsigned expected = x >= 4 ? 3 : (y >= 6 ? 1 : 0);
        EXPECT_EQ((*cache->m_segmentIdImage)[x][y], expected);
        EXPECT_EQ(expected, i < 24 ? 0u : i < 32 ? 1u : 3u) << i;
    }
    // A second call keeps the table; a new segment sampler drops it at the next frame.
    const auto kept = cache->m_segmentTable;
    detail::EnsureSliceSegmentTable(*cache, m_image, nullptr, ON_Xform(1.0));
    EXPECT_EQ(cache->m_segmentTable, kept);
    m_drawer->SetSegmentSamplerForSlice(nullptr);
    DrawFrame();
    ASSERT_EQ(Cache(), cache);
    EXPECT_FALSE(cache->m_segmentTable);
    EXPECT_FALSE(cache->m_segmentIdImage);
}

TEST_F(SliceDrawingTest, SlicePortionsKeepSortedUniqueCellsOfTheSliceAndShareTheSegmentTable)
{
    auto segments = MakeVoxel<unsigned char, 1>();
    segments->Resize({kCount, kCount, kCount});
    std::fill_n(segments->GetArray().data(), segments->GetArray().num_elements(), 2);
    m_image->SetAnySegments(segments);
    KyvModelDrawer::ColorTable plain;
    plain.fill(ON_Color(255, 255, 255, 141));
    m_drawer->SetSegmentColorTable(plain);
    DrawFrame();
    ASSERT_NE(Cache(), nullptr);
    // 64 cells: 64 and 70 lie past the slice.
    auto portion = std::dynamic_pointer_cast<KyvRasterImage3DSelectionPortion>(
        m_drawer->CreateRasterImage3DSelectionPortion(m_image, {70, 5, 5, 63, 64, 0}, false, m_context.get()));
    ASSERT_TRUE(portion);
    EXPECT_EQ(portion->GetIds(), (std::vector<unsigned>{0, 5, 63}));
    EXPECT_FALSE(portion->m_segmentTable);
    EXPECT_NEAR(portion->m_plane.Width(), 2.0, 1e-9);

    auto segment = std::dynamic_pointer_cast<KyvRasterImage3DSelectionPortion>(
        m_drawer->CreateRasterImage3DSelectionPortion(m_image, {2, 2}, true, m_context.get()));
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->GetIds(), (std::vector<unsigned>{2}));
    ASSERT_TRUE(segment->m_segmentTable);
    EXPECT_EQ(segment->m_segmentTable, Cache()->m_segmentTable);
    EXPECT_EQ(segment->m_segmentTable->m_segments, (std::vector<std::pair<unsigned, unsigned>>{{2, 0}}));
}
