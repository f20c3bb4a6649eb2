/*
 * Drives CDC, CImage, region and pen or brush calls and checks the result pixel by pixel. Most
 * tests paint into a bitmap while a plain array of colours, Expected, receives the same shapes by
 * simple half-open fills; ExpectPicture then compares the two. Others compare two drawing paths
 * with each other, grab a window through Qt, or check handles and return values. Bitmap tests
 * share an order: take the image's DC, draw, give the DC back, then compare. Later shapes may
 * cover earlier ones, so the calls on the DC and on the model must stay in the same order.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstring>
#include <functional>

#include "TestApp.h"
#include "atlimage.h"

namespace {

class DrawingTest : public WindowTest {};

// The expected picture, built from GDI's rules: rectangles cover [left, right) x [top, bottom).
struct Expected {
    int width, height;
    std::vector<COLORREF> pixels;
    // Pixels are stored row by row, so (3, 4) in a picture 40 wide sits at index 4 * 40 + 3 = 163.
    Expected(int w, int h, COLORREF fill) : width(w), height(h), pixels(static_cast<size_t>(w * h), fill) {}
    void Fill(int l, int t, int r, int b, COLORREF c)
    {
        // Clamping both ends lets callers pass rectangles that run past the picture; an empty or
        // reversed one paints nothing.
        for (int y = std::max(0, t); y < std::min(height, b); ++y)
            for (int x = std::max(0, l); x < std::min(width, r); ++x) pixels[static_cast<size_t>(y * width + x)] = c;
    }
    // Draws the one-pixel border inside the rectangle as four strips. Right and bottom are
    // exclusive, so Frame(12, 2, 20, 9) colours columns 12 and 19 and rows 2 and 8.
    void Frame(int l, int t, int r, int b, COLORREF c)
    {
        Fill(l, t, r, t + 1, c);
        Fill(l, b - 1, r, b, c);
        Fill(l, t, l + 1, b, c);
        Fill(r - 1, t, r, b, c);
    }
    // Does no range check: x and y must lie inside width and height.
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// Walks the area of the expected picture, so the actual one must be at least that large. The
// counter rises on a mismatch alone; the first ten are reported singly, and the final check still
// gives the full number. A mismatch that is reported calls actual a second time for the message.
void ExpectPicture(const std::function<COLORREF(int, int)>& actual, const Expected& e)
{
    int wrong = 0;
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x)
            if (actual(x, y) != e.At(x, y) && ++wrong <= 10)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << actual(x, y) << " expected "
                              << e.At(x, y);
    EXPECT_EQ(wrong, 0);
}

// A COLORREF keeps red in its lowest byte, so in the hexadecimal failure output kRed reads ff and
// kBlue reads ff0000.
const COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 160, 0),
               kYellow = RGB(255, 255, 0), kGray = RGB(128, 128, 128), kBlack = RGB(0, 0, 0), kCyan = RGB(0, 255, 255),
               kMagenta = RGB(255, 0, 255), kOrange = RGB(255, 128, 0);

// Draws the test scene into a DC of 40 x 30 and builds what it must look like.
Expected DrawScene(CDC& dc)
{
    Expected e(40, 30, kWhite);
    dc.FillSolidRect(0, 0, 40, 30, kWhite);

    // These brushes outlive their time in the DC: the old brush and pen are selected again further
    // down, before the function returns and destroys them.
    CBrush red(kRed), blue(kBlue), yellow(kYellow), gray(kGray), cyan(kCyan), orange(kOrange);
    const CRect fill(2, 3, 10, 8);
    dc.FillRect(&fill, &red);
    e.Fill(2, 3, 10, 8, kRed);
    const CRect frame(12, 2, 20, 9);
    dc.FrameRect(&frame, &blue);
    e.Frame(12, 2, 20, 9, kBlue);

    CPen green(PS_SOLID, 1, kGreen);
    CPen* oldPen = dc.SelectObject(&green);
    CBrush* oldBrush = dc.SelectObject(&yellow);
    dc.Rectangle(22, 2, 30, 10);
    // The outline lies inside the rectangle, so the model fills the whole area first and then lays
    // the border over it, leaving yellow in 23..28 by 3..8.
    e.Fill(22, 2, 30, 10, kYellow);
    e.Frame(22, 2, 30, 10, kGreen);
    // Without a pen the filled area loses its right column and bottom row.
    dc.SelectStockObject(NULL_PEN);
    dc.SelectObject(&gray);
    dc.Rectangle(32, 2, 38, 8);
    // Rectangle(32, 2, 38, 8) would reach column 37 and row 7 with a pen; without one it stops at
    // column 36 and row 6, hence the exclusive ends 37 and 7.
    e.Fill(32, 2, 37, 7, kGray);
    dc.SelectObject(&cyan);
    const POINT poly[] = {{20, 12}, {30, 12}, {30, 20}, {20, 20}};
    dc.Polygon(poly, 4);
    // Unlike Rectangle, a polygon without a pen loses nothing more than its exclusive edges:
    // vertices at 20 and 30 give columns 20..29.
    e.Fill(20, 12, 30, 20, kCyan);

    // With a pen the outline covers every vertex.
    dc.SelectObject(&green);
    dc.SelectObject(&gray);
    const POINT box[] = {{32, 12}, {34, 12}, {34, 16}, {32, 16}};
    dc.Polygon(box, 4);
    // The vertices run from 32 to 34 and from 12 to 16, both ends drawn, so the exclusive ends are
    // 35 and 17. That leaves a single inner column, 33, for the gray brush.
    e.Frame(32, 12, 35, 17, kGreen);
    e.Fill(33, 13, 34, 16, kGray);

    // Lines leave out their last point; the next segment starts on it.
    dc.SelectStockObject(BLACK_PEN);
    dc.MoveTo(2, 12);
    dc.LineTo(15, 12);
    dc.LineTo(15, 20);
    // The first line paints columns 2..14. The corner (15, 12) comes from the second line, which
    // runs down to row 19.
    e.Fill(2, 12, 15, 13, kBlack);
    e.Fill(15, 12, 16, 20, kBlack);
    dc.MoveTo(30, 24);
    dc.LineTo(26, 28);
    // The diagonal from (30, 24) covers (30, 24), (29, 25), (28, 26) and (27, 27); its end point
    // (26, 28) stays white.
    for (int i = 0; i < 4; ++i) e.Fill(30 - i, 24 + i, 31 - i, 25 + i, kBlack);
    const POINT line[] = {{10, 25}, {4, 25}, {4, 22}};
    dc.Polyline(line, 3);
    // The first segment runs leftwards from 10 to 5. The corner (4, 25) belongs to the second
    // segment, which goes up to row 23 and leaves out (4, 22).
    e.Fill(5, 25, 11, 26, kBlack);
    e.Fill(4, 23, 5, 26, kBlack);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);

    // A moved origin, undone by RestoreDC.
    const int saved = dc.SaveDC();
    dc.SetViewportOrg(10, 22);
    dc.FillSolidRect(0, 0, 3, 3, kMagenta);
    e.Fill(10, 22, 13, 25, kMagenta);
    dc.RestoreDC(saved);
    // Drawn at the logical origin again: if the viewport origin had survived RestoreDC, this pixel
    // would land on (10, 22).
    dc.FillSolidRect(0, 0, 1, 1, kMagenta);
    e.Fill(0, 0, 1, 1, kMagenta);

    // Clipping.
    dc.SaveDC();
    dc.IntersectClipRect(30, 22, 34, 26);
    const CRect wide(28, 20, 40, 30);
    dc.FillRect(&wide, &orange);
    // What remains of the 28..39 by 20..29 fill is the clip rectangle. It also covers the
    // diagonal's first pixel, (30, 24), so this step has to follow the lines in both pictures.
    e.Fill(30, 22, 34, 26, kOrange);
    // -1 names the most recently saved state, so the number from SaveDC isn't needed. The block
    // copied next lies outside the clip and depends on this restore.
    dc.RestoreDC(-1);

    // A block from another memory DC.
    CDC src;
    EXPECT_TRUE(src.CreateCompatibleDC(&dc));
    CBitmap bitmap;
    // The bitmap is made compatible with the target, not with src: a new memory DC holds a
    // monochrome bitmap, and one compatible with that would lose the colours.
    EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 3, 2));
    CBitmap* oldBitmap = src.SelectObject(&bitmap);
    src.FillSolidRect(0, 0, 3, 2, kBlue);
    src.SetPixel(1, 1, kRed);
    dc.BitBlt(35, 12, 3, 2, &src, 0, 0, SRCCOPY);
    e.Fill(35, 12, 38, 14, kBlue);
    // Source pixel (1, 1) lands at (35 + 1, 12 + 1), which shows that neither rows nor columns are
    // swapped in the copy.
    e.Fill(36, 13, 37, 14, kRed);
    // Locals are destroyed in reverse order, so bitmap goes before src; it has to be out of the DC
    // by then.
    src.SelectObject(oldBitmap);

    dc.SetPixel(39, 29, kGreen);
    e.Fill(39, 29, 40, 30, kGreen);
    return e;
}

TEST_F(DrawingTest, APictureFollowsGdisPixelRulesInBothRowOrders)
{
    // A positive height gives rows stored bottom-up, a negative one top-down. The same expected
    // picture must hold for both, as coordinates count from the top either way.
    for (int height : {30, -30}) {
        SCOPED_TRACE(height);
        CImage image;
        ASSERT_TRUE(image.Create(40, height, 32));
        CDC dc;
        ASSERT_TRUE(dc.Attach(image.GetDC()));
        const Expected e = DrawScene(dc);
        EXPECT_EQ(dc.GetPixel(36, 13), kRed);
        // The DC belongs to the image. Without Detach the CDC destructor would delete it as well.
        dc.Detach();
        image.ReleaseDC();
        ExpectPicture([&](int x, int y) { return image.GetPixel(x, y); }, e);
        // GDI leaves the fourth byte of a 32-bit pixel without alpha at 0.
        EXPECT_EQ(static_cast<const BYTE*>(image.GetPixelAddress(3, 4))[3], 0);
    }
}

TEST_F(DrawingTest, DrawingBetweenSavedStatesIsInTheBitsWhileTheBitmapStaysSelected)
{
    // Palette bitmaps are drawn on a copy; the copy goes back when the state is restored.
    for (int bits : {32, 24, 8}) {
        SCOPED_TRACE(bits);
        CImage image;
        ASSERT_TRUE(image.Create(12, 10, bits));
        CDC dc;
        ASSERT_TRUE(dc.Attach(image.GetDC()));
        dc.FillSolidRect(0, 0, 12, 10, kWhite);
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(2, 2, 6, 6);
        dc.FillSolidRect(0, 0, 12, 10, kBlack);
        dc.RestoreDC(saved);
        // Read while the bitmap is still selected and its DC still out. (3, 3) lies inside the
        // clip of 2..5, (7, 3) outside it.
        EXPECT_EQ(image.GetPixel(3, 3), kBlack);
        EXPECT_EQ(image.GetPixel(7, 3), kWhite);
        // The restored state draws unclipped.
        dc.SaveDC();
        // Covers 8..10 by 6..8, wholly outside the earlier clip, so (9, 7) turns black only if
        // RestoreDC has lifted that clip.
        dc.FillSolidRect(8, 6, 3, 3, kBlack);
        dc.RestoreDC(-1);
        EXPECT_EQ(image.GetPixel(9, 7), kBlack);
        dc.Detach();
        image.ReleaseDC();
    }
}

TEST_F(DrawingTest, SolidFillsMatchThePaintersFillsToTheAlphaByte)
{
    // Each fill is made with a solid brush (or as ExtTextOut's opaque box) and again with a pattern brush of the
    // same colour, which the painter draws; the two pictures must agree in every byte, the fourth included, over
    // memory whose alpha bytes start at 255.
    enum Clip { None, Inside, Partial, TwoPieces };
    struct Case {
        const char* what;
        int rows;  // 1 bottom-up, -1 top-down
        // Passed to SetWindowOrg, so it is subtracted: with {-4, 3} the rectangle {3, 2, 11, 9}
        // lands at 7..14 by -1..5, its top row off the picture.
        CPoint org;
        CRect rect;
        Clip clip;
        // Applies to the direct drawing alone; the painter's picture is filled with the pattern
        // brush in this case too.
        bool opaqueText;
    } cases[] = {
        {"plain", -1, {0, 0}, {3, 2, 11, 9}, None, false},
        {"bottom-up", 1, {0, 0}, {3, 2, 11, 9}, None, false},
        {"moved origin", 1, {-4, 3}, {3, 2, 11, 9}, None, false},
        {"past the edges", -1, {0, 0}, {-5, -3, 30, 25}, None, false},
        {"clip inside", 1, {0, 0}, {3, 2, 11, 9}, Inside, false},
        {"clip across", -1, {2, 1}, {3, 2, 11, 9}, Partial, false},
        {"clip of two pieces", 1, {0, 0}, {0, 0, 24, 20}, TwoPieces, false},
        {"opaque text box", 1, {1, 1}, {3, 2, 11, 9}, Partial, true},
    };
    const COLORREF color = RGB(30, 140, 220);
    CImage patternImage;
    ASSERT_TRUE(patternImage.Create(8, -8, 32));
    // The pixel word holds red at bit 16 and blue at bit 0, the reverse of a COLORREF, so the
    // channels are written out here. All 64 pixels are equal, so where the tiling starts cannot
    // show.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            *static_cast<quint32*>(patternImage.GetPixelAddress(x, y)) = 0xFF000000u | (30u << 16) | (140u << 8) | 220u;
    CBrush pattern;
    // The CBrush takes over the handle and deletes it when the test ends.
    ASSERT_TRUE(pattern.Attach(::CreatePatternBrush(patternImage)));
    CBrush solid(color);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes one picture from start to finish. Both runs share background, origin and clip and
        // differ just in how the fill is made. It must return void, because ASSERT_TRUE leaves it
        // with a plain return.
        auto draw = [&](CImage& image, bool painter) {
            ASSERT_TRUE(image.Create(24, c.rows * 20, 32));
            // The background changes from pixel to pixel, so a missed or extra pixel shows up
            // against it. The sum peaks at 23 * 37 + 19 * 101 = 2770 and never reaches the alpha
            // byte.
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 24; ++x)
                    *static_cast<quint32*>(image.GetPixelAddress(x, y)) =
                        0xFF000000u | ((x * 37u + y * 101u) & 0xFFFFFFu);
            CDC dc;
            ASSERT_TRUE(dc.Attach(image.GetDC()));
            // Set before clipping, since IntersectClipRect takes logical coordinates. With origin
            // (2, 1) the Partial clip starts at device (4, 4), not (6, 5).
            dc.SetWindowOrg(c.org.x, c.org.y);
            // Declared ahead of the switch because a jump to a later case label may not pass over
            // their initialisation.
            CRgn region, second;
            switch (c.clip) {
                case None:
                    break;
                case Inside:
                    dc.IntersectClipRect(0, 0, 20, 18);
                    break;
                case Partial:
                    dc.IntersectClipRect(6, 5, 30, 30);
                    break;
                case TwoPieces:
                    // Columns 8 and 9 separate the two rectangles, so the clip cannot be reduced
                    // to one. SelectClipRgn takes device coordinates, which equal logical ones
                    // here as this case has origin (0, 0).
                    region.CreateRectRgn(1, 1, 8, 6);
                    second.CreateRectRgn(10, 4, 22, 19);
                    region.CombineRgn(&region, &second, RGN_OR);
                    dc.SelectClipRgn(&region);
                    break;
            }
            if (c.opaqueText && !painter) {
                dc.SetBkColor(color);
                // With a count of 0 there are no glyphs to draw, and ETO_OPAQUE leaves just the
                // rectangle in the background colour.
                dc.ExtTextOut(0, 0, ETO_OPAQUE, c.rect, L"", 0, nullptr);
            } else {
                dc.FillRect(c.rect, painter ? &pattern : &solid);
            }
            dc.Detach();
            image.ReleaseDC();
        };
        CImage direct, painted;
        draw(direct, false);
        draw(painted, true);
        int wrong = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x) {
                // Compares whole 32-bit words; GetPixel would return a colour without the fourth
                // byte.
                const quint32 a = *static_cast<const quint32*>(direct.GetPixelAddress(x, y));
                const quint32 b = *static_cast<const quint32*>(painted.GetPixelAddress(x, y));
                if (a != b && ++wrong <= 5) ADD_FAILURE() << x << "," << y << ": " << std::hex << a << " painter " << b;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(DrawingTest, RegionsCombineFillAndClip)
{
    CRgn a, b, both;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 6, 4));
    ASSERT_TRUE(b.CreateRectRgn(4, 2, 10, 8));
    // CombineRgn replaces the contents of an existing region, so the target needs a handle first,
    // even an empty one.
    ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
    // The rectangles overlap at 4..5 by 2..3 and their union is a stepped shape, so it can't be
    // simple. (1, 6) below is inside the bounding box but in neither rectangle.
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(both.PtInRegion(5, 7));
    EXPECT_FALSE(both.PtInRegion(1, 6));
    EXPECT_FALSE(both.PtInRegion(10, 2));  // right edges are outside
    CRect box;
    EXPECT_EQ(both.GetRgnBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, CRect(0, 0, 10, 8));
    CRgn common;
    ASSERT_TRUE(common.CreateRectRgn(0, 0, 0, 0));
    // The intersection is the single rectangle (4, 2) to (6, 4), hence SIMPLEREGION.
    EXPECT_EQ(common.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
    common.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(4, 2, 6, 4));

    CImage image;
    ASSERT_TRUE(image.Create(12, 12, 24));
    CDC* dc = CDC::FromHandle(image.GetDC());
    dc->FillSolidRect(0, 0, 12, 12, kWhite);
    CBrush red(kRed), blue(kBlue);
    dc->FillRgn(&both, &red);
    // Clipped to the common part, a fill of everything only reaches it.
    dc->SelectClipRgn(&common);
    dc->FillSolidRect(0, 0, 12, 12, kBlue);
    // Removes the clip; otherwise the green pixel at (11, 11), far outside the common part, would
    // not be drawn.
    dc->SelectClipRgn(nullptr);
    dc->SetPixel(11, 11, kGreen);
    image.ReleaseDC();
    Expected e(12, 12, kWhite);
    e.Fill(0, 0, 6, 4, kRed);
    e.Fill(4, 2, 10, 8, kRed);
    e.Fill(4, 2, 6, 4, kBlue);
    e.Fill(11, 11, 12, 12, kGreen);
    ExpectPicture([&](int x, int y) { return image.GetPixel(x, y); }, e);
}

TEST_F(DrawingTest, StretchBltScalesAndMirrors)
{
    CImage source;
    ASSERT_TRUE(source.Create(2, -1, 24));
    source.SetPixel(0, 0, kRed);
    source.SetPixel(1, 0, kBlue);
    CImage target;
    ASSERT_TRUE(target.Create(8, 2, 24));
    HDC dst = target.GetDC();
    HDC src = source.GetDC();
    // Two source pixels become four, so each colour covers two columns.
    EXPECT_TRUE(StretchBlt(dst, 0, 0, 4, 1, src, 0, 0, 2, 1, SRCCOPY));
    // A negative width runs leftwards from the start: red, the first source pixel, takes columns 7
    // and 6, blue takes 5 and 4.
    EXPECT_TRUE(StretchBlt(dst, 7, 1, -4, 1, src, 0, 0, 2, 1, SRCCOPY));  // mirrored into x 4..7
    source.ReleaseDC();
    target.ReleaseDC();
    // Half of each target row is never drawn; those pixels keep the zeros of the new bitmap and
    // read as black.
    Expected e(8, 2, kBlack);
    e.Fill(0, 0, 2, 1, kRed);
    e.Fill(2, 0, 4, 1, kBlue);
    e.Fill(4, 1, 6, 2, kBlue);
    e.Fill(6, 1, 8, 2, kRed);
    ExpectPicture([&](int x, int y) { return target.GetPixel(x, y); }, e);
}

TEST_F(DrawingTest, ScaledMappingModesMapLogicalUnits)
{
    CImage image;
    ASSERT_TRUE(image.Create(20, -20, 24));
    CDC* dc = CDC::FromHandle(image.GetDC());
    dc->FillSolidRect(0, 0, 20, 20, kWhite);
    // The extents take effect in this mode, so it must come before them; in MM_TEXT they would be
    // ignored. The white fill above still uses plain pixels.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(100, 100);
    dc->SetViewportExt(20, 10);
    // Device x is (x + 50) * 20 / 100 and device y is y * 10 / 100. Logical x 0 and 25 give 10 and
    // 15, and the point (50, 100) gives (20, 10).
    dc->SetWindowOrg(-50, 0);
    dc->FillSolidRect(0, 0, 25, 50, kRed);  // device (10, 0) to (15, 5)
    POINT p{50, 100};
    dc->LPtoDP(&p);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 10);
    dc->DPtoLP(&p);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 100);
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_GT(dc->GetDeviceCaps(HORZRES), 0);
    image.ReleaseDC();
    Expected e(20, 20, kWhite);
    e.Fill(10, 0, 15, 5, kRed);
    ExpectPicture([&](int x, int y) { return image.GetPixel(x, y); }, e);
}

TEST_F(DrawingTest, ObjectsSelectAndDeleteSafely)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CPen* first = nullptr;
    {
        CPen pen(PS_DASH, 1, kRed);
        // SelectObject returns the pen that was there before, here the stock one. The pointer is
        // used again after the local pen is gone.
        first = dc.SelectObject(&pen);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(dc.GetCurrentPen()->m_hObject, pen.m_hObject);
        LOGPEN lp{};
        EXPECT_EQ(pen.GetLogPen(&lp), static_cast<int>(sizeof lp));
        EXPECT_EQ(lp.lopnColor, kRed);
        EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
        // The pen dies while selected: the DC falls back to the stock pen.
    }
    EXPECT_EQ(dc.GetCurrentPen()->m_hObject, GetStockObject(BLACK_PEN));
    EXPECT_EQ(first->m_hObject, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // stock objects stay
    EXPECT_NE(GetObjectType(GetStockObject(WHITE_BRUSH)), 0u);
    // An invented handle must be looked up and refused, not followed as a pointer.
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(0x1234)), 0u);
    EXPECT_EQ(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(0x1234)), nullptr);

    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, L"MS UI Gothic"));
    LOGFONT lf{};
    font.GetLogFont(&lf);
    // The size is in tenths of a point: 9 points at 96 dots per inch are 9 * 96 / 72 = 12 pixels.
    // The minus sign marks a character height, not a cell height.
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_STREQ(lf.lfFaceName, L"MS UI Gothic");

    // A bitmap goes into one memory DC at a time.
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 4, 4));
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    EXPECT_NE(oldBitmap, nullptr);
    CDC other;
    ASSERT_TRUE(other.CreateCompatibleDC(nullptr));
    // The bitmap is still in the first DC, so selecting it here fails, and so does deleting it.
    // Once the old bitmap is back in that DC, the deletion succeeds.
    EXPECT_EQ(other.SelectObject(&bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap));
    dc.SelectObject(oldBitmap);
    EXPECT_TRUE(bitmap.DeleteObject());
    EXPECT_EQ(CDC::FromHandle(reinterpret_cast<HDC>(0x1234)), nullptr);
}

// Paints its client area into an off-screen picture and copies that to the window in a single
// block. The test sets rows and from before creating the window, then reads back the counters and
// the client size.
class DoubleBufferedWnd : public CWnd {
public:
    int erased = 0;
    int painted = 0;
    CSize size;
    // The off-screen picture: a compatible bitmap (0) or a DIB with rows bottom-up (1) or top-down (-1), drawn
    // `from` pixels right and down of its origin and copied from there.
    int rows = 0;
    CPoint from{0, 0};

protected:
    // TRUE says the background is taken care of, so nothing is erased and OnPaint has to cover the
    // whole client area.
    afx_msg BOOL OnEraseBkgnd(CDC* pDC)
    {
        if (pDC) ++erased;
        return TRUE;
    }
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        size = client.Size();
        // Draw off screen, then copy the whole picture in one block.
        CDC memory;
        CBitmap buffer;
        CImage image;
        CBitmap* old = nullptr;
        // Enlarged by the offset, so that a picture starting at from still fits with its full
        // width and height.
        const int w = client.Width() + from.x, h = client.Height() + from.y;
        if (rows == 0) {
            memory.CreateCompatibleDC(&dc);
            buffer.CreateCompatibleBitmap(&dc, w, h);
            old = memory.SelectObject(&buffer);
        } else {
            // The sign of rows passes into the height and so picks the row order.
            image.Create(w, rows * h, 32);
            memory.Attach(image.GetDC());
        }
        // A window origin of -from moves logical (0, 0) to device from: with (7, 3) the yellow box
        // at (10, 10) is stored at (17, 13).
        memory.SetWindowOrg(-from.x, -from.y);
        memory.FillSolidRect(&client, RGB(0, 0, 128));
        memory.FillSolidRect(10, 10, 30, 20, RGB(255, 255, 0));
        CBrush red(RGB(255, 0, 0));
        const CRect frame(50, 5, 70, 25);
        memory.FrameRect(&frame, &red);
        // BitBlt reads its source position in the source's logical units. With the shifted origin
        // still set, from would be added twice.
        memory.SetWindowOrg(0, 0);
        dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, from.x, from.y, SRCCOPY);
        if (rows == 0) {
            // The buffer is destroyed before the memory DC, so it must be deselected first. In the
            // other branch the DC is the image's and is detached instead of deleted.
            memory.SelectObject(old);
        } else {
            memory.Detach();
            image.ReleaseDC();
        }
        ++painted;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DoubleBufferedWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(DrawingTest, OnPaintDrawsThroughAMemoryDCOntoTheWindow)
{
    struct Case {
        int rows;
        CPoint from;
    } cases[] = {{0, {0, 0}}, {0, {7, 3}}, {1, {0, 0}}, {1, {5, 9}}, {-1, {2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rows " << c.rows << " from " << c.from.x << "," << c.from.y);
        DoubleBufferedWnd wnd;
        wnd.rows = c.rows;
        wnd.from = c.from;
        ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), L"buffered", WS_OVERLAPPED | WS_VISIBLE,
                                 CRect(0, 0, 80, 40), nullptr, 0));
        Pump();
        wnd.MoveWindow(0, 0, 80, 40);
        Pump();
        // grab() renders the widget into a pixmap, so the picture doesn't depend on what the
        // screen shows.
        const QImage shot = wnd.KyWidget()->grab().toImage();
        ASSERT_GE(wnd.painted, 1);
        EXPECT_GE(wnd.erased, 1);
        ASSERT_GE(shot.width(), wnd.size.cx);
        // Uses the client size recorded in OnPaint, as the window's 80 x 40 may include a border.
        Expected e(wnd.size.cx, wnd.size.cy, RGB(0, 0, 128));
        // FillSolidRect was given a width and height of 30 and 20; Fill takes right and bottom,
        // hence 40 and 30.
        e.Fill(10, 10, 40, 30, RGB(255, 255, 0));
        e.Frame(50, 5, 70, 25, RGB(255, 0, 0));
        // On a scaled display the grab has more pixels than the window has units: at ratio 2, x =
        // 5 is read from column 10.
        const double ratio = shot.devicePixelRatio();
        int seeThrough = 0;
        ExpectPicture(
            [&](int x, int y) {
                const int sx = static_cast<int>(x * ratio), sy = static_cast<int>(y * ratio);
                const QRgb c = shot.pixel(sx, sy);
                // The stored byte: pixel() reads an RGB32 picture as opaque whatever it holds.
                if (reinterpret_cast<const QRgb*>(shot.constScanLine(sy))[sx] >> 24 != 255) ++seeThrough;
                return static_cast<COLORREF>(RGB(qRed(c), qGreen(c), qBlue(c)));
            },
            e);
        // Checked after ExpectPicture, because its calls to the lambda do the counting.
        EXPECT_EQ(seeThrough, 0);
        wnd.DestroyWindow();
    }
}

class CDrawView : public CView {
public:
    int draws = 0;
    void OnDraw(CDC* pDC) override
    {
        ++draws;
        pDC->FillSolidRect(0, 0, 12, 8, RGB(200, 0, 100));
    }
    // The CView version deletes the object. The test keeps its view on the stack, so this one must
    // do nothing.
    void PostNcDestroy() override {}
};

TEST_F(DrawingTest, ViewsPaintThroughOnDraw)
{
    CWnd host;
    ASSERT_TRUE(
        host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
    CDrawView view;
    ASSERT_TRUE(view.Create(nullptr, L"view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 30), &host, 1));
    Pump();
    const QImage shot = view.KyWidget()->grab().toImage();
    EXPECT_GE(view.draws, 1);
    const double ratio = shot.devicePixelRatio();
    // (5, 5) lies within the 12 x 8 fill; (20, 20) lies in the view but outside the fill.
    EXPECT_EQ(shot.pixel(static_cast<int>(5 * ratio), static_cast<int>(5 * ratio)), qRgb(200, 0, 100));
    EXPECT_NE(shot.pixel(static_cast<int>(20 * ratio), static_cast<int>(20 * ratio)), qRgb(200, 0, 100));
    view.DestroyWindow();
    host.DestroyWindow();
}

class CFontKeeper : public CWnd {
public:
    HFONT font = nullptr;
    // One message stores the handle from wParam, the other returns it as the result; the rest go
    // on to CWnd. SetFont and GetFont therefore work with no font kept by the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 0x0030) {
            font = reinterpret_cast<HFONT>(wParam);
            return 0;
        }
        if (message == 0x0031) return reinterpret_cast<LRESULT>(font);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(DrawingTest, WindowFontsTravelByMessage)
{
    CFontKeeper keeper;
    ASSERT_TRUE(keeper.CreateEx(0, AfxRegisterWndClass(0), L"keeper", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    // The keeper answers with its initial null handle, which must come back as a null pointer
    // rather than a wrapper around nothing.
    EXPECT_EQ(keeper.GetFont(), nullptr);
    keeper.SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    ASSERT_NE(keeper.GetFont(), nullptr);
    EXPECT_EQ(keeper.GetFont()->m_hObject, GetStockObject(DEFAULT_GUI_FONT));
    LOGFONT lf{};
    keeper.GetFont()->GetLogFont(&lf);
    EXPECT_LT(lf.lfHeight, 0);
    keeper.DestroyWindow();
}

TEST_F(DrawingTest, ClientDCsOutsidePaintingMeasureWithoutDrawing)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), L"plain", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
    {
        CClientDC dc(&wnd);
        ASSERT_NE(dc.m_hDC, nullptr);
        EXPECT_EQ(dc.GetWindow(), &wnd);
        // No pixel is checked afterwards: the call just has to be accepted outside painting, while
        // text extent and clip box still give usable answers.
        dc.FillSolidRect(0, 0, 10, 10, kRed);
        EXPECT_GT(dc.GetTextExtent(L"abc", 3).cx, 0);
        RECT box{};
        EXPECT_NE(dc.GetClipBox(&box), ERROR);
    }
    CDC* pDC = wnd.GetDC();
    ASSERT_NE(pDC, nullptr);
    // Looking up the handle must find the wrapper GetDC returned, not make a second one.
    EXPECT_EQ(CDC::FromHandle(pDC->m_hDC), pDC);
    EXPECT_EQ(wnd.ReleaseDC(pDC), 1);
    wnd.DestroyWindow();
}

TEST_F(DrawingTest, DragRectanglesAndFocusRectanglesUndoThemselves)
{
    CImage image;
    ASSERT_TRUE(image.Create(30, 30, 32));
    CDC* dc = CDC::FromHandle(image.GetDC());
    dc->FillSolidRect(0, 0, 30, 30, RGB(10, 200, 30));
    dc->FillSolidRect(10, 10, 5, 5, RGB(255, 0, 0));
    // Snapshot in row order, index y * 30 + x, against which the undone picture is compared at the
    // end.
    std::vector<COLORREF> before;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) before.push_back(image.GetPixel(x, y));
    const CRect a(2, 2, 20, 20), b(5, 6, 28, 25);
    dc->DrawDragRect(&a, CSize(2, 2), nullptr, CSize(0, 0));
    // The frame is drawn with a dither pattern, so one of two neighbouring pixels may stay as it
    // was. At least one of them must have changed.
    EXPECT_NE(image.GetPixel(2, 2) == before[2 * 30 + 2] && image.GetPixel(3, 2) == before[2 * 30 + 3], true);
    EXPECT_EQ(image.GetPixel(10, 10), RGB(255, 0, 0));  // inside the frame nothing changes
    // The second rectangle and size name the previous frame: this call removes a and draws b. The
    // next passes no new rectangle and just removes b, so the sizes must match those used for
    // drawing.
    dc->DrawDragRect(&b, CSize(1, 1), &a, CSize(2, 2));
    dc->DrawDragRect(nullptr, CSize(0, 0), &b, CSize(1, 1));
    const CRect focus(1, 1, 9, 9);
    dc->DrawFocusRect(&focus);
    EXPECT_NE(image.GetPixel(1, 1), before[1 * 30 + 1]);
    // Drawing the same focus rectangle again inverts the same pixels and so restores them.
    dc->DrawFocusRect(&focus);
    image.ReleaseDC();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(image.GetPixel(x, y), before[static_cast<size_t>(y * 30 + x)]) << x << "," << y;
}

TEST_F(DrawingTest, APainterDCDrawsInThePaintersSpace)
{
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.translate(5, 4);
    painter.setClipRect(0, 0, 10, 8);
    HDC hdc = KyCreatePainterDC(&painter);
    ASSERT_NE(hdc, nullptr);
    CDC* dc = CDC::FromHandle(hdc);
    // The painter's translation and clip both apply: of the 20 x 20 fill, the 10 x 8 at picture
    // position (5, 4) remains.
    dc->FillSolidRect(0, 0, 20, 20, kRed);
    // Adds to the painter's own translation, so the blue square starts at (5 + 2, 4 + 2) = (7, 6),
    // and GetPixel(0, 0) reads that same pixel.
    dc->SetViewportOrg(2, 2);
    const CRect inner(0, 0, 2, 2);
    CBrush blue(kBlue);
    dc->FillRect(&inner, &blue);
    EXPECT_EQ(dc->GetPixel(0, 0), kBlue);
    EXPECT_TRUE(DeleteDC(hdc));
    // The painter outlives the DC and must have its own translation back, without the 2 added by
    // the viewport origin.
    EXPECT_EQ(painter.transform().dx(), 5);
    painter.end();
    Expected e(20, 20, kWhite);
    e.Fill(5, 4, 15, 12, kRed);
    e.Fill(7, 6, 9, 8, kBlue);
    ExpectPicture(
        [&](int x, int y) {
            const QRgb c = picture.pixel(x, y);
            return static_cast<COLORREF>(RGB(qRed(c), qGreen(c), qBlue(c)));
        },
        e);
}

}  // namespace
