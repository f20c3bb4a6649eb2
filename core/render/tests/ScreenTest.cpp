// Screen mode and the drawing in window pixels (y downwards), read back from the DIB (rows bottom-up).
#include <GL/glew.h>

#include "RenderTestSupport.h"
#include "kyrender/KyuLimitPlane.h"
#include "kyrender/KyvFontManager.h"

#include <boost/multi_array.hpp>

namespace {

using namespace KyRenderTest;
using Ky::vector4;

// Draws through m_context into a 32 x 32 frame and compares the resulting pixels and GL state with
// expected values. The fixture opens the frame before a test body runs. The body draws, asks GL
// for state while the frame is still open, and calls Show() before it reads pixels through At(),
// Lit() or the target. A test that needs a second picture calls BeginFrame() again after Show().
// These vectors are the drawing colours, and the packed kRed, kGreen and kWhite are what the same
// colours read back as.
const vector4 kRedV(1, 0, 0, 1), kGreenV(0, 1, 0, 1), kBlueV(0, 0, 1, 1), kWhiteV(1, 1, 1, 1);

// Adds pixel readers in window coordinates and a way to raise the skip flag. DIB rows count from
// the bottom, so At() flips y: window row 0 is DIB row 31.
class ScreenTest : public FrameDrawTest {
protected:
    // The DIB's colour at window pixel (x, y).
    std::uint32_t At(int x, int y) const { return m_target->Rgb(x, kSize - 1 - y); }
    // Counts whatever is not black, so it also catches pixels of an unexpected colour that a count
    // of one colour would miss.
    int Lit() const { return kSize * kSize - m_target->Count(kBlack); }
    // Pixels of the colour in window rows y0 to y1 - 1.
    int CountInRows(std::uint32_t rgb, int y0, int y1) const
    {
        // y1 is exclusive: CountInRows(c, 15, 17) looks at rows 15 and 16.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < kSize; ++x) n += At(x, y) == rgb;
        return n;
    }
    // Turns the skip flag on through a half-transparent material.
    void SkipDrawing()
    {
        // The flag results from the material's alpha of 0.5 together with this test mode, so the
        // mode is set before SetupMaterial. Lighting goes off afterwards so that colours given
        // with glColor3f reach the pixels unshaded. The ASSERT only leaves this helper; the
        // calling test runs on with the failure recorded.
        m_context->EnableTransparencyTest(true);
        m_context->SetTransparencyTestMode(false);
        const vector4 half(1, 1, 1, 0.5f), none(0, 0, 0, 0.5f);
        m_context->SetupMaterial(0.2f, 10.0f, half, none, half, GL_FRONT_AND_BACK);
        m_context->DisableLighting();
        ASSERT_TRUE(m_context->IsSkipDrawing());
    }
};

TEST_F(ScreenTest, FillScreenRectLeavesMatricesViewportAndDepthTestAndTurnsLightingOff)
{
    // Matrices other than the identity, and a viewport smaller than the target, make a fill that
    // resets them instead of restoring them show up in the comparisons below.
    const ON_Xform scale = ON_Xform::DiagonalTransformation(0.5, 0.5, 0.5);
    m_context->SetupMatrix(scale, scale, CRect(2, 3, 30, 29), nullptr);
    m_context->EnableLighting();
    // Both starting states are tried, because a fill that simply left the depth test on, or off,
    // would pass with one of them.
    for (bool depthTest : {true, false}) {
        SCOPED_TRACE(depthTest);
        depthTest ? m_context->EnableDepthTest() : m_context->DisableDepthTest();
        double modelView[16], projection[16], mv[16], pr[16];
        GLint viewport[4], vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        m_context->FillScreenRect(CRect(6, 6, 12, 10), kRedV);
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        glGetIntegerv(GL_VIEWPORT, vp);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(mv[i], modelView[i]) << i;
            EXPECT_EQ(pr[i], projection[i]) << i;
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ(vp[i], viewport[i]);
        // GL's state and the context's own record are checked separately, since one can change
        // without the other.
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) != 0, depthTest);
        EXPECT_EQ(m_context->IsEnabledDepthTest(), depthTest);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(m_context->IsEnabledLighting());
    }
    Show();
    // The screen area is the viewport (2, 3)-(30, 29) with y downwards: y 6 to 10 are GL rows 26 down to 22,
    // which in this 32-pixel target are window rows 6 to 9.
    EXPECT_EQ(At(6, 6), kRed);
    EXPECT_EQ(At(11, 9), kRed);
    // Right and bottom are exclusive: column 11 and row 9 are the last ones filled, which gives 6
    // columns by 4 rows, 24 pixels. The second pass fills the same rectangle, so the count stays
    // the same.
    EXPECT_EQ(At(12, 9), kBlack);
    EXPECT_EQ(At(6, 10), kBlack);
    EXPECT_EQ(m_target->Count(kRed), 6 * 4);
}

TEST_F(ScreenTest, LinesTakeTheirColorsUntilTheColorsRunOut)
{
    // Three lines but one colour: the lines after the first stay green. White is the colour the
    // frame starts with, so a white pixel would mean a line had fallen back to it.
    m_context->DrawScreenLines(
        {{CPoint(2, 4), CPoint(30, 4)}, {CPoint(2, 12), CPoint(30, 12)}, {CPoint(2, 20), CPoint(30, 20)}}, {kGreenV},
        nullptr);
    Show();
    // Each line is 28 pixels long. Two rows are searched because a line on a pixel boundary may
    // land on either side, and one end pixel may be missing.
    for (int y : {4, 12, 20}) EXPECT_GE(CountInRows(kGreen, y - 1, y + 1), 27) << y;
    EXPECT_EQ(m_target->Count(kWhite), 0);
    EXPECT_EQ(Lit(), m_target->Count(kGreen));
}

TEST_F(ScreenTest, PointsNeedOneColorEach)
{
    const std::vector<CPoint> points{CPoint(3, 3), CPoint(10, 20), CPoint(25, 7)};
    // Two colours for three points draw nothing at all, not even the two points that have a
    // colour.
    m_context->DrawScreenPoints(points, {kRedV, kGreenV});
    Show();
    EXPECT_EQ(Lit(), 0);
    ASSERT_TRUE(BeginFrame());
    m_context->DrawScreenPoints(points, {kRedV, kGreenV, kWhiteV});
    Show();
    EXPECT_EQ(m_target->Count(kRed), 1);
    EXPECT_EQ(m_target->Count(kGreen), 1);
    EXPECT_EQ(m_target->Count(kWhite), 1);
}

TEST_F(ScreenTest, CrossesHaveHalfTheirSize)
{
    struct Case {
        int size;
        int reach;  // farthest pixel from the centre, per axis
    };
    // Size 7 reaches 7 / 2 = 3 pixels from the centre. Zero and a negative size must stay near the
    // centre too, and the outside check allows one pixel more than reach for rasterization.
    for (const Case c : {Case{7, 3}, Case{0, 0}, Case{-5, 1}}) {
        SCOPED_TRACE(c.size);
        // The fixture's frame serves the first case; Show() has ended it by the next one.
        if (!m_context->IsDrawing()) {
            ASSERT_TRUE(BeginFrame());
        }
        m_context->DrawScreenCrossPoint(CPoint(16, 16), c.size, {kWhiteV});
        Show();
        int lit = 0, outside = 0;
        int quadrants[2][2] = {};
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                if (At(x, y) != kWhite) continue;
                ++lit;
                // Sorts lit pixels by the side of the centre they lie on. Column 16 and row 16
                // count with the right and lower side, so the centre pixel falls into [0][0].
                ++quadrants[x < 16][y < 16];
                if (std::abs(x - 16) > c.reach + 1 || std::abs(y - 16) > c.reach + 1) ++outside;
            }
        EXPECT_EQ(outside, 0);
        if (c.size == 7) {
            EXPECT_GE(lit, 10) << "two diagonals of six pixels";
            for (auto& row : quadrants)
                for (int n : row) EXPECT_GE(n, 2) << "each arm reaches out";
        }
        if (c.size == 0) {
            EXPECT_LE(lit, 2);
        }
    }
}

TEST_F(ScreenTest, BackgroundColorsGoToTheirCorners)
{
    // Turned on first so that the checks below can see the background turn it off.
    m_context->EnableDepthTest();
    m_context->DrawBackGroundColor({kRedV, kGreenV, kBlueV, kWhiteV});
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(m_context->IsEnabledDepthTest());
    EXPECT_FALSE(m_context->IsEnabledLighting());
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // The matrix mode is left at projection, so matrix calls that follow must choose their own
    // mode.
    EXPECT_EQ(mode, GL_PROJECTION);
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(depthMask);
    Show();
    auto near = [](std::uint32_t got, std::uint32_t want) {
        // Compares channel by channel. A corner pixel's centre lies half a pixel in from both
        // edges, so a little of the neighbouring corners' colours is blended in.
        for (int shift : {0, 8, 16})
            if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 24) return false;
        return true;
    };
    // The colours are given in the order top left, top right, bottom left, bottom right.
    EXPECT_PRED2(near, At(0, 0), kRed);
    EXPECT_PRED2(near, At(kSize - 1, 0), kGreen);
    EXPECT_PRED2(near, At(0, kSize - 1), 0x0000FFu);
    EXPECT_PRED2(near, At(kSize - 1, kSize - 1), kWhite);
}

TEST_F(ScreenTest, SkipFlagBlanksAllButPlanesAndTheBackground)
{
    SkipDrawing();
    // White, so that a line or point drawn despite the flag would show against the black ground.
    glColor3f(1, 1, 1);
    m_context->DrawLine(ON_3dPoint(-1, 0, 0), ON_3dPoint(1, 0, 0));
    m_context->DrawPoint(ON_3dPoint(0.5, 0.5, 0));
    m_context->DrawScreenLines({{CPoint(0, 2), CPoint(32, 2)}}, {kWhiteV}, nullptr);
    m_context->DrawScreenPoints({CPoint(4, 4)}, {kWhiteV});
    m_context->DrawScreenCrossPoint(CPoint(8, 8), 5, {kWhiteV});
    m_context->DrawScreenRect(CRect(2, 2, 30, 30));
    m_context->FillScreenRect(CRect(2, 2, 30, 30), kWhiteV);
    const float white[4] = {1, 1, 1, 1};
    m_context->DrawScreenText(L"AB", 2, 2, white, false, nullptr);
    m_context->DrawScreenTextInRect(L"AB", CRect(0, 0, 32, 32), white, 0, false, nullptr);
    m_context->DrawScreenTexture(CRect(0, 0, 32, 32), kWhiteV, 0, nullptr, nullptr);
    Ky::KyuLimitPlane square(ON_xy_plane);
    square.SetWidth(2);
    square.SetHeight(2);
    m_context->DrawTile(square, CSize(1, 1), boost::none, boost::none, boost::none);
    Show();
    EXPECT_EQ(Lit(), 0);

    ASSERT_TRUE(BeginFrame());
    SkipDrawing();
    m_context->DrawBackGroundColor({kRedV, kRedV, kRedV, kRedV});
    // Width 1 in a view 2 units wide covers half of 32 pixels, hence the 16 x 16 green square. The
    // border at 1.5 is 24 pixels a side and lies clear of that square, so neither count disturbs
    // the other.
    Ky::KyuLimitPlane plane(ON_xy_plane);
    plane.SetWidth(1.0);
    plane.SetHeight(1.0);
    glColor3f(0, 1, 0);
    m_context->DrawPlane(plane);
    plane.SetWidth(1.5);
    plane.SetHeight(1.5);
    glColor3f(1, 1, 1);
    m_context->DrawPlaneBorder(plane);
    Show();
    EXPECT_EQ(At(16, 16), kGreen);
    EXPECT_EQ(At(2, 2), kRed);
    EXPECT_EQ(m_target->Count(kGreen), 16 * 16);
    EXPECT_GE(m_target->Count(kWhite), 4 * 20) << "the border of the larger plane";
}

TEST_F(ScreenTest, LinesPointsAndPlanesInTheScene)
{
    // y = 0.03 maps to (1 + 0.03) * 16 = 16.48, inside GL row 16, which is window row 15. The
    // point at 0.53 maps to 24.48 and so to DIB pixel (24, 24). The small offsets keep both off
    // pixel boundaries.
    m_context->DrawLine(ON_3dPoint(-1, 0.03, 0), ON_3dPoint(1, 0.03, 0));
    glColor3f(1, 0, 0);
    m_context->DrawPoint(ON_3dPoint(0.53, 0.53, 0));
    Show();
    EXPECT_EQ(CountInRows(kWhite, 15, 17), kSize);
    EXPECT_EQ(m_target->Count(kRed), 1);
    EXPECT_EQ(m_target->Rgb(24, 24), kRed);
}

TEST_F(ScreenTest, TextInAPickPassIsAFilledBoxOfItsSize)
{
    const float red[4] = {1, 0, 0, 1};
    CRect drawn;
    // The ordinary pass gives the reference rectangle and shows that glyphs leave part of it
    // unlit.
    m_context->DrawScreenText(L"AB", 2, 4, red, false, &drawn);
    Show();
    const int glyphPixels = m_target->Count(kRed);
    ASSERT_GT(glyphPixels, 0);
    ASSERT_EQ(drawn.Height(), 16);
    ASSERT_GT(drawn.Width(), 4);
    EXPECT_LT(glyphPixels, drawn.Width() * drawn.Height());

    ASSERT_TRUE(BeginFrame());
    const CRect pick(0, 0, kSize, kSize);
    ON_Xform identity(1.0);
    // Passing a pick rectangle makes this a pick pass. It spans the whole target, so positions
    // stay comparable with the first pass.
    m_context->SetupMatrix(identity, identity, CRect(0, 0, kSize, kSize), &pick);
    CRect box;
    m_context->DrawScreenText(L"AB", 2, 4, red, false, &box);
    Show();
    EXPECT_EQ(box, drawn);
    EXPECT_EQ(m_target->Count(kRed), drawn.Width() * drawn.Height());
    EXPECT_EQ(At(drawn.left, drawn.top), kRed);
    EXPECT_EQ(At(drawn.right - 1, drawn.bottom - 1), kRed);
    EXPECT_EQ(At(drawn.right, drawn.bottom), kBlack);
}

TEST_F(ScreenTest, TextureGoesOverTheRectangleWithItsRange)
{
    // An 8 x 2 texture: red left half, green right half (pairs of equal texels keep linear filtering exact).
    // First index fastest, as the system's images are held: element [s][t] is texel (s, t).
    boost::multi_array<ON_Color, 2> colours(boost::extents[8][2], boost::fortran_storage_order());
    for (int s = 0; s < 8; ++s)
        for (int t = 0; t < 2; ++t) colours[s][t] = s < 4 ? ON_Color(255, 0, 0, 255) : ON_Color(0, 255, 0, 255);
    // The halves meet at s = 0.5. The first rectangle takes s from 0.5 to 1, so At(8, 8) samples
    // about 0.78, well inside green. The second takes the full range: x = 18 samples about 0.21
    // (red) and x = 26 about 0.88 (green).
    const unsigned int texture = m_context->CreateTexture(colours, false);
    // The right half of the texture only.
    const std::pair<ON_2dPoint, ON_2dPoint> range(ON_2dPoint(0.5, 0), ON_2dPoint(1, 1));
    m_context->DrawScreenTexture(CRect(4, 4, 12, 12), kWhiteV, texture, &range, nullptr);
    m_context->DrawScreenTexture(CRect(16, 4, 28, 12), kWhiteV, texture, nullptr, nullptr);
    // Texturing must be off in both the cached status and GL after the draw.
    EXPECT_FALSE(m_context->GetCachedGLStatus().texture2D);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // The parameters went to the texture drawn, not to whatever was bound before.
    m_context->BindTexture2D(texture);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    m_context->BindTexture2D(0);
    EXPECT_EQ(wrap, GL_CLAMP);
    Show();
    EXPECT_EQ(At(8, 8), kGreen);
    EXPECT_EQ(At(18, 8), kRed);
    EXPECT_EQ(At(26, 8), kGreen);
    // The gap between the two rectangles stays untouched.
    EXPECT_EQ(At(14, 8), kBlack);
}

}  // namespace
