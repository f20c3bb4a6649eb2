// The bitmaps, cursors of the tree controls, drawn here and registered under the UI library's resource ids.
#include "ControlImages.h"

#include <afxwin.h>
#include <atlimage.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "ControlResourceIds.h"
#include "kyui/UIModule.h"

namespace KyUI {

namespace {

enum Ink : BYTE { Black, White, Grey, DarkGrey, DarkBlue, Yellow, Red, Blue, Brown, Clear };
constexpr COLORREF kPalette[] = {RGB(0, 0, 0),     RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                 RGB(0, 0, 128),   RGB(255, 224, 32),  RGB(220, 0, 0),     RGB(0, 64, 255),
                                 RGB(176, 128, 0), RGB(0, 0, 0)};

// An 8-bit picture over the palette above.
class Canvas {
public:
    Canvas(int width, int height, Ink background) : m_w(width), m_h(height), m_pixels(width * height, background) {}
    void Set(int x, int y, Ink ink)
    {
        if (x >= 0 && y >= 0 && x < m_w && y < m_h) m_pixels[y * m_w + x] = ink;
    }
    Ink Get(int x, int y) const { return x >= 0 && y >= 0 && x < m_w && y < m_h ? m_pixels[y * m_w + x] : Clear; }
    void Fill(int x0, int y0, int x1, int y1, Ink ink)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Set(x, y, ink);
    }
    void Frame(int x0, int y0, int x1, int y1, Ink ink)
    {
        for (int x = x0; x <= x1; ++x) Set(x, y0, ink), Set(x, y1, ink);
        for (int y = y0; y <= y1; ++y) Set(x0, y, ink), Set(x1, y, ink);
    }
    void Line(double x0, double y0, double x1, double y1, double halfWidth, Ink ink)
    {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
                double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
                t = t < 0 ? 0 : t > 1 ? 1 : t;
                if (std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= halfWidth) Set(x, y, ink);
            }
    }
    // The grey tick of a check box: two strokes from the left middle down and up to the right.
    void Tick(int left, int top, int size, Ink ink)
    {
        const double s = size;
        Line(left + s * 0.2, top + s * 0.5, left + s * 0.42, top + s * 0.72, 0.75, ink);
        Line(left + s * 0.42, top + s * 0.72, left + s * 0.8, top + s * 0.28, 0.75, ink);
    }

    HBITMAP Make() const
    {
        CImage image;
        if (!image.Create(m_w, m_h, 8)) return nullptr;
        std::array<RGBQUAD, std::size(kPalette)> table{};
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = RGBQUAD{GetBValue(kPalette[i]), GetGValue(kPalette[i]), GetRValue(kPalette[i]), 0};
        image.SetColorTable(0, static_cast<UINT>(table.size()), table.data());
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) image.SetPixelIndexed(x, y, m_pixels[y * m_w + x]);
        return image.Detach();
    }
    // Clear pixels are see-through (white in the mask).
    HBITMAP MakeMask() const
    {
        Canvas mask(m_w, m_h, Black);
        for (int i = 0; i < m_w * m_h; ++i) mask.m_pixels[i] = m_pixels[i] == Clear ? White : Black;
        return mask.Make();
    }

private:
    int m_w, m_h;
    std::vector<Ink> m_pixels;
};

// The grey tick on grey in a dark blue frame.
HBITMAP GreyCheck(int width, int height)
{
    Canvas c(width, height, Grey);
    c.Frame(0, 0, width - 1, height - 1, DarkBlue);
    const int size = std::min(width, height);
    c.Tick((width - size) / 2, (height - size) / 2, size, DarkGrey);
    return c.Make();
}

// 0 a yellow box with a red outline, 1 the same crossed by a blue band, 2 a yellow folder; black is the mask.
HBITMAP AssemblyIcons()
{
    Canvas c(48, 16, Black);
    for (int i = 0; i < 2; ++i) {
        const int x = i * 16;
        c.Fill(x + 2, 3, x + 13, 12, Yellow);
        c.Frame(x + 2, 3, x + 13, 12, Red);
    }
    c.Fill(16 + 3, 7, 16 + 12, 8, Blue);
    c.Fill(32 + 1, 3, 32 + 6, 4, Brown);
    c.Fill(32 + 1, 5, 32 + 14, 13, Brown);
    c.Fill(32 + 2, 6, 32 + 13, 12, Yellow);
    return c.Make();
}

// The arrow of a cursor with its tip at (x, y): white in a black rim.
void Arrow(Canvas& c, int x, int y)
{
    static const char* const kShape[] = {
        "X",        "XX",       "X.X",       "X..X",       "X...X",       "X....X",
        "X.....X",  "X......X", "X.......X", "X........X", "X.....XXXXX", "X..X..X",
        "X.X X..X", "XX  X..X", "X    X..X", "     X..X",  "      XX",
    };
    for (int row = 0; row < static_cast<int>(std::size(kShape)); ++row)
        for (int col = 0; kShape[row][col]; ++col) {
            const char p = kShape[row][col];
            if (p == 'X') c.Set(x + col, y + row, Black);
            if (p == '.') c.Set(x + col, y + row, White);
        }
}

HCURSOR MakeCursor(const Canvas& c, int hotX, int hotY)
{
    const HBITMAP color = c.Make(), mask = c.MakeMask();
    ICONINFO info{FALSE, static_cast<DWORD>(hotX), static_cast<DWORD>(hotY), mask, color};
    const HCURSOR cursor = color && mask ? ::CreateIconIndirect(&info) : nullptr;
    if (color) ::DeleteObject(color);
    if (mask) ::DeleteObject(mask);
    return cursor;
}

// An arrow with a plus sign in a small white box below right of it.
HCURSOR CopyCursor()
{
    Canvas c(32, 32, Clear);
    Arrow(c, 2, 4);
    c.Fill(14, 18, 24, 28, White);
    c.Frame(14, 18, 24, 28, Black);
    c.Fill(16, 22, 22, 24, Black);
    c.Fill(18, 20, 20, 26, Black);
    return MakeCursor(c, 2, 4);
}

// An arrow crossed by a red X.
HCURSOR NoDropCursor()
{
    Canvas c(32, 32, Clear);
    Arrow(c, 0, 0);
    c.Line(1, 1, 15, 15, 1.2, Red);
    c.Line(15, 1, 1, 15, 1.2, Red);
    return MakeCursor(c, 0, 0);
}

void RegisterBitmap(UINT id, HBITMAP bitmap)
{
    if (!bitmap) return;
    KyRegisterBitmapResource(GetKyrandelUIInstanceHandle(), id, bitmap);
    ::DeleteObject(bitmap);
}

// Bitmaps need no windowing system: they are there from the start.
const bool g_bitmaps = [] {
    RegisterBitmap(IDB_KYUI_GREY_CHECK, GreyCheck(13, 11));
    RegisterBitmap(IDB_KYUI_GREY_CHECK_IMAGELIST, GreyCheck(12, 12));
    RegisterBitmap(IDB_KYUI_ASSEMBLY_ICONS, AssemblyIcons());
    return true;
}();

}  // namespace

void RegisterControlCursors()
{
    // Cursors need the windowing system; tried again until it is there.
    static std::mutex mutex;
    static bool done = false;
    std::lock_guard lock(mutex);
    if (done) return;
    const HCURSOR copy = CopyCursor(), no = NoDropCursor();
    if (!copy || !no) return;
    KyRegisterCursor(GetKyrandelUIInstanceHandle(), IDC_KYUI_DRAG_COPY, copy);
    KyRegisterCursor(GetKyrandelUIInstanceHandle(), IDC_KYUI_DRAG_NO, no);
    done = true;
}

}  // namespace KyUI
