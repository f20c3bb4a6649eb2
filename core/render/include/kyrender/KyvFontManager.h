#pragma once
// Screen text in a GL context: each character is rasterised once by GDI into a square cell of a 1024 x 1024
// texture page and drawn as one textured quad in window pixels. When every cell is taken, a random one is reused.
#include <afxwin.h>

#include <unordered_map>
#include <vector>

namespace Ky {

class KyvRenderingContext;

class KyvFontManager {
public:
    static constexpr int kPageSize = 1024;

    explicit KyvFontManager(KyvRenderingContext* context);
    virtual ~KyvFontManager();
    KyvFontManager(const KyvFontManager&) = delete;
    KyvFontManager& operator=(const KyvFontManager&) = delete;

    // Starts over with empty pages. Refused (false, nothing changed) without a current GL context, for a height
    // outside 1 to 1024 or fewer than one page.
    bool Reset(const CString& faceName, int height, int pageCount);

    // One or more lines from (x, y) downwards; bounds from (x, y) to the widest line's end and the last line's bottom.
    void DrawTextW(const wchar_t* text, int x, int y, const float colour[4], bool measureOnly, CRect* bounds);
    // Lines wrapped at characters within the rectangle, left, centred (DT_CENTER) or right (DT_RIGHT); lines
    // below the rectangle are neither drawn nor counted.
    void DrawTextInRect(const wchar_t* text, const CRect& rect, const float colour[4], DWORD format, bool measureOnly,
                        CRect* bounds);

    int GetFontHeight() const { return m_fontHeight; }
    int GetCellsPerRow() const { return m_cellsPerRow; }
    int GetTotalCells() const { return m_totalCells; }
    // Whether the character holds a cell now; how many characters were rasterised since the last Reset.
    bool HasCell(wchar_t ch) const { return m_charMap.count(ch) != 0; }
    std::size_t GetRasterisedCount() const { return m_rasterised; }
    int GetAdvance(wchar_t ch);

private:
    struct CharInfo {
        bool inUse = false;
        wchar_t character = 0;
        int page = 0;
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
        int advance = 0;
        int nextFree = -1;
    };

    int CreateCharInfo(wchar_t ch);
    const CharInfo& GetCharInfo(wchar_t ch);
    int GetNewCell();
    void IndexToPage(int cell, int& page, int& column, int& row) const;
    void DrawText_impl(const wchar_t* text, int x, int y, const float colour[4], bool measureOnly, CSize& size,
                       int maxRight, const wchar_t** lineEnd);
    void DeletePages();

    int m_freeCell = -1;
    std::vector<unsigned int> m_pageTextures;
    std::vector<CharInfo> m_cells;
    std::unordered_map<wchar_t, int> m_charMap;
    CFont m_font;
    int m_pageCount = 0;
    int m_fontHeight = 0;
    int m_cellsPerRow = 0;
    int m_cellsPerPage = 0;
    int m_totalCells = 0;
    KyvRenderingContext* m_context;
    std::size_t m_rasterised = 0;
};

}  // namespace Ky
