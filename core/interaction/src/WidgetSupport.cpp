// The core library's widget icons (16 × 16 in 16 colours) and hand cursors (32 × 32, monochrome), drawn here.
#include "WidgetSupport.h"

#include <afxwin.h>
#include <atlimage.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <utility>

#include "kyrender/CoreModule.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvView.h"

namespace Ky {

CPoint CursorInView(const KyvView* view)
{
    // Stays the result when there is no window; it lies outside any rectangle with non-negative
    // coordinates, so hit tests on those fail.
    CPoint point(-1, -1);
    if (!view || !view->m_hWnd) return point;
    ::GetCursorPos(&point);
    ::ScreenToClient(view->m_hWnd, &point);
    return point;
}

void DrawOutline(KyvRenderingContext* rc, const CRect& r, const vector4& colour)
{
    // Four separate lines that go round from the top left corner, with one colour entry for each.
    rc->DrawScreenLines({{CPoint(r.left, r.top), CPoint(r.right, r.top)},
                         {CPoint(r.right, r.top), CPoint(r.right, r.bottom)},
                         {CPoint(r.right, r.bottom), CPoint(r.left, r.bottom)},
                         {CPoint(r.left, r.bottom), CPoint(r.left, r.top)}},
                        {colour, colour, colour, colour}, nullptr);
}

namespace {

// The 16 colours of the icons' palette.
enum Ink {
    Black,
    Maroon,
    Green,
    Olive,
    Navy,
    Purple,
    Teal,
    Silver,
    Grey,
    Red,
    Lime,
    Yellow,
    Blue,
    Fuchsia,
    Aqua,
    White
};
// Indexed by Ink, so both lists must keep the same order: Silver is 7 and picks the eighth entry,
// RGB(192, 192, 192).
constexpr std::array<COLORREF, 16> kPalette = {
    RGB(0, 0, 0),     RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),  RGB(0, 0, 128), RGB(128, 0, 128),
    RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0),    RGB(0, 255, 0), RGB(255, 255, 0),
    RGB(0, 0, 255),   RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};

// A small canvas that holds one palette index per pixel, row by row with y pointing down. All
// shapes end in Set, later ones overwrite earlier ones, and Make turns the result into a bitmap.
class Icon {
public:
    Icon() { m_pixels.fill(Silver); }
    void Set(int x, int y, Ink ink)
    {
        // Pixels off the canvas are dropped, so shapes may overrun the edge. Without the x test,
        // (16, 0) would land at index 16, which is pixel (0, 1).
        if (x >= 0 && y >= 0 && x < 16 && y < 16) m_pixels[y * 16 + x] = ink;
    }
    void Line(int x0, int y0, int x1, int y1, Ink ink)
    {
        // The longer distance sets the number of steps, which leaves no gaps: (12, 7) to (14, 5)
        // takes 2 steps through (13, 6). A line of zero length sets one pixel, and the conditions
        // below keep it from dividing by zero.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i)
            Set(x0 + (steps ? (x1 - x0) * i / steps : 0), y0 + (steps ? (y1 - y0) * i / steps : 0), ink);
    }
    void Box(int l, int t, int r, int b, Ink ink)
    {
        Line(l, t, r, t, ink);
        Line(r, t, r, b, ink);
        Line(r, b, l, b, ink);
        Line(l, b, l, t, ink);
    }
    void Fill(int l, int t, int r, int b, Ink ink)
    {
        // Both ends are included, so 2 to 4 covers three rows.
        for (int y = t; y <= b; ++y) Line(l, y, r, y, ink);
    }
    void Circle(int cx, int cy, double radius, Ink ink, double from = 0, double to = 360)
    {
        // Angles are in degrees and run counter-clockwise from the right, since the sine is
        // subtracted from y. At radius 5.5 a step of 4 degrees moves about 0.38 pixels, which
        // keeps the curve closed.
        for (double a = from; a <= to; a += 4) {
            const double r = a * 3.14159265358979 / 180;
            Set(cx + static_cast<int>(std::lround(radius * std::cos(r))),
                cy - static_cast<int>(std::lround(radius * std::sin(r))), ink);
        }
    }
    // An arrow from (x0, y0) with a two-pixel head at (x1, y1); axis-aligned or diagonal.
    void Arrow(int x0, int y0, int x1, int y1, Ink ink)
    {
        Line(x0, y0, x1, y1, ink);
        // Only the signs of the direction matter for the head. For an arrow to (13, 12) pointing
        // right, dx is 1 and dy is 0, which sets (12, 13) and (12, 11), then (11, 14) and (11,
        // 10).
        const int dx = (x1 > x0) - (x1 < x0), dy = (y1 > y0) - (y1 < y0);
        for (int k = 1; k <= 2; ++k) {
            Set(x1 - dx * k - dy * k, y1 - dy * k + dx * k, ink);
            Set(x1 - dx * k + dy * k, y1 - dy * k - dx * k, ink);
        }
    }
    // The caller owns the returned bitmap and must delete it; null means it could not be created.
    HBITMAP Make() const
    {
        // 16 colours in an 8-bit bitmap: the window layer has no 4-bit bitmaps.
        CImage image;
        if (!image.Create(16, 16, 8)) return nullptr;
        std::array<RGBQUAD, 16> table{};
        // RGBQUAD starts with blue while COLORREF has red in its lowest byte, so the channels are
        // taken out one by one.
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = RGBQUAD{GetBValue(kPalette[i]), GetGValue(kPalette[i]), GetRValue(kPalette[i]), 0};
        image.SetColorTable(0, 16, table.data());
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) image.SetPixelIndexed(x, y, m_pixels[y * 16 + x]);
        // Detach keeps the image's destructor from deleting the bitmap that is returned.
        return image.Detach();
    }

private:
    std::array<int, 256> m_pixels{};
};

// Two axes from the lower left corner: the first to the right, the second upwards.
Icon AxisPair(Ink right, Ink up, bool dotted)
{
    Icon icon;
    icon.Arrow(3, 12, 13, 12, right);
    icon.Arrow(3, 12, 3, 2, up);
    // Drawn last, so the 3 × 3 dot covers the start of both arrows at (3, 12).
    if (dotted) icon.Fill(2, 11, 4, 13, Black);
    return icon;
}

Icon Axes3(bool isometric)
{
    Icon icon;
    if (isometric) {
        // The two lower arrows are not true diagonals, but their heads come from the signs alone
        // and look the same as on a diagonal.
        icon.Arrow(7, 9, 13, 12, Red);
        icon.Arrow(7, 9, 1, 12, Lime);
        icon.Arrow(7, 9, 7, 1, Blue);
    } else {
        icon.Arrow(5, 10, 14, 10, Red);
        icon.Arrow(5, 10, 5, 1, Lime);
        icon.Arrow(5, 10, 1, 14, Blue);
    }
    return icon;
}

Icon Frame()
{
    Icon icon;
    icon.Box(1, 1, 14, 14, Black);
    icon.Box(5, 5, 10, 10, Navy);
    // Both arrows lead from the inner box towards opposite corners of the outer one.
    icon.Arrow(4, 4, 2, 2, Black);
    icon.Arrow(11, 11, 13, 13, Black);
    return icon;
}

Icon Rotation()
{
    Icon icon;
    // Leaves a gap of 60 degrees on the right. The arc starts at (13, 5), right under the arrow's
    // tip at (13, 4).
    icon.Circle(8, 8, 5.5, Navy, 30, 330);
    icon.Arrow(10, 4, 13, 4, Navy);
    return icon;
}

Icon Magnifier()
{
    Icon icon;
    icon.Circle(6, 6, 4.5, Black);
    icon.Fill(4, 4, 8, 8, White);
    icon.Line(9, 9, 14, 14, Maroon);
    // A second line one pixel to the right thickens the handle.
    icon.Line(10, 9, 14, 13, Maroon);
    return icon;
}

Icon FourWay()
{
    Icon icon;
    icon.Arrow(8, 8, 8, 1, Black);
    icon.Arrow(8, 8, 8, 14, Black);
    icon.Arrow(8, 8, 1, 8, Black);
    icon.Arrow(8, 8, 14, 8, Black);
    return icon;
}

Icon Camera()
{
    Icon icon;
    // The body goes first, so that the black rim and the white ring are drawn over it.
    icon.Fill(1, 5, 11, 12, Grey);
    icon.Box(1, 5, 11, 12, Black);
    icon.Circle(6, 8, 2, White);
    icon.Line(12, 7, 14, 5, Black);
    icon.Line(12, 10, 14, 12, Black);
    icon.Line(14, 5, 14, 12, Black);
    icon.Fill(3, 3, 5, 4, Black);
    return icon;
}

Icon Cube()
{
    Icon icon;
    icon.Fill(2, 6, 10, 14, Teal);
    icon.Box(2, 6, 10, 14, Black);
    // The back edges are the front ones moved by (4, -4). The corner behind (2, 14) would be
    // hidden, so no line leads to it.
    icon.Line(2, 6, 6, 2, Black);
    icon.Line(10, 6, 14, 2, Black);
    icon.Line(10, 14, 14, 10, Black);
    icon.Line(6, 2, 14, 2, Black);
    icon.Line(14, 2, 14, 10, Black);
    return icon;
}

// A hand of 32 × 32 pixels: the filled shape is white with a black rim, the rest shows the screen.
HCURSOR Hand(bool closed, int hotX, int hotY)
{
    std::array<bool, 32 * 32> shape{};
    auto fill = [&](int l, int t, int r, int b) {
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) shape[y * 32 + x] = true;
    };
    fill(9, 15, 23, 25);   // palm
    fill(11, 26, 21, 28);  // wrist
    if (closed) {
        // Each finger is three pixels wide with one free column between, from 9–11 up to 21–23,
        // which spans the palm exactly.
        for (int f = 0; f < 4; ++f) fill(9 + f * 4, 12, 11 + f * 4, 15);  // curled fingers
        fill(6, 16, 8, 20);                                               // thumb
    } else {
        // Top rows of the fingers; a smaller number makes a longer finger, so the second is the
        // longest.
        const int tops[4] = {7, 4, 5, 8};
        for (int f = 0; f < 4; ++f) fill(9 + f * 4, tops[f], 11 + f * 4, 15);
        fill(5, 14, 8, 17);  // thumb
        fill(3, 11, 5, 14);
    }
    std::array<BYTE, 32 * 4> andPlane{}, xorPlane{};
    // An AND bit of 1 with an XOR bit of 0 keeps the screen, so the cursor starts out fully
    // transparent. Clearing the AND bit gives black, and setting the XOR bit as well gives white.
    andPlane.fill(0xFF);
    // False outside the 32 × 32 area, so the neighbour tests below can go past the edge without
    // reading beyond the array.
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < 32 && y < 32 && shape[y * 32 + x]; };
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool in = inside(x, y);
            // The rim lies just outside the shape, on pixels that touch it left, right, above or
            // below; diagonal contact does not count.
            const bool rim = !in && (inside(x - 1, y) || inside(x + 1, y) || inside(x, y - 1) || inside(x, y + 1));
            if (!in && !rim) continue;
            // The leftmost pixel is the highest bit. Pixel (10, 2) uses bit 0x20 of byte 2 * 4 + 1
            // = 9.
            const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
            andPlane[y * 4 + x / 8] &= static_cast<BYTE>(~bit);
            if (in) xorPlane[y * 4 + x / 8] |= bit;
        }
    return ::CreateCursor(GetKyrandelCoreInstanceHandle(), hotX, hotY, 32, 32, andPlane.data(), xorPlane.data());
}

}  // namespace

// Called from several constructors, so it has to be cheap to repeat: the lock and the two flags
// let each group be registered once, even with calls from different threads.
void RegisterWidgetResources()
{
    static std::mutex mutex;
    static bool icons = false, cursors = false;
    std::lock_guard lock(mutex);
    const HINSTANCE core = GetKyrandelCoreInstanceHandle();
    if (!icons) {
        // Widgets load these pictures by number, so an id has to stay with its drawing.
        const std::pair<UINT, std::function<Icon()>> pictures[] = {{7005, [] { return AxisPair(Red, Lime, false); }},
                                                                   {7006, [] { return AxisPair(Lime, Blue, false); }},
                                                                   {7007, [] { return AxisPair(Blue, Red, false); }},
                                                                   {7008, [] { return AxisPair(Red, Blue, true); }},
                                                                   {7009, [] { return AxisPair(Lime, Red, true); }},
                                                                   {7010, [] { return AxisPair(Blue, Lime, true); }},
                                                                   {7011, [] { return Axes3(true); }},
                                                                   {7012, [] { return Axes3(false); }},
                                                                   {7013, Frame},
                                                                   {7014, Rotation},
                                                                   {7015, Magnifier},
                                                                   {7016, FourWay},
                                                                   {7018, Camera},
                                                                   {7019, Cube}};
        for (const auto& [id, draw] : pictures) {
            const HBITMAP bitmap = draw().Make();
            if (!bitmap) continue;
            KyRegisterBitmapResource(core, id, bitmap);
            ::DeleteObject(bitmap);
        }
        icons = true;
    }
    // Cursors need the windowing system; tried again until it is there.
    if (!cursors) {
        // Both hot spots lie in the palm, which covers rows 15 to 25 in either shape.
        const HCURSOR open = Hand(false, 16, 17), closed = Hand(true, 16, 19);
        // One flag covers both cursors, so they are registered together or not at all.
        if (open && closed) {
            // 157 and 158 must match kOpenHand and kClosedHand in the drag handler.
            KyRegisterCursor(core, 157, open);
            KyRegisterCursor(core, 158, closed);
            cursors = true;
        }
    }
}

}  // namespace Ky
