/*
 * Draws text in OpenGL from glyphs that GDI rasterises on first use and that are kept in square
 * texture pages. Reset divides the pages into equal cells and chains them into a free list;
 * GetCharInfo looks a character up and, if it is missing, has CreateCharInfo fill a free cell or a
 * randomly evicted one. DrawTextW and DrawTextInRect split text into lines and pass them to
 * DrawText_impl, which draws a textured quad per character or only measures. Measuring may
 * rasterise too, so it also needs a current GL context, and without a successful Reset there is no
 * text output.
 */
#include <GL/glew.h>

#include "kyrender/KyvFontManager.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "kyfoundation/Random.h"
#include "kygl/Wgl.h"
#include "kyrender/KyvGLException.h"
#include "kyrender/KyvRenderingContext.h"

namespace Ky {

namespace {

constexpr const wchar_t* kDefaultFace = L"MS UI Gothic";

// A positive height asks GDI for the height of the whole character cell, ascent and descent
// included, so that a glyph fits the rows of its texture cell.
HFONT NewFont(int height, const wchar_t* face)
{
    return ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// White ink on black: the brightest channel is the glyph's coverage, kept as alpha so that blended text keeps its
// smoothed edges (a lit pixel made opaque thickens every stroke by its fringe). Inked texels are white and the rest
// transparent black, so that text drawn without blending still shows its glyphs on black cells.
std::uint32_t GlyphTexel(std::uint32_t bgrx)
{
    const std::uint32_t coverage = std::max({bgrx & 0xFFu, (bgrx >> 8) & 0xFFu, (bgrx >> 16) & 0xFFu});
    return coverage == 0 ? 0u : (coverage << 24) | 0xFFFFFFu;
}

}  // namespace

KyvFontManager::KyvFontManager(KyvRenderingContext* context) : m_context(context) {}

KyvFontManager::~KyvFontManager()
{
    DeletePages();
}

void KyvFontManager::DeletePages()
{
    // Page names mean nothing without their context.
    if (!wglGetCurrentContext()) return;
    for (unsigned int& name : m_pageTextures) {
        if (name == 0) continue;
        // GL itself unbinds a texture that is deleted while bound. Unbinding through the context
        // first keeps its cached status from naming a texture that no longer exists.
        if (m_context && m_context->GetCachedGLStatus().boundTexture2D == static_cast<int>(name))
            m_context->BindTexture2D(0);
        glDeleteTextures(1, &name);
        name = 0;
    }
}

bool KyvFontManager::Reset(const CString& faceName, int height, int pageCount)
{
    if (!wglGetCurrentContext()) return false;
    // A cell must fit a page and a page must exist: anything else would leave no cell to draw from.
    if (height < 1 || height > kPageSize || pageCount < 1) return false;
    m_pageCount = pageCount;
    m_fontHeight = height;
    // Must come before the assign below, which overwrites the old names.
    DeletePages();
    // A zero name marks a page without a texture; CreateCharInfo makes the texture when it fills
    // the first cell there.
    m_pageTextures.assign(static_cast<std::size_t>(pageCount), 0u);
    // Only whole cells are used. If a page had 256 texels a side, a height of 20 would give 12
    // cells in a row and 144 on the page.
    m_cellsPerRow = kPageSize / height;
    m_cellsPerPage = m_cellsPerRow * m_cellsPerRow;
    m_totalCells = m_cellsPerPage * pageCount;
    m_cells.assign(static_cast<std::size_t>(m_totalCells), CharInfo{});
    // Chains the cells in index order, 0 to 1 to 2 and so on. The last link would point past the
    // end and is replaced by -1, the end mark.
    for (int c = 0; c < m_totalCells; ++c) m_cells[c].nextFree = c + 1;
    m_cells.back().nextFree = -1;
    m_freeCell = 0;
    m_charMap.clear();
    m_rasterised = 0;
    m_font.DeleteObject();
    HFONT font = NewFont(height, faceName.GetString());
    // GDI substitutes another font for an unknown face, so this is reached only when creating the
    // font failed altogether.
    if (!font) font = NewFont(height, kDefaultFace);
    m_font.Attach(font);
    return true;
}

// Cells are numbered page by page and row by row within a page. With 12 cells in a row and 144 on
// a page, cell 170 is on page 1 with remainder 26, which is column 2 of row 2.
void KyvFontManager::IndexToPage(int cell, int& page, int& column, int& row) const
{
    page = cell / m_cellsPerPage;
    const int r = cell % m_cellsPerPage;
    column = r % m_cellsPerRow;
    row = r / m_cellsPerRow;
}

// Takes the head of the free list or, once that is used up, evicts a random cell. A CharInfo
// reference from an earlier GetCharInfo call may therefore describe another character after the
// next call.
int KyvFontManager::GetNewCell()
{
    if (m_freeCell != -1) {
        const int cell = m_freeCell;
        m_freeCell = m_cells[cell].nextFree;
        return cell;
    }
    // The min covers a random number equal to the upper bound, which would index one past the last
    // cell.
    const int victim = std::min(static_cast<int>(Random(0.0, static_cast<double>(m_totalCells))), m_totalCells - 1);
    // Without this the evicted character would still be found in the map and be drawn with the
    // glyph that replaces it.
    m_charMap.erase(m_cells[victim].character);
    return victim;
}

int KyvFontManager::CreateCharInfo(wchar_t ch)
{
    const int cell = GetNewCell();
    int page = 0, column = 0, row = 0;
    IndexToPage(cell, page, column, row);
    const int h = m_fontHeight;
    const int x = h * column, y = h * row;

    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = h;
    // A positive height makes the bitmap bottom-up: its first row in memory is the lowest line of
    // the glyph. The texture coordinates below are turned over to match.
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    const HWND desktop = ::GetDesktopWindow();
    const HDC screen = ::GetDC(desktop);
    void* bits = nullptr;
    const HBITMAP dib = ::CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC memory = ::CreateCompatibleDC(screen);
    SIZE extent{0, 0};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(h) * h, 0u);
    if (dib && memory && bits) {
        const HGDIOBJ oldBitmap = ::SelectObject(memory, dib);
        ::SetTextColor(memory, RGB(255, 255, 255));
        ::SetBkColor(memory, RGB(0, 0, 0));
        ::SetTextAlign(memory, 0);
        const HGDIOBJ oldFont = ::SelectObject(memory, static_cast<HFONT>(m_font));
        RECT rc{0, 0, h, h};
        ::DrawTextW(memory, &ch, 1, &rc, DT_NOPREFIX);
        ::GetTextExtentPoint32W(memory, &ch, 1, &extent);
        ::GdiFlush();
        // The flush above makes GDI finish its batched drawing before the bits are read. Rows of
        // 32-bit pixels need no padding, so they can be read as h * h consecutive values.
        const auto* src = static_cast<const std::uint32_t*>(bits);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = GlyphTexel(src[i]);
        ::SelectObject(memory, oldFont);
        ::SelectObject(memory, oldBitmap);
    }
    if (memory) ::DeleteDC(memory);
    ::ReleaseDC(desktop, screen);
    // A bitmap cannot be deleted while it is selected into a DC, hence the restored selection and
    // the deleted DC before this.
    if (dib) ::DeleteObject(dib);

    // The upload leaves the binding as it found it, so that measuring changes no GL state.
    const int bound = m_context->GetCachedGLStatus().boundTexture2D;
    // A reference, so that the name from glGenTextures is stored in the page list.
    unsigned int& texture = m_pageTextures[static_cast<std::size_t>(page)];
    if (texture == 0) {
        glGenTextures(1, &texture);
        m_context->BindTexture2D(texture);
        // Null data only reserves the page; the texels arrive cell by cell through
        // glTexSubImage2D.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPageSize, kPageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    } else {
        m_context->BindTexture2D(texture);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, h, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    m_context->BindTexture2D(static_cast<unsigned int>(bound));

    CharInfo& info = m_cells[static_cast<std::size_t>(cell)];
    info.inUse = true;
    info.character = ch;
    info.page = page;
    info.advance = static_cast<int>(extent.cx);
    info.left = static_cast<float>(x) / kPageSize;
    // Top is the larger coordinate because the glyph was stored bottom row first. With a page of
    // 256, a height of 20, column 2, row 1 and an advance of 12, left is 40/256, right 52/256, top
    // 40/256 and bottom 20/256.
    info.top = static_cast<float>(y + h) / kPageSize;
    info.right = static_cast<float>(x + info.advance) / kPageSize;
    info.bottom = static_cast<float>(y) / kPageSize;
    m_charMap[ch] = cell;
    ++m_rasterised;
    return cell;
}

const KyvFontManager::CharInfo& KyvFontManager::GetCharInfo(wchar_t ch)
{
    const auto found = m_charMap.find(ch);
    const int cell = found != m_charMap.end() ? found->second : CreateCharInfo(ch);
    return m_cells[static_cast<std::size_t>(cell)];
}

// Rasterises the character if it has no cell yet. Without cells the answer is 0, which also avoids
// the division by m_cellsPerPage.
int KyvFontManager::GetAdvance(wchar_t ch)
{
    return m_totalCells > 0 ? GetCharInfo(ch).advance : 0;
}

// Handles one line, up to a newline, the terminator or the first character that would pass
// maxRight; a maxRight below 1 sets no limit. lineEnd receives the place where it stopped, from
// which DrawTextW tells whether another line follows.
void KyvFontManager::DrawText_impl(const wchar_t* text, int x, int y, const float colour[4], bool measureOnly,
                                   CSize& size, int maxRight, const wchar_t** lineEnd)
{
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    const int viewportRight = vp[0] + vp[2];
    std::shared_ptr<void> screen;
    if (!measureOnly) {
        screen = m_context->SwitchScreenMode(nullptr);
        m_context->EnableTexture2D();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        // Multiplies the white glyph texels by the vertex colour, so the same cells serve text of
        // any colour.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    size = CSize(0, 0);
    const wchar_t* at = text;
    int pen = x;
    for (; *at && *at != L'\n'; ++at) {
        // Has to come before glBegin: a character without a cell is uploaded here, and texture
        // calls are not allowed inside a primitive.
        const CharInfo& info = GetCharInfo(*at);
        const int previous = pen;
        const int next = pen + info.advance;
        if (maxRight >= 1 && next > maxRight) break;
        // When drawing, the rest of a line that passes the viewport's right edge is skipped up to
        // its newline, so that the following lines still appear. Measuring goes on and counts the
        // full width, so the two modes can give different sizes.
        if (next > viewportRight) {
            if (!measureOnly) {
                while (*at && *at != L'\n') ++at;
                break;
            }
        } else if (!measureOnly && *at != L' ') {
            // Bound for every character, since neighbours in the text may lie on different pages.
            // A space gets no quad and only moves the pen.
            m_context->BindTexture2D(m_pageTextures[static_cast<std::size_t>(info.page)]);
            glBegin(GL_TRIANGLE_STRIP);
            glColor4fv(colour);
            glTexCoord2f(info.left, info.top);
            glVertex2i(previous, y);
            glTexCoord2f(info.left, info.bottom);
            glVertex2i(previous, y + m_fontHeight);
            glTexCoord2f(info.right, info.top);
            glVertex2i(next, y);
            glTexCoord2f(info.right, info.bottom);
            glVertex2i(next, y + m_fontHeight);
            glEnd();
        }
        pen = next;
        size.cx += info.advance;
        size.cy = m_fontHeight;
    }
    *lineEnd = at;
    if (!measureOnly) m_context->DisableTexture2D();
    screen.reset();
    KY_GL_CHECK();
}

void KyvFontManager::DrawTextW(const wchar_t* text, int x, int y, const float colour[4], bool measureOnly,
                               CRect* bounds)
{
    int right = x, bottom = y, lineY = y;
    if (text && m_totalCells > 0) {
        const wchar_t* line = text;
        for (;;) {
            CSize size;
            const wchar_t* end = line;
            DrawText_impl(line, x, lineY, colour, measureOnly, size, 0, &end);
            right = std::max(right, x + static_cast<int>(size.cx));
            bottom = std::max(bottom, lineY + static_cast<int>(size.cy));
            if (*end != L'\n') break;
            line = end + 1;
            lineY += m_fontHeight;
        }
    }
    if (bounds) *bounds = CRect(x, y, right, bottom);
}

// Breaks lines at newlines and before the character that would pass the right edge, in the middle
// of a word if need be: a width of 50 holds four characters of 12. The bounds enclose the lines
// that were placed.
void KyvFontManager::DrawTextInRect(const wchar_t* text, const CRect& rect, const float colour[4], DWORD format,
                                    bool measureOnly, CRect* bounds)
{
    CRect box(rect.left, rect.top, rect.left, rect.top);
    if (text && *text && m_totalCells > 0) {
        int lineY = rect.top;
        bool first = true;
        const wchar_t* line = text;
        for (;;) {
            const int available = rect.right - rect.left;
            int w = 0;
            const wchar_t* at = line;
            for (; *at && *at != L'\n'; ++at) {
                const int advance = GetCharInfo(*at).advance;
                if (available > 0 && w + advance > available) break;
                w += advance;
            }
            const int h = at != line ? m_fontHeight : 0;
            KY_GL_CHECK();
            // A line that does not fit whole above the bottom edge is left out, along with
            // everything after it.
            if (lineY + h > rect.bottom) break;
            int lineX = rect.left;
            if (format & DT_CENTER)
                lineX += (available - w) / 2;
            else if (format & DT_RIGHT)
                lineX = rect.right - w;
            box.bottom = lineY + h;
            if (first) {
                box.left = lineX;
                box.top = lineY;
                box.right = lineX + w;
                first = false;
            } else {
                box.left = std::min(static_cast<int>(box.left), lineX);
                box.right = std::max(static_cast<int>(box.right), lineX + w);
            }
            if (!measureOnly) {
                CSize size;
                const wchar_t* end = line;
                DrawText_impl(line, lineX, lineY, colour, false, size, rect.right, &end);
            }
            // A line that took no character ends the text. A character wider than the rectangle
            // would otherwise be tried again without end.
            if (h == 0 || at == line) break;
            if (*at == L'\n') {
                if (at[1] == L'\0') break;
                line = at + 1;
            } else if (*at == L'\0') {
                break;
            } else {
                // The character that did not fit starts the next line; unlike a newline it is not
                // skipped.
                line = at;
            }
            lineY += h;
        }
    }
    if (bounds) *bounds = box;
}

}  // namespace Ky
