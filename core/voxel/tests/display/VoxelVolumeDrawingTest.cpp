// Voxel shapes drawn as volumes by the model drawer: caches, uploads only of what changed, the level choice, the
// failures of the set-up, octree lines and the renderer accessors.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <string>

#include "../../../render/tests/DrawerTestSupport.h"
#include "../OctreeTestSupport.h"
#include "VolumeShaderSources.h"
#include "VoxelDisplayCache.h"
#include "kyfoundation/KyuDeveloperMessageBox.h"
#include "kyrender/KyvGLException.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyvoxel/KyaVoxel.h"
#include "kyvoxel/KyvVoxelRenderer.h"

using namespace Ky;
using Extents = std::array<std::size_t, 3>;

namespace {

// Counts the values converted, which shows whether a frame uploaded the volume again: a full
// conversion of 8 x 8 x 8 voxels adds 512, a frame that reuses its texture adds nothing.
class CountingQuantizer : public VoxelPrimitiveQuantizerLinear {
public:
    unsigned short Quantize(float v) const override
    {
        ++calls;
        return VoxelPrimitiveQuantizerLinear::Quantize(v);
    }
    // Mutable because Quantize is const, and atomic so that the count stays exact if several
    // threads convert at once.
    mutable std::atomic<long> calls{0};
};

class VoxelVolumeDrawingTest : public KyRenderTest::DrawerTest {
protected:
    void SetUp() override
    {
        DrawerTest::SetUp();
        // A reference to state that outlives the test. The copy in m_saved is taken before
        // anything is changed, and TearDown puts it back.
        auto& state = detail::GetVoxelVolumeDrawingState();
        m_saved = state;
        // Once set, this flag stops volume drawing, so one left over from elsewhere would make the
        // tests below see an empty frame.
        state.failed = false;
        state.beforeSetupUpload = nullptr;
        // The lines of the box could cover the pixels that are compared with the background or the
        // volume.
        m_drawer->SetShowBoundingBox(false);
        // Every value white and opaque but 0, which is not drawn.
        KyvModelDrawer::ColorTable table;
        table.fill(ON_Color(255, 255, 255, 255));
        table[0] = ON_Color(0, 0, 0, 0);
        m_drawer->SetVolumeColorTable(table);
    }
    void TearDown() override
    {
        // This also drops the upload hook, which may hold references to local variables of a test
        // that has ended.
        detail::GetVoxelVolumeDrawingState() = m_saved;
        detail::SetVolumeFragmentShaderOverride("");
        DrawerTest::TearDown();
    }

    // A raster image over [-1, 1]^3 in a body of its own.
    boost::intrusive_ptr<KymRasterImage3D> AddImage(std::shared_ptr<KyaAnyVoxel> volume)
    {
        auto body = AddBody();
        auto image = m_model->Create<KymRasterImage3D>();
        image->SetOrigin(ON_3dPoint(-1, -1, -1));
        image->SetVectors(ON_3dVector(2, 0, 0), ON_3dVector(0, 2, 0), ON_3dVector(0, 0, 2));
        image->SetAnyVolumes(std::move(volume));
        body->AddShape(image);
        return image;
    }
    template <class T>
    static std::shared_ptr<KyaVoxel<T, 1>> Filled(const Extents& e, T value)
    {
        auto v = MakeVoxel<T, 1>();
        v->Resize(e);
        // Fills the storage as one flat run, which a single value allows whatever the order of the
        // axes.
        std::fill_n(v->GetArray().data(), v->GetArray().num_elements(), value);
        return v;
    }
    void Save(const char* name)
    {
        QImage image(kFrame, kFrame, QImage::Format_RGB32);
        // Rows are written from the bottom up, because QImage counts them from the top and the
        // target the other way.
        for (int y = 0; y < kFrame; ++y)
            for (int x = 0; x < kFrame; ++x) image.setPixel(x, kFrame - 1 - y, m_target->Rgb(x, y) | 0xFF000000u);
        image.save(QString::fromStdString(std::string(KY_TEST_BINARY_DIR) + "/" + name));
    }

    detail::VoxelVolumeDrawingState m_saved;
};

}  // namespace

TEST_F(VoxelVolumeDrawingTest, AVolumeIsDrawnInsideItsBoxAndLaterFramesUploadNothing)
{
    auto quantizer = std::make_shared<CountingQuantizer>();
    quantizer->SetRange(ON_Interval(0.0, 1.0), false);
    m_drawer->SetVoxelQuantizer(quantizer);
    m_drawer->SetVoxelLayerNum(16);
    auto image = AddImage(Filled<float>({8, 8, 8}, 0.5f));
    DrawFrame();
    EXPECT_EQ(At(0, 0), 0xFFFFFFu);
    // The box ends at 1 in both directions, so 1.8 is outside it and must not be white.
    EXPECT_NE(At(1.8, 1.8), 0xFFFFFFu);
    // 8 * 8 * 8 = 512: each voxel is converted once, with no second pass in the first frame.
    EXPECT_EQ(quantizer->calls.load(), 512);
    auto renderer = m_drawer->GetVoxelRenderer(image);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->GetVolumeDataSize(), (Extents{8, 8, 8}));
    Save("voxel-volume-drawer.png");

    DrawFrame();
    EXPECT_EQ(quantizer->calls.load(), 512);
    EXPECT_EQ(m_drawer->GetVoxelRenderer(image), renderer);
    EXPECT_EQ(At(0, 0), 0xFFFFFFu);

    // A colour table change uploads the colours only.
    KyvModelDrawer::ColorTable red;
    // This fills entry 0 as well, unlike the fixture's table, so no value is transparent any more.
    red.fill(ON_Color(255, 0, 0, 255));
    m_drawer->SetVolumeColorTable(red);
    DrawFrame();
    EXPECT_EQ(quantizer->calls.load(), 512);
    EXPECT_EQ(At(0, 0), 0xFF0000u);

    // A quantizer change converts again into the same renderer.
    quantizer->SetRange(ON_Interval(0.0, 2.0), false);
    DrawFrame();
    EXPECT_EQ(quantizer->calls.load(), 1024);
    EXPECT_EQ(m_drawer->GetVoxelRenderer(image), renderer);

    // Other counts make a new cache and renderer.
    image->SetAnyVolumes(Filled<float>({4, 8, 8}, 0.5f));
    DrawFrame();
    // The old renderer is still held by this test, so its address cannot be reused and unequal
    // pointers do mean a new object.
    EXPECT_NE(m_drawer->GetVoxelRenderer(image), renderer);
    EXPECT_EQ(m_drawer->GetVoxelRenderer(image)->GetVolumeDataSize(), (Extents{4, 8, 8}));
}

TEST_F(VoxelVolumeDrawingTest, TheLevelFollowsTheLargestTextureSize)
{
    auto& state = detail::GetVoxelVolumeDrawingState();
    // The axes are reduced separately: 64 is halved twice and 32 once to reach 16, while 8 already
    // fits and is kept.
    state.max3DTextureSize = 16;
    state.videoMemoryMB = -1;
    auto image = AddImage(Filled<unsigned short>({64, 32, 8}, 3));
    DrawFrame();
    EXPECT_EQ(m_drawer->GetVoxelRenderer(image)->GetVolumeDataSize(), (Extents{16, 16, 8}));
    EXPECT_EQ(At(0, 0), 0xFFFFFFu);
    // Later frames reapply the level to the new holder.
    image->GetModifiableAnyVolumes();
    DrawFrame();
    EXPECT_EQ(m_drawer->GetVoxelRenderer(image)->GetVolumeDataSize(), (Extents{16, 16, 8}));
}

TEST_F(VoxelVolumeDrawingTest, OutOfMemoryRetriesALevelDownOtherGLErrorsEndTheSetup)
{
    KyRenderTest::MessageRecorder messages;
    auto& state = detail::GetVoxelVolumeDrawingState();
    int calls = 0;
    // Runs before each upload attempt of the set-up. The first call throws, the second lets the
    // upload through, which is why two calls are expected below.
    state.beforeSetupUpload = [&](int) {
        if (calls++ == 0) throw KyvGLException(GL_OUT_OF_MEMORY, "test");
    };
    auto image = AddImage(Filled<unsigned char>({8, 8, 8}, 5));
    DrawFrame();
    KyuDeveloperMessageBox::Instance().ShowMessageBoxLater();
    EXPECT_EQ(calls, 2);
    // One level down halves a single axis, here the first, and not all three.
    EXPECT_EQ(m_drawer->GetVoxelRenderer(image)->GetVolumeDataSize(), (Extents{4, 8, 8}));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find(L"他の開発者に連絡"), std::wstring::npos);
    EXPECT_EQ(At(0, 0), 0xFFFFFFu);

    // Another GL error ends the set-up without the flag; later frames take the update path.
    state.beforeSetupUpload = [](int) { throw KyvGLException(GL_INVALID_OPERATION, "test"); };
    auto second = AddImage(Filled<unsigned char>({2, 2, 2}, 5));
    DrawFrame();
    // The flag would stop volume drawing altogether, so an error in one shape's upload must not
    // set it.
    EXPECT_FALSE(state.failed);
    EXPECT_EQ(messages.Texts().size(), 2u);
    // With the hook gone the next frame can upload, and the second image gets its full 2 x 2 x 2
    // without a retry at a lower level.
    state.beforeSetupUpload = nullptr;
    DrawFrame();
    EXPECT_EQ(m_drawer->GetVoxelRenderer(second)->GetVolumeDataSize(), (Extents{2, 2, 2}));
}

TEST_F(VoxelVolumeDrawingTest, AGLSLFailureStopsVolumeDrawing)
{
    auto& state = detail::GetVoxelVolumeDrawingState();
    detail::SetVolumeFragmentShaderOverride("#version 140\nnot a shader\n");
    AddImage(Filled<unsigned char>({3, 3, 3}, 5));
    DrawFrame();
    EXPECT_TRUE(state.failed);
    // The broken text is taken away, yet the next frame still draws no volume: the flag decides,
    // and no new attempt is made.
    detail::SetVolumeFragmentShaderOverride("");
    DrawFrame();
    EXPECT_NE(At(0, 0), 0xFFFFFFu);
}

TEST_F(VoxelVolumeDrawingTest, TheModifiableRendererMakesTheColorsUploadAgain)
{
    auto image = AddImage(Filled<unsigned char>({4, 4, 4}, 9));
    // The renderer is made by the first frame that draws the shape, so the accessor gives null
    // until then.
    EXPECT_FALSE(m_drawer->GetVoxelRenderer(image));
    DrawFrame();
    const std::uint64_t count = m_drawer->GetStatus()->GetVolumeColorTableCount();
    std::shared_ptr<KyvVoxelRenderer> renderer = m_drawer->GetModifiableVoxelRenderer(image);
    ASSERT_TRUE(renderer);
    // Handing out the modifiable renderer raises the count of the colour table. The drawer then
    // takes the uploaded colours as outdated and sends its own table in the next frame.
    EXPECT_EQ(m_drawer->GetStatus()->GetVolumeColorTableCount(), count + 1);
    // This frame uses up the raised count. Without it the drawer's table would still be due, and
    // the green set below would be overwritten before it could be seen.
    DrawFrame();
    EXPECT_EQ(At(0, 0), 0xFFFFFFu);

    // Colours set on the renderer itself stay until the drawer is told.
    std::array<ON_Color, 256> green;
    green.fill(ON_Color(0, 255, 0, 255));
    // SetVolumeColors works on GL objects, so the context must be current; DrawFrame sees to that
    // itself, a direct call does not.
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    renderer->SetVolumeColors(green);
    m_context->EndDraw(m_target->Dc(), false);
    DrawFrame();
    EXPECT_EQ(At(0, 0), 0x00FF00u);
    // The returned pointer is not needed. The call raises the count again, so white from the
    // drawer's table replaces the green.
    m_drawer->GetModifiableVoxelRenderer(image);
    DrawFrame();
    EXPECT_EQ(At(0, 0), 0xFFFFFFu);

    // Slice drawing types do not show the renderer.
    m_drawer->SetDrawSliceType(Slice::Type(0));
    EXPECT_FALSE(m_drawer->GetVoxelRenderer(image));
}

TEST_F(VoxelVolumeDrawingTest, OctreeLinesOverTheVolume)
{
    const unsigned depth = 2;
    // Depth 2 means 4 cells a side, 4 * 4 * 4 = 64 values. They run from 0 to 4, so neighbours
    // differ.
    std::vector<float> field(64);
    for (std::size_t i = 0; i < field.size(); ++i) field[i] = float(i % 5);
    // The order matters: the second pass adds another octree to the same model, and the pass
    // without lines has to see a frame with nothing in it.
    for (bool show : {false, true}) {
        SCOPED_TRACE(show);
        auto body = AddBody();
        auto octree = m_model->Create<KymOctree>();
        octree->SetOctreeVoxel(KyOctreeTest::Param(1.0f), KyOctreeTest::OctantsOfField(field, depth));
        body->AddShape(octree);
        // Values are not shown (colour index 0): only the lines remain.
        auto quantizer = std::make_shared<VoxelPrimitiveQuantizerLinear>();
        // The values 0 to 4 lie below the range, so they fall on index 0, which the fixture's
        // table makes transparent.
        quantizer->SetRange(ON_Interval(10.0, 20.0), false);
        m_drawer->SetVoxelQuantizer(quantizer);
        m_drawer->SetShowOctreeLines(show);
        DrawFrame();
        // Counts the pixels that have the colour of the corner. Without lines that is the whole
        // frame; with lines more than 10 pixels must differ.
        const int background = m_target->Count(m_target->Rgb(0, 0));
        if (show)
            EXPECT_LT(background, kFrame * kFrame - 10);
        else
            EXPECT_EQ(background, kFrame * kFrame);
    }
}
