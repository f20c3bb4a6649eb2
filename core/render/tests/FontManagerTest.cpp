// The font manager: glyph cells in texture pages, text drawn and measured in window pixels.
#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "RenderTestSupport.h"
#include "kyrender/KyvFontManager.h"

namespace {

using namespace KyRenderTest;
using Ky::KyvFontManager;

// Six characters at a pitch of 24 from x 4 end at 4 + 24 * 5 + 16 = 140, inside the 160 columns,
// and four lines of 16 pixels fill the 64 rows.
constexpr int kWidth = 160, kHeight = 64;
const float kWhiteRgba[4] = {1, 1, 1, 1};

// Exposes the context's font manager of the current screen font height.
class FontContext : public Ky::KyvRenderingContext {
public:
    // Asks for a bitmap pixel format without multisampling, so that a frame can be drawn into a
    // DIB and its pixels compared exactly.
    FontContext() : KyvRenderingContext(true, 0, nullptr) {}
    using KyvRenderingContext::GetCurrentFontMan;
};

// Each test starts inside an open frame. It calls Manager for a font manager of its own, draws,
// and calls Show before it reads pixels.
class FontTest : public RenderTest {
protected:
    void SetUp() override
    {
        KyRenderTest::RenderTest::SetUp();
        m_wide = std::make_unique<DibTarget>(kWidth, kHeight);
        m_fonts = std::make_unique<FontContext>();
        ASSERT_TRUE(Begin());
    }
    void TearDown() override
    {
        // The manager was built on the raw pointer of m_fonts, so it goes before the context does.
        m_manager.reset();
        // Tests that never call Show leave their frame open; it has to be closed before Terminate.
        if (m_fonts->IsDrawing()) m_fonts->EndDraw(m_wide->Dc(), false);
        m_fonts->Terminate(m_wide->Dc());
        m_fonts.reset();
        RenderTest::TearDown();
    }
    // Opens a full frame, which clears to black, and sets identity matrices over the whole target
    // so that text coordinates are window pixels. Blending is off, so a quad overwrites what lies
    // under it.
    bool Begin()
    {
        if (!m_fonts->BeginDraw(m_wide->Dc(), false)) return false;
        ON_Xform identity(1.0);
        m_fonts->SetupMatrix(identity, identity, CRect(0, 0, kWidth, kHeight), nullptr);
        m_fonts->DisableBlending();
        return true;
    }
    // Ends the frame so that the pixels can be read from the DIB. Afterwards no context is
    // current, and drawing again takes another Begin.
    void Show() { m_fonts->EndDraw(m_wide->Dc(), false); }
    // Replaces the manager of an earlier call, so a reference returned before is dangling
    // afterwards. Call it inside a frame, because Reset is refused without a current context.
    KyvFontManager& Manager(int height = 16)
    {
        m_manager = std::make_unique<KyvFontManager>(m_fonts.get());
        EXPECT_TRUE(m_manager->Reset(CString(L"MS UI Gothic"), height, 1));
        return *m_manager;
    }
    // Text rows count from the top but Rgb counts them from the bottom: y 0 reads row 63 and y 63
    // reads row 0.
    std::uint32_t At(int x, int y) const { return m_wide->Rgb(x, kHeight - 1 - y); }
    // Right and bottom are exclusive, so CRect(0, 0, 160, 30) covers 4800 pixels. Only exact
    // matches count: a smoothed grey edge pixel is neither kWhite nor background.
    int CountIn(const CRect& r, std::uint32_t rgb) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += At(x, y) == rgb;
        return n;
    }
    // Width of a single line as the sum of its advances. It reads m_manager, so Manager must have
    // been called, and it gives a newline no special treatment.
    int Advance(const wchar_t* text)
    {
        int sum = 0;
        for (const wchar_t* c = text; *c; ++c) sum += m_manager->GetAdvance(*c);
        return sum;
    }

    std::unique_ptr<DibTarget> m_wide;
    std::unique_ptr<FontContext> m_fonts;
    std::unique_ptr<KyvFontManager> m_manager;
};

TEST_F(FontTest, ResetLaysOutTheCellsAndRefusesHeightsNoPageHolds)
{
    KyvFontManager& fonts = Manager(16);
    // The numbers follow from a page of 1024 by 1024 pixels: 1024 / 16 = 64 cells in a row, and 64
    // * 64 = 4096 on the one page.
    EXPECT_EQ(fonts.GetCellsPerRow(), 64);
    EXPECT_EQ(fonts.GetTotalCells(), 4096);
    const struct {
        int height;
        // Heights of zero, below zero and one pixel above the page size, then page counts below
        // one.
        int pages;
    } refused[] = {{0, 1}, {-3, 1}, {1025, 1}, {16, 0}, {16, -1}};
    for (const auto& c : refused) {
        EXPECT_FALSE(fonts.Reset(CString(L"MS UI Gothic"), c.height, c.pages)) << c.height << " " << c.pages;
        // A refused Reset keeps the layout of the last successful one, so the manager stays
        // usable.
        EXPECT_EQ(fonts.GetFontHeight(), 16);
        EXPECT_EQ(fonts.GetTotalCells(), 4096);
    }
    // At the largest height one cell fills a page, so two pages hold two cells.
    EXPECT_TRUE(fonts.Reset(CString(L"MS UI Gothic"), 1024, 2));
    EXPECT_EQ(fonts.GetTotalCells(), 2);
    // The division rounds down: 1024 / 100 gives 10 cells a row, 10 * 10 on a page and 300 on
    // three pages.
    EXPECT_TRUE(fonts.Reset(CString(L"MS UI Gothic"), 100, 3));
    EXPECT_EQ(fonts.GetCellsPerRow(), 10);
    EXPECT_EQ(fonts.GetTotalCells(), 300);
}

TEST_F(FontTest, FullPageEvictsOneCellWhoseCharacterIsRasterisedAgain)
{
    KyvFontManager& fonts = Manager(16);
    std::wstring all;
    // As many different characters as the page has cells, 0x4E00 to 0x5DFF, so the page is exactly
    // full without an eviction.
    for (wchar_t c = 0x4E00; c < 0x4E00 + 4096; ++c) all += c;
    CRect bounds;
    // The call only measures, yet each character is rasterised into a cell, which the count shows.
    fonts.DrawTextW(all.c_str(), 0, 0, kWhiteRgba, true, &bounds);
    EXPECT_EQ(fonts.GetRasterisedCount(), 4096u);
    fonts.DrawTextW(all.c_str(), 0, 0, kWhiteRgba, true, &bounds);
    EXPECT_EQ(fonts.GetRasterisedCount(), 4096u) << "every character has its cell";

    // 0x5E00 is the first character outside the range. With no free cell left, it has to take over
    // one that is in use.
    const wchar_t extra[] = {wchar_t(0x4E00 + 4096), 0};
    fonts.DrawTextW(extra, 0, 0, kWhiteRgba, true, nullptr);
    EXPECT_EQ(fonts.GetRasterisedCount(), 4097u);
    EXPECT_TRUE(fonts.HasCell(extra[0]));
    // The victim is searched for, not assumed, so the test does not depend on the replacement
    // order. Exactly one character may be missing.
    std::vector<wchar_t> evicted;
    for (wchar_t c : all)
        if (!fonts.HasCell(c)) evicted.push_back(c);
    ASSERT_EQ(evicted.size(), 1u);
    const wchar_t again[] = {evicted[0], 0};
    // The evicted character is rasterised a second time into a cell taken from another one, which
    // makes 4096 + 1 + 1.
    fonts.DrawTextW(again, 0, 0, kWhiteRgba, true, nullptr);
    EXPECT_TRUE(fonts.HasCell(evicted[0]));
    EXPECT_EQ(fonts.GetRasterisedCount(), 4098u);
}

TEST_F(FontTest, SpaceAdvancesThePenWithoutAQuad)
{
    KyvFontManager& fonts = Manager(16);
    // A blue background tells untouched pixels from the black that an empty cell's quad would
    // leave.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    CRect bounds;
    // With blending off a drawn quad of the empty cell would paint its pixels black.
    fonts.DrawTextW(L"   ", 4, 4, kWhiteRgba, false, &bounds);
    // The bounds cover the pen's path even though nothing is drawn: three advances wide and one
    // line high, from 4 to 20.
    EXPECT_EQ(bounds, CRect(4, 4, 4 + 3 * fonts.GetAdvance(L' '), 20));
    EXPECT_GT(bounds.Width(), 0);
    fonts.DrawTextW(L"A A", 4, 30, kWhiteRgba, false, nullptr);
    Show();
    // Only the three spaces lie in the first 30 rows, so all of them must still be blue.
    EXPECT_EQ(CountIn(CRect(0, 0, kWidth, 30), kBlue), kWidth * 30);
    // The pen passes A, space, A: the gap starts at 4 + a and the second letter at 4 + a + space.
    const int a = fonts.GetAdvance(L'A'), space = fonts.GetAdvance(L' ');
    EXPECT_GT(CountIn(CRect(4, 30, 4 + a, 46), kWhite), 0);
    EXPECT_EQ(CountIn(CRect(4 + a, 30, 4 + a + space, 46), kBlue), space * 16) << "the space is untouched";
    EXPECT_GT(CountIn(CRect(4 + a + space, 30, 4 + 2 * a + space, 46), kWhite), 0);
}

TEST_F(FontTest, TwoLinesReportTheirBounds)
{
    KyvFontManager& fonts = Manager(16);
    CRect bounds;
    fonts.DrawTextW(L"ab\ncd", 10, 20, kWhiteRgba, false, &bounds);
    // The box is as wide as the wider line and two lines high: 20 + 2 * 16 = 52.
    const int wide = std::max(Advance(L"ab"), Advance(L"cd"));
    EXPECT_EQ(bounds, CRect(10, 20, 10 + wide, 52));
    Show();
    EXPECT_GT(CountIn(CRect(10, 20, 10 + wide, 36), kWhite), 0);
    EXPECT_GT(CountIn(CRect(10, 36, 10 + wide, 52), kWhite), 0);
    EXPECT_EQ(CountIn(CRect(0, 0, kWidth, 20), kWhite), 0);
    EXPECT_EQ(CountIn(CRect(0, 52, kWidth, kHeight), kWhite), 0);
}

TEST_F(FontTest, TextInRectAlignsWrapsAndStopsAtTheBottom)
{
    KyvFontManager& fonts = Manager(16);
    const int ab = Advance(L"ab"), abc = Advance(L"abc"), wx = Advance(L"wx");
    struct Case {
        const wchar_t* text;
        CRect rect;
        DWORD format;
        CRect bounds;
    };
    // The expected bounds enclose the lines that are kept, not the rectangle. In the cut case the
    // second line would span 16 to 32 and pass the bottom at 20, so the box ends at 16. Empty text
    // gives an empty box at the rectangle's top left corner.
    const Case cases[] = {
        {L"ab", CRect(10, 5, 110, 40), 0, CRect(10, 5, 10 + ab, 21)},
        {L"ab", CRect(10, 5, 110, 40), DT_CENTER, CRect(10 + (100 - ab) / 2, 5, 10 + (100 - ab) / 2 + ab, 21)},
        {L"ab\nwx", CRect(10, 5, 110, 40), DT_RIGHT, CRect(110 - std::max(ab, wx), 5, 110, 37)},
        // Wraps before the character that does not fit.
        {L"abc", CRect(0, 0, abc - 1, 40), 0, CRect(0, 0, ab, 32)},
        // The second line would end below the rectangle.
        {L"ab\nwx", CRect(0, 0, 100, 20), 0, CRect(0, 0, ab, 16)},
        {L"", CRect(3, 4, 100, 40), 0, CRect(3, 4, 3, 4)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << CStringA(k.text).GetString() << " format " << k.format);
        CRect measured, drawn;
        // Measuring and drawing the same text must report the same box, since callers may lay out
        // with one and draw with the other.
        fonts.DrawTextInRect(k.text, k.rect, kWhiteRgba, k.format, true, &measured);
        EXPECT_EQ(measured, k.bounds);
        fonts.DrawTextInRect(k.text, k.rect, kWhiteRgba, k.format, false, &drawn);
        EXPECT_EQ(drawn, k.bounds);
    }

    // Right-aligned lines end at the rectangle's right edge; the cut line leaves no pixel.
    Show();
    // The new full frame clears to black, which removes the ink the loop above left behind.
    ASSERT_TRUE(Begin());
    // The lines span 0 to 16, 16 to 32 and 32 to 48. The last one passes the bottom at 40 and is
    // dropped whole, not clipped.
    fonts.DrawTextInRect(L"ab\nwx\nzz", CRect(40, 0, 140, 40), kWhiteRgba, DT_RIGHT, false, nullptr);
    Show();
    EXPECT_GT(CountIn(CRect(140 - ab, 0, 140, 16), kWhite), 0);
    EXPECT_GT(CountIn(CRect(140 - wx, 16, 140, 32), kWhite), 0);
    // The wider of the two kept lines sets the leftmost column that may hold ink.
    EXPECT_EQ(CountIn(CRect(0, 0, 140 - std::max(ab, wx), kHeight), kWhite), 0);
    EXPECT_EQ(CountIn(CRect(0, 32, kWidth, kHeight), kWhite), 0) << "the third line is below the rectangle";
}

TEST_F(FontTest, MeasuringChangesNoGLState)
{
    KyvFontManager& fonts = Manager(16);
    glMatrixMode(GL_MODELVIEW);
    // An unusual colour, so that a call which sets white or restores a default is noticed.
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    m_fonts->BindTexture2D(0);
    // Packs the state into 40 numbers that compare in one step: 16 for each matrix, 4 for the
    // colour, then the viewport width, the bound texture, the matrix mode and the texture switch.
    auto snapshot = [] {
        std::vector<double> v(40);
        glGetDoublev(GL_MODELVIEW_MATRIX, v.data());
        glGetDoublev(GL_PROJECTION_MATRIX, v.data() + 16);
        glGetDoublev(GL_CURRENT_COLOR, v.data() + 32);
        GLint vp[4], binding = 0, mode = 0;
        glGetIntegerv(GL_VIEWPORT, vp);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        v[36] = vp[2];
        v[37] = binding;
        v[38] = mode;
        v[39] = glIsEnabled(GL_TEXTURE_2D);
        return v;
    };
    const auto before = snapshot();
    CRect bounds;
    // The manager is new, so these characters have no cells yet and measuring has to rasterise
    // them. That work must not show in the state either.
    fonts.DrawTextW(L"new 文字", 3, 7, kWhiteRgba, true, &bounds);
    fonts.DrawTextInRect(L"more 字形", CRect(0, 0, 60, 60), kWhiteRgba, DT_CENTER, true, nullptr);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(bounds.left, 3);
    EXPECT_EQ(bounds.bottom, 23);
    EXPECT_GT(bounds.Width(), 0);
    Show();
    EXPECT_EQ(m_wide->Count(kWhite), 0);
}

TEST_F(FontTest, JapaneseLabelDrawsGlyphPixels)
{
    const float white[4] = {1, 1, 1, 1};
    CRect bounds;
    // Goes through the context's own screen font, not through Manager. The bounds below, 2 to 18,
    // show that its height is 16 without a call to SetScreenFontHeight.
    m_fonts->DrawScreenText(L"ギア z30", 2, 2, white, false, &bounds);
    Show();
    EXPECT_EQ(bounds.top, 2);
    EXPECT_EQ(bounds.bottom, 18);
    EXPECT_GT(bounds.Width(), 40);
    // Each of the two kana and the digits shows ink of its own.
    const int kana = 16;
    // The kana cells start at x 2 and x 18. Checking them apart catches a glyph that is missing
    // while its neighbour is drawn.
    EXPECT_GT(CountIn(CRect(2, 2, 2 + kana, 18), kWhite), 10);
    EXPECT_GT(CountIn(CRect(2 + kana, 2, 2 + 2 * kana, 18), kWhite), 10);
    EXPECT_GT(CountIn(CRect(bounds.right - 16, 2, bounds.right, 18), kWhite), 10);
    EXPECT_EQ(CountIn(CRect(0, 18, kWidth, kHeight), kWhite), 0);
}

// The ink of one character as GDI rasterises it white on black into a cell of the font's height, rows from the top.
std::vector<int> ReferenceGlyph(wchar_t ch, int height)
{
    DibTarget cell(height, height);
    const HDC dc = cell.Handle();
    ::PatBlt(dc, 0, 0, height, height, BLACKNESS);
    // A positive height asks GDI for the cell height, internal leading included, so the glyph fits
    // the rows of the cell. A negative one would mean the character height.
    const HFONT font =
        ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS UI Gothic");
    // The old font is kept to be selected back, since a font must not be deleted while a DC still
    // uses it.
    const HGDIOBJ old = ::SelectObject(dc, font);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::SetBkColor(dc, RGB(0, 0, 0));
    RECT rc{0, 0, height, height};
    ::DrawTextW(dc, &ch, 1, &rc, DT_NOPREFIX);
    ::GdiFlush();
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    std::vector<int> ink(static_cast<std::size_t>(height) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < height; ++x) {
            // GDI batches its calls; the flush above completes them before the bits are read.
            const std::uint32_t p = cell.Rgb(x, height - 1 - y);
            // The strongest of the three channels counts as the ink, from 0 to 255.
            ink[static_cast<std::size_t>(y) * height + x] =
                static_cast<int>(std::max({p & 0xFFu, (p >> 8) & 0xFFu, (p >> 16) & 0xFFu}));
        }
    return ink;
}

TEST_F(FontTest, BlendedTextKeepsTheSmoothedEdgesOfItsGlyphs)
{
    KyvFontManager& fonts = Manager(16);
    m_fonts->EnableBlending();
    // Over black, blended white leaves the coverage itself in each channel, so the pixels compare
    // directly with the reference.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const wchar_t characters[] = L"gW8e\u30a2s";
    constexpr int kTop = 8, kPitch = 24;
    for (int i = 0; characters[i]; ++i) {
        const wchar_t one[] = {characters[i], 0};
        fonts.DrawTextW(one, 4 + kPitch * i, kTop, kWhiteRgba, false, nullptr);
    }
    Show();
    int smoothed = 0;
    for (int i = 0; characters[i]; ++i) {
        SCOPED_TRACE(testing::Message() << "character " << i);
        const std::vector<int> reference = ReferenceGlyph(characters[i], 16);
        // The reference is only 16 pixels wide, so a larger advance must not index past its row.
        const int advance = std::min(fonts.GetAdvance(characters[i]), 16);
        int worst = 0, ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < advance; ++x) {
                const int want = reference[static_cast<std::size_t>(y) * 16 + x];
                const std::uint32_t got = At(4 + kPitch * i + x, kTop + y);
                // White over black: each channel is the coverage.
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(static_cast<int>((got >> shift) & 0xFFu) - want));
                smoothed += want > 0 && want < 255;
                ink += want;
            }
        // Ink worth more than four full pixels is required, because an empty glyph would match an
        // empty reference.
        EXPECT_GT(ink, 255 * 4) << "the character shows ink";
        // Two levels of 255 leave room for rounding in the blend.
        EXPECT_LE(worst, 2) << "the drawn glyph is the rasterised one";
    }
    // Without smoothed pixels in the reference two-level cells would pass as well.
    EXPECT_GT(smoothed, 20);
}

TEST_F(FontTest, ScreenFontHeightsNoPageHoldsDrawNothing)
{
    const float white[4] = {1, 1, 1, 1};
    for (int height : {0, 2000}) {
        SCOPED_TRACE(height);
        m_fonts->SetScreenFontHeight(height);
        // Starts with values that no call returns here, so bounds left unwritten would be noticed.
        CRect bounds(1, 1, 1, 1);
        EXPECT_NO_THROW(m_fonts->DrawScreenText(L"abc", 5, 6, white, false, &bounds));
        // Without cells the box collapses to the pen position; the call in a rectangle collapses
        // to its top left corner.
        EXPECT_EQ(bounds, CRect(5, 6, 5, 6));
        EXPECT_NO_THROW(m_fonts->DrawScreenTextInRect(L"abc", CRect(0, 0, 50, 50), white, 0, false, &bounds));
        EXPECT_EQ(bounds, CRect(0, 0, 0, 0));
        EXPECT_EQ(m_fonts->GetCurrentFontMan()->GetTotalCells(), 0);
    }
    // The failed heights do no lasting harm: a valid one brings back a manager with the full 4096
    // cells.
    m_fonts->SetScreenFontHeight(16);
    EXPECT_EQ(m_fonts->GetCurrentFontMan()->GetTotalCells(), 4096);
    Show();
    EXPECT_EQ(m_wide->Count(kWhite), 0);
}

TEST_F(FontTest, ManagerNeverResetDrawsAndMeasuresNothing)
{
    // A local manager that skips the Reset done by Manager. It is destroyed before TearDown
    // releases the context it points to.
    KyvFontManager fonts(m_fonts.get());
    CRect bounds;
    fonts.DrawTextW(L"abc", 5, 6, kWhiteRgba, false, &bounds);
    EXPECT_EQ(bounds, CRect(5, 6, 5, 6));
    fonts.DrawTextInRect(L"abc", CRect(2, 3, 50, 50), kWhiteRgba, 0, true, &bounds);
    EXPECT_EQ(bounds, CRect(2, 3, 2, 3));
    EXPECT_EQ(fonts.GetAdvance(L'a'), 0);
    Show();
    // Without a current context Reset is refused.
    EXPECT_FALSE(fonts.Reset(CString(L"MS UI Gothic"), 16, 1));
    EXPECT_EQ(fonts.GetTotalCells(), 0);
}

}  // namespace
