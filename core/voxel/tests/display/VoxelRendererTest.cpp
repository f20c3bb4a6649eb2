// The GLSL volume renderer by its pixels, on a real off-screen context: keys, segment codes, clipping, layers, the
// frame, the upload paths, the ways out of Exec and the lifetime of the GL objects.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../render/tests/RenderTestSupport.h"
#include "VolumeShaderSources.h"
#include "kyrender/KyvGLException.h"
#include "kyrender/KyvGLSL.h"
#include "kyvoxel/KyvVoxelRenderer.h"

using namespace Ky;

namespace {

using Size3 = std::array<std::size_t, 3>;
using Table256 = std::array<ON_Color, 256>;

// Near compares r, g and b and leaves a out, so the alpha written in an expected value is never
// checked.
struct Rgba {
    int r, g, b, a;
};

// A 64 x 64 target drawn through an odd 63-pixel viewport, so that the middle pixel's centre lies exactly on the
// middle of the view; the unit cube fills the view: x, y from 2t - 1, z from t - 0.5.
class VoxelRendererTest : public KyRenderTest::RenderTest {
protected:
    // With 63 pixels the middle one is number 31, whose centre is at 31.5 / 63 = 0.5. An even
    // width would put 0.5 on the border between two pixels, and the tests of exact midpoints would
    // have no pixel to read.
    static constexpr int kView = 63;

    void SetUp() override
    {
        RenderTest::SetUp();
        m_target = std::make_unique<KyRenderTest::DibTarget>(64, 64);
        m_context = std::make_unique<KyvRenderingContext>(false, 0, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs after an ASSERT has ended a test early, so a shader text set by a
        // test is replaced before the next one starts.
        detail::SetVolumeFragmentShaderOverride("");
        RenderTest::TearDown();
    }

    // Makes the context current and prepares a cleared frame; pair it with End(). It returns void
    // because ASSERT_TRUE needs that, and a failed ASSERT leaves this function but not the test
    // that called it. Scale 2 maps t = 0..1 to -1..1, the whole view; scale 1 maps it to
    // -0.5..0.5, pixels 15.75 to 47.25.
    void Begin(double scale = 2.0)
    {
        ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
        ON_Xform modelView(1.0);
        modelView.m_xform[0][0] = scale;
        modelView.m_xform[0][3] = -scale / 2;
        modelView.m_xform[1][1] = scale;
        modelView.m_xform[1][3] = -scale / 2;
        modelView.m_xform[2][3] = -0.5;
        m_context->SetupMatrix(modelView, OrthoMatrix(), CRect(0, 0, kView, kView), nullptr);
        // The clear is transparent black, so a colour blended once reads back as colour times
        // alpha: white with alpha 128 gives 128.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Several tests call Exec again in the same frame without a depth clear. Under GL's
        // default depth function a second draw at the same depth would be rejected and the old
        // pixels would be read.
        glDisable(GL_DEPTH_TEST);
        // Ambient 1: the light factor is exactly 1, so colours come out as the tables give them.
        const float ambient[4] = {1, 1, 1, 1};
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    }
    static ON_Xform OrthoMatrix()
    {
        ON_Xform p(1.0);
        // Eye z runs from -0.5 to 0.5 here, which becomes 0.05 to -0.05, well inside the clip
        // range, with the larger eye z nearer to the viewer.
        p.m_xform[2][2] = -0.1;
        return p;
    }
    void End() { m_context->EndDraw(m_target->Dc(), false); }

    // Reads from the current context, so it belongs between Begin() and End(). GL counts y from
    // the bottom, which matches v growing upwards in At.
    static Rgba Read(int x, int y)
    {
        unsigned char p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }
    // The pixel whose centre lies at texture coordinates (u, v).
    static Rgba At(double u, double v) { return Read(int(u * kView), int(v * kView)); }

    // The colour tells which entry was looked up: red is the index and green its complement, so
    // index 10 reads back as (10, 245, 0). A lookup that is one entry off shows in both channels.
    static Table256 Ramp(int alpha = 255)
    {
        Table256 t;
        for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = ON_Color(i, 255 - i, 0, alpha);
        return t;
    }
    static Table256 Uniform(const ON_Color& c)
    {
        Table256 t;
        t.fill(c);
        return t;
    }
};

::testing::AssertionResult Near(const Rgba& p, const Rgba& e, int tolerance = 2)
{
    // The tolerance applies to each channel on its own. Tests that must tell neighbouring table
    // entries apart pass 0, because the default of 2 would accept an index that is off by one.
    if (std::abs(p.r - e.r) <= tolerance && std::abs(p.g - e.g) <= tolerance && std::abs(p.b - e.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << p.r << ", " << p.g << ", " << p.b << ") expected (" << e.r
                                         << ", " << e.g << ", " << e.b << ")";
}

}  // namespace

TEST_F(VoxelRendererTest, EveryFeatureKeyCompilesAndLinks)
{
    Begin();
    for (int key = 0; key < 64; ++key) {
        // Bits 2 and 4 exclude each other, and so do 16 and 32. Three of four combinations remain
        // in both pairs, and bits 1 and 8 are free, so 3 * 3 * 4 = 36 of the 64 keys are built.
        // Key 18 (16 + 2) is built, key 6 and key 48 are not.
        if ((key & 6) == 6 || (key & 48) == 48) continue;
        SCOPED_TRACE(key);
        KyvGLSLProgramObject program = m_context->GetGlslMan()->CreateProgramObject();
        program.Attach(
            m_context->GetGlslMan()->CreateShaderObject(detail::GetVolumeVertexShaderText(), GL_VERTEX_SHADER));
        program.Attach(m_context->GetGlslMan()->CreateShaderObject(detail::GetVolumeFragmentShaderText(key).c_str(),
                                                                   GL_FRAGMENT_SHADER));
        // Link() returns 0 on success, not a true value.
        EXPECT_EQ(program.Link(), 0);
        // GL gives -1 for a uniform that is not active, and a linker may drop one that is declared
        // but not read. A location of 0 or more therefore shows that the variant really uses the
        // feature.
        const bool linear = key & 1;
        // Each variant declares exactly the names of its features.
        EXPECT_EQ(program.GetUniformLocation("max_volume_data") >= 0, linear);
        EXPECT_EQ(program.GetUniformLocation("segment_color_texture") >= 0, (key & 8) != 0);
        EXPECT_EQ(program.GetUniformLocation("sphere_clip_radius") >= 0, (key & 16) != 0);
        EXPECT_EQ(program.GetUniformLocation("cylinder_clip_radius2") >= 0, (key & 32) != 0);
        EXPECT_EQ(program.GetUniformLocation("normal_data_texture") >= 0, (key & 2) != 0);
    }
    End();
}

TEST_F(VoxelRendererTest, ExactAndLinearKeysLookUpTheColorTable)
{
    Begin();
    KyvVoxelRenderer renderer(1, false, 0.0f);
    // Two texels share the width: the first covers u from 0 to 0.5 with its centre at 0.25, the
    // second the rest with its centre at 0.75. The pixel positions below follow from this.
    const unsigned char values[2] = {10, 11};
    renderer.SetVolumeColors(Ramp());
    renderer.SetVolumes(values, {2, 1, 1}, false);
    renderer.Exec(m_context.get());
    EXPECT_TRUE(Near(At(0.25, 0.5), {10, 245, 0, 255}));
    EXPECT_TRUE(Near(At(0.75, 0.5), {11, 244, 0, 255}, 0));
    // Pixel 30 has its centre at 30.5 / 63 = 0.484, the last one before the border at 0.5. It must
    // still show 10 unmixed, which proves that the exact key does not filter.
    EXPECT_TRUE(Near(Read(30, 31), {10, 245, 0, 255}, 0));

    // Linear: the index nearest to the filtered value.
    const unsigned char spread[2] = {0, 200};
    renderer.SetVolumes(spread, {2, 1, 1}, true);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.Exec(m_context.get());
    // The centre of pixel 31 is midway between the two texel centres, so the filtered value is (0
    // + 200) / 2 = 100. Filtering colours instead of values would give the same here; the next
    // pair, with its rounding, is what tells them apart.
    EXPECT_TRUE(Near(Read(31, 31), {100, 155, 0, 255}, 0));
    const unsigned char neighbours[2] = {10, 11};
    renderer.SetVolumes(neighbours, {2, 1, 1}, true);
    renderer.Exec(m_context.get());
    // Pixel 39 is at u = 39.5 / 63 = 0.627, so the second texel has weight 2 * 0.627 - 0.5 = 0.754
    // and the value is 10.754, nearest to 11. Pixel 23 mirrors it with 10.246, nearest to 10.
    // Tolerance 0 rules out a colour blended from both entries.
    EXPECT_TRUE(Near(Read(39, 31), {11, 244, 0, 255}, 0));  // 10.75
    EXPECT_TRUE(Near(Read(23, 31), {10, 245, 0, 255}, 0));  // 10.25
    EXPECT_TRUE(Near(At(0.1, 0.5), {10, 245, 0, 255}, 0));

    // 16-bit values index a 65536-entry table.
    std::array<ON_Color, 65536> wide;
    // The high byte of the index goes to red and the low byte to green, so the pixel spells out
    // the 16-bit index: 0x1234 reads back as (0x12, 0x34).
    for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = ON_Color(int(i >> 8), int(i & 0xFF), 0, 255);
    const unsigned short shorts[2] = {0x1234, 0xABCD};
    // The table grows to 65536 entries while the volume is still 8-bit. Nothing is drawn until the
    // 16-bit values are set as well, so table and volume agree at the next Exec.
    renderer.SetVolumeColors(wide);
    renderer.SetVolumes(shorts, {2, 1, 1}, false);
    renderer.Exec(m_context.get());
    EXPECT_TRUE(Near(At(0.25, 0.5), {0x12, 0x34, 0, 255}, 0));
    EXPECT_TRUE(Near(At(0.75, 0.5), {0xAB, 0xCD, 0, 255}, 0));
    // Exactly halfway between the texel centres goes to the upper index.
    const unsigned short halfway[2] = {0x0A10, 0x0A11};
    renderer.SetVolumes(halfway, {2, 1, 1}, true);
    renderer.Exec(m_context.get());
    // The filtered value is 0x0A10 and a half. Rounding down would give green 0x10, one step away,
    // hence tolerance 0.
    EXPECT_TRUE(Near(Read(31, 31), {0x0A, 0x11, 0, 255}, 0));
    End();
}

TEST_F(VoxelRendererTest, SegmentCodesOverAVolumeOfHalfAlpha)
{
    Begin();
    KyvVoxelRenderer renderer(1, false, 0.0f);
    const unsigned char volume = 0;
    renderer.SetVolumes(&volume, {1, 1, 1}, false);
    // The volume has an alpha of its own, so the codes that keep it (grey or green 128) can be
    // told from those that replace it with their own.
    renderer.SetVolumeColors(Uniform(ON_Color(255, 255, 255, 128)));
    // Segment id i carries display code i, over green.
    std::vector<unsigned char> ids(256);
    Table256 segments;
    for (int i = 0; i < 256; ++i) {
        ids[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
        // The alpha of a segment's colour is not an opacity here but its display code; r, g and b
        // hold the segment's own colour.
        segments[static_cast<std::size_t>(i)] = ON_Color(0, 255, 0, i);
    }
    // The ids form a 16 x 16 grid with x running fastest, so code 37 lies in column 5, row 2, and
    // is looked up there by the loop below.
    renderer.SetSegments(ids.data(), {16, 16, 1});
    renderer.SetSegmentColors(segments);
    renderer.Exec(m_context.get());
    const int half = 128;
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        Rgba expected{255, 255, 255, 255};  // unknown codes: white
        // Code 141 shows the volume's colour with the volume's alpha: 255 * 128 / 255 = 128 in
        // each channel.
        if (code == 141) expected = {half, half, half, 0};
        // Code 251 shows the segment's colour, still with the alpha of the volume.
        if (code == 251) expected = {0, half, 0, 0};
        // These two codes are the zero ends of the two opacity ranges, 41 to 140 and 151 to 250,
        // so nothing is drawn.
        if (code == 40 || code == 150) expected = {0, 0, 0, 0};
        // The volume's colour with an opacity given by the code, in hundredths above 40. Code 90
        // gives 0.5 * 255 + 0.5 = 128; code 140 gives 255, so the volume's own alpha of 128 has no
        // part in it.
        if (code >= 41 && code <= 140) {
            // NOLINTNEXTLINE(bugprone-incorrect-roundings): positive, rounded as the shader does
            const int v = int((code - 40) * 0.01 * 255 + 0.5);
            expected = {v, v, v, 0};
        }
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): positive, rounded as the shader does
        if (code >= 151 && code <= 250) expected = {0, int((code - 150) * 0.01 * 255 + 0.5), 0, 0};
        // A grid cell is 63 / 16, nearly 4 pixels wide. The pixel that holds its middle has its
        // own centre inside the same cell, so no neighbouring code is read.
        EXPECT_TRUE(Near(At(((code % 16) + 0.5) / 16, ((code / 16) + 0.5) / 16), expected));
    }
    End();
}

TEST_F(VoxelRendererTest, BoxSphereAndCylinderClipping)
{
    {
        // This renderer is made, used and destroyed without a Begin(), so storing box limits and
        // reading them back must work without a current context.
        KyvVoxelRenderer stored(1, false, 0.0f);
        // The values come back as given, even for y, where the upper limit -1 is below the lower
        // limit 2.5. Negative limits are not clamped to 0 on the way.
        const double lo[3] = {-1, 2.5, 0}, hi[3] = {7, -1, 3};
        stored.SetBoxClippingData(lo, hi);
        double a[3], b[3];
        stored.GetBoxClippingData(a, b);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(a[i], lo[i]);
            EXPECT_EQ(b[i], hi[i]);
        }
    }
    // The cube holds a single value drawn in opaque white, so a black pixel can only come from
    // clipping.
    const std::vector<unsigned char> cube(8 * 8 * 8, 0);
    const Rgba white{255, 255, 255, 255};
    const Rgba black{0, 0, 0, 0};
    struct Case {
        const char* name;
        std::function<void(KyvVoxelRenderer&)> set;
        std::vector<std::pair<std::array<double, 2>, Rgba>> pixels;
    };
    const std::vector<Case> cases = {
        {"no clipping", [](KyvVoxelRenderer&) {}, {{{0.1, 0.1}, white}, {{0.9, 0.9}, white}}},
        {"box: x up to 4 of 8",
         [](KyvVoxelRenderer& r) {
             // Limits count voxels, and -1 leaves that side open. With an upper x of 4 out of 8
             // the border is at u = 0.5, so 0.3 stays and 0.7 goes.
             const double lo[3] = {-1, -1, -1}, hi[3] = {4, -1, -1};
             r.SetBoxClippingData(lo, hi);
         },
         {{{0.3, 0.5}, white}, {{0.7, 0.5}, black}}},
        {"box: y from 2 of 8",
         [](KyvVoxelRenderer& r) {
             // The lower y limit of 2 out of 8 puts the border at v = 0.25, between the probes at
             // 0.2 and 0.3.
             const double lo[3] = {-1, 2, -1}, hi[3] = {-1, -1, -1};
             r.SetBoxClippingData(lo, hi);
         },
         {{{0.5, 0.2}, black}, {{0.5, 0.3}, white}}},
        {"sphere hides the outside",
         [](KyvVoxelRenderer& r) {
             r.SetSphereClippingData({ON_3dVector(1, 1, 1), ON_3dPoint(0.5, 0.5, 0), 0.25, 0.0});
             // The smaller cylinder is set too, to check that the sphere wins. The probe at v =
             // 0.65 lies 0.15 from the middle: inside the sphere's 0.25 but outside the cylinder's
             // 0.1, and it must be white.
             r.SetCylinerClippingRadius(0.1);
         },
         {{{0.5, 0.5}, white}, {{0.5, 0.65}, white}, {{0.5, 0.8}, black}, {{0.1, 0.1}, black}}},
        {"sphere with outside alpha 1",
         [](KyvVoxelRenderer& r) {
             // The last value is the opacity left to what lies outside the sphere. With 1 the far
             // corner is as white as the middle, with 0 above it vanishes.
             r.SetSphereClippingData({ON_3dVector(1, 1, 1), ON_3dPoint(0.5, 0.5, 0), 0.25, 1.0});
         },
         {{{0.5, 0.5}, white}, {{0.1, 0.1}, white}}},
        {"cylinder",
         [](KyvVoxelRenderer& r) { r.SetCylinerClippingRadius(0.25); },
         {{{0.5, 0.5}, white}, {{0.5, 0.7}, white}, {{0.5, 0.8}, black}, {{0.9, 0.5}, black}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Begin();
        // A new renderer for each case, so no clipping is carried over from the case before.
        KyvVoxelRenderer renderer(1, false, 0.0f);
        renderer.SetVolumes(cube.data(), {8, 8, 8}, false);
        renderer.SetVolumeColors(Uniform(ON_Color(255, 255, 255, 255)));
        c.set(renderer);
        renderer.Exec(m_context.get());
        for (const auto& [uv, expected] : c.pixels)
            EXPECT_TRUE(Near(At(uv[0], uv[1]), expected)) << uv[0] << "," << uv[1];
        End();
    }
}

TEST_F(VoxelRendererTest, LayersAndFrame)
{
    const unsigned char value = 0;
    // Alpha 0.5 per layer: n layers over black give 1 - 0.5^n.
    const struct {
        std::size_t layers;
        // With n = 2 this is 0.75 * 255 = 191, with n = 4 it is 0.9375 * 255 = 239. No layers
        // leave the black of the clear.
        int expected;
    } cases[] = {{0, 0}, {1, 128}, {2, 191}, {4, 239}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layers);
        Begin();
        KyvVoxelRenderer renderer(c.layers, false, 0.0f);
        renderer.SetVolumes(&value, {1, 1, 1}, false);
        renderer.SetVolumeColors(Uniform(ON_Color(255, 255, 255, 128)));
        renderer.Exec(m_context.get());
        // Alpha 128 is 128 / 255 = 0.502 and not exactly a half, and the buffer rounds after each
        // layer, so the tolerance is a step wider than usual.
        EXPECT_TRUE(Near(At(0.5, 0.5), {c.expected, c.expected, c.expected, 0}, 3));
        End();
    }
    // The frame: x edges red, y edges green, around the cube in the middle half of the view.
    Begin(1.0);
    // No layers: the lines of the frame are the only thing drawn, and the middle pixel checked at
    // the end must stay black.
    KyvVoxelRenderer renderer(0, true, 0.0f);
    renderer.SetVolumes(&value, {1, 1, 1}, false);
    renderer.SetVolumeColors(Uniform(ON_Color(255, 255, 255, 128)));
    renderer.Exec(m_context.get());
    int red = 0, green = 0;
    // At scale 1 the cube's edges fall on 63 / 4 = 15.75. Scanning pixels 12 to 19 finds the line
    // without fixing the row or column it is rasterised to. Going up at x = 31 crosses the bottom
    // edge, which runs along x; going right at y = 31 crosses the left edge, which runs along y.
    for (int i = 12; i < 20; ++i) {
        const Rgba bottom = Read(31, i);
        const Rgba left = Read(i, 31);
        red += bottom.r == 255 && bottom.g == 0;
        green += left.g == 255 && left.r == 0;
    }
    EXPECT_GE(red, 1);
    EXPECT_GE(green, 1);
    EXPECT_TRUE(Near(Read(31, 31), {0, 0, 0, 0}, 0));
    End();
}

TEST_F(VoxelRendererTest, AKeyChangeRelinksAndADataChangeDoesNot)
{
    Begin();
    KyvVoxelRenderer renderer(1, false, 0.0f);
    const unsigned char a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    renderer.SetVolumes(a, {2, 2, 2}, true);
    renderer.SetVolumeColors(Ramp());
    renderer.Exec(m_context.get());
    KyvGLSLManager& manager = *m_context->GetGlslMan();
    // Replacing a program releases the old objects, so this count stands in for relinking. It is
    // taken after the first Exec, which has built the first program.
    const std::size_t released = manager.GetReleasedCount();
    const unsigned char b[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    renderer.SetVolumes(b, {2, 2, 2}, true);
    const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    // Box limits, like values and colours, are not part of the key: set together between two
    // frames, they must leave the program as it is.
    renderer.SetBoxClippingData(lo, hi);
    renderer.SetVolumeColors(Ramp(200));
    renderer.Exec(m_context.get());
    EXPECT_EQ(manager.GetReleasedCount(), released);
    // The same values with the linear flag off. That changes bit 1 of the key, so the next Exec
    // needs another program and gives up the one it has.
    renderer.SetVolumes(b, {2, 2, 2}, false);  // the exact key
    renderer.Exec(m_context.get());
    EXPECT_GT(manager.GetReleasedCount(), released);
    End();
}

TEST_F(VoxelRendererTest, UploadPathsKeepOrRespecifyTheTexture)
{
    Begin();
    KyvVoxelRenderer renderer(1, false, 0.0f);
    // SetVolumes leaves its texture bound, and these helpers rely on that: they ask GL about
    // whatever is bound to the 3D target at the moment. No Exec is called in this test.
    auto bound = [] {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_3D, &name);
        return name;
    };
    auto level = [](GLenum what) {
        GLint v = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, what, &v);
        return v;
    };
    auto filter = [] {
        GLint v = 0;
        glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, &v);
        return v;
    };
    std::vector<unsigned char> data(4 * 4 * 4, 7);
    renderer.SetVolumes(data.data(), {2, 2, 2}, true);
    const GLint name = bound();
    EXPECT_NE(name, 0);
    // A linear volume needs a normalised format, which GL can filter. The exact one further down
    // is stored as integers (GL_R8UI).
    EXPECT_EQ(level(GL_TEXTURE_INTERNAL_FORMAT), GLint(GL_R8));
    renderer.SetVolumes(data.data(), {2, 2, 2}, true);
    EXPECT_EQ(bound(), name);
    EXPECT_EQ(level(GL_TEXTURE_WIDTH), 2);
    // A new size respecifies the image under the same name, so the texture object is kept and its
    // width follows.
    renderer.SetVolumes(data.data(), {4, 2, 2}, true);
    EXPECT_EQ(bound(), name);
    EXPECT_EQ(level(GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(renderer.GetVolumeDataSize(), (Size3{4, 2, 2}));
    renderer.SetVolumes(data.data(), {4, 2, 2}, false);
    EXPECT_EQ(bound(), name);
    EXPECT_EQ(level(GL_TEXTURE_INTERNAL_FORMAT), GLint(GL_R8UI));
    // GL cannot filter integer textures linearly. With GL_LINEAR the texture would count as
    // incomplete and could not be sampled.
    EXPECT_EQ(filter(), GLint(GL_NEAREST));
    EXPECT_FALSE(renderer.IsVolumeLinier());
    std::vector<unsigned short> shorts(4 * 4 * 4, 7);
    renderer.SetVolumes(shorts.data(), {4, 4, 4}, true);
    EXPECT_EQ(level(GL_TEXTURE_INTERNAL_FORMAT), GLint(GL_R16));
    EXPECT_EQ(filter(), GLint(GL_LINEAR));
    // The cast picks the 16-bit overload, which a bare nullptr could not do. Null data empties the
    // renderer whatever size is passed: the stored size becomes 0 and the texture is deleted.
    renderer.SetVolumes(static_cast<const unsigned short*>(nullptr), {4, 4, 4}, true);
    EXPECT_EQ(renderer.GetVolumeDataSize(), (Size3{0, 0, 0}));
    EXPECT_FALSE(glIsTexture(static_cast<GLuint>(name)));
    End();
}

TEST_F(VoxelRendererTest, FailuresInsideExecKeepTheAttributeStack)
{
    Begin();
    auto depth = [] {
        GLint d = 0;
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &d);
        return d;
    };
    auto program = [] {
        GLint p = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &p);
        return p;
    };
    const unsigned char value = 0;
    KyvVoxelRenderer renderer(1, false, 0.0f);
    renderer.SetVolumes(&value, {1, 1, 1}, false);
    renderer.SetVolumeColors(Uniform(ON_Color(255, 255, 255, 255)));
    // One good frame first, so that the depth and blend state noted below are those after a
    // complete Exec.
    renderer.Exec(m_context.get());
    const GLint before = depth();
    const GLboolean blending = glIsEnabled(GL_BLEND);

    // An error left pending by earlier drawing.
    glEnable(0xFFFF);
    EXPECT_ANY_THROW(renderer.Exec(m_context.get()));
    // Exec must undo its pushes when it throws as well. An entry left over from each failed frame
    // would fill GL's small attribute stack after a few frames.
    EXPECT_EQ(depth(), before);
    EXPECT_EQ(program(), 0);
    EXPECT_EQ(glIsEnabled(GL_BLEND), blending);
    // GL can hold more than one error flag, so they are read until none is left. One left behind
    // would make the next Exec throw for the wrong reason.
    while (glGetError() != GL_NO_ERROR) {
    }

    // A program that does not compile: the key is kept, so every later frame fails the same way.
    detail::SetVolumeFragmentShaderOverride("#version 140\nthis is not glsl\n");
    // A fresh renderer, because the one above already holds a linked program and would not need
    // the broken text.
    KyvVoxelRenderer broken(1, false, 0.0f);
    broken.SetVolumes(&value, {1, 1, 1}, false);
    broken.SetVolumeColors(Uniform(ON_Color(255, 255, 255, 255)));
    EXPECT_THROW(broken.Exec(m_context.get()), KyvGLSLException);
    for (int frame = 0; frame < 3; ++frame) {
        // The first failure must be a KyvGLSLException; the later frames may throw another type,
        // but they must throw and leave the stack and the current program clean.
        EXPECT_ANY_THROW(broken.Exec(m_context.get()));
        while (glGetError() != GL_NO_ERROR) {
        }
        EXPECT_EQ(depth(), before);
        EXPECT_EQ(program(), 0);
    }
    End();
}

TEST_F(VoxelRendererTest, CopiesShareTheirObjectsAndTheLastOneDeletesThem)
{
    Begin();
    auto bound = [] {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_3D, &name);
        return static_cast<GLuint>(name);
    };
    const unsigned char value = 3;
    auto first = std::make_unique<KyvVoxelRenderer>(1, false, 0.0f);
    first->SetVolumes(&value, {1, 1, 1}, false);
    const GLuint name = bound();
    // The copy makes no texture of its own: both renderers hold the same name, and it outlives the
    // first one.
    auto second = std::make_unique<KyvVoxelRenderer>(*first);
    first.reset();
    EXPECT_TRUE(glIsTexture(name));
    second.reset();
    EXPECT_FALSE(glIsTexture(name));

    // Assignment releases the target's own objects.
    KyvVoxelRenderer a(1, false, 0.0f), b(1, false, 0.0f);
    a.SetVolumes(&value, {1, 1, 1}, false);
    const GLuint aName = bound();
    b.SetVolumes(&value, {1, 1, 1}, false);
    const GLuint bName = bound();
    b = a;
    // Nothing else held b's old texture, so the assignment deletes it at once, as the context is
    // current.
    EXPECT_FALSE(glIsTexture(bName));
    EXPECT_TRUE(glIsTexture(aName));
    EXPECT_EQ(b.GetVolumeDataSize(), (Size3{1, 1, 1}));
    End();

    // Destroyed outside its context: nothing is deleted until that context runs a renderer again.
    Begin();
    auto late = std::make_unique<KyvVoxelRenderer>(1, false, 0.0f);
    late->SetVolumes(&value, {1, 1, 1}, false);
    const GLuint lateName = bound();
    End();
    // No context is current after End(), so a delete call could not reach the texture. The
    // deletion has to wait.
    late.reset();
    Begin();
    EXPECT_TRUE(glIsTexture(lateName));
    KyvVoxelRenderer next(1, false, 0.0f);
    // The upload carries out the waiting deletion; Begin() alone did not, as the check before
    // shows. The false below also means that the new texture has not taken over the old name.
    next.SetVolumes(&value, {1, 1, 1}, false);
    EXPECT_FALSE(glIsTexture(lateName));
    End();
}

TEST_F(VoxelRendererTest, GLVersionChild)
{
    // In a normal run nothing has set the versions, so the test skips itself. NeedsGL30AndGLSL140
    // starts it by name with the environment it needs.
    if (!KyRenderTest::IsChild()) GTEST_SKIP() << "runs in a child process";
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
    const char* expected = std::getenv("KY_EXPECT_VOLUME_GL");
    // The variable must be checked before the next line, since building a std::string from a null
    // pointer is undefined.
    ASSERT_TRUE(expected);
    EXPECT_EQ(KyvVoxelRenderer::IsAvailableGLVersion(), std::string(expected) == "1")
        << glGetString(GL_VERSION) << " / " << glGetString(GL_SHADING_LANGUAGE_VERSION);
    End();
}

TEST(VoxelRendererVersion, NeedsGL30AndGLSL140)
{
    // Does nothing in a child process, so children never start children of their own.
    if (KyRenderTest::IsChild()) GTEST_SKIP();
    const struct {
        const char* gl;
        const char* glsl;
        // The middle two cases each meet one requirement and miss the other, so neither version
        // alone is enough; only 3.0 together with 1.40 is accepted.
        const char* expected;
    } cases[] = {{"2.1", "120", "0"}, {"2.1", "140", "0"}, {"3.0", "130", "0"}, {"3.0", "140", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.gl) + " " + c.glsl);
        KyTest::ProcessResult result;
        // Mesa takes the overrides from the environment, so each pair gets a process of its own
        // and the GL of this one stays as it is.
        EXPECT_TRUE(KyRenderTest::RunChildTest("VoxelRendererTest.GLVersionChild",
                                               {{"MESA_GL_VERSION_OVERRIDE", c.gl},
                                                {"MESA_GLSL_VERSION_OVERRIDE", c.glsl},
                                                {"KY_EXPECT_VOLUME_GL", c.expected}},
                                               &result))
            << result.output;
    }
}
