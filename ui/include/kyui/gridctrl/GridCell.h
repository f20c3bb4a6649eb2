/*
 * Stores what one cell shows and how it looks, starting with values that mean "not set here" for
 * format, colours, font and margin. Some getters are plain reads while others are overridden out
 * of line, so a caller may still receive CLR_DEFAULT as a colour and has to resolve it. The
 * default cell reuses the same storage, adds a size and a style word, and answers with its own
 * font.
 */
#pragma once
// The ordinary grid cell (text, image, data, format, colours, own font, margin) and the default cells whose
// values ordinary cells fall back to.
#include "kyui/gridctrl/GridCellBase.h"

namespace KyUI {

class CInPlaceEdit;

class CGridCell : public CGridCellBase {
    DECLARE_DYNCREATE(CGridCell)
    friend class CGridCtrl;

public:
    CGridCell();
    ~CGridCell() override;
    CGridCell(const CGridCell&) = delete;
    // Assignment goes through the base operator, as the class holds raw pointers (font, grid, edit
    // window) that a memberwise copy would share between two cells.
    void operator=(const CGridCell& cell)
    {
        if (this != &cell) CGridCellBase::operator=(cell);
    }
    using CGridCellBase::operator=;

    // A null text is stored as an empty one, so GetText always has a string to return. The pointer
    // GetText returns lasts until the text is next changed.
    void SetText(LPCTSTR szText) override { m_strText = szText ? szText : L""; }
    void SetImage(int nImage) override { m_nImage = nImage; }
    void SetData(LPARAM lParam) override { m_lParam = lParam; }
    void SetGrid(CGridCtrl* pGrid) override { m_pGrid = pGrid; }
    void SetFormat(DWORD nFormat) override { m_nFormat = nFormat; }
    void SetTextClr(COLORREF clr) override { m_crFgClr = clr; }
    void SetBackClr(COLORREF clr) override { m_crBkClr = clr; }
    void SetFont(const LOGFONT* plf) override;
    void SetMargin(UINT nMargin) override { m_nMargin = nMargin; }
    CWnd* GetEditWnd() const override;
    void SetCoords(int, int) override {}

    LPCTSTR GetText() const override { return m_strText.GetString(); }
    int GetImage() const override { return m_nImage; }
    LPARAM GetData() const override { return m_lParam; }
    CGridCtrl* GetGrid() const override { return m_pGrid; }
    DWORD GetFormat() const override;
    // CLR_DEFAULT is handed out as it is; no default cell is consulted here.
    COLORREF GetTextClr() const override { return m_crFgClr; }
    COLORREF GetBackClr() const override { return m_crBkClr; }
    LOGFONT* GetFont() const override;
    CFont* GetFontObject() const override;
    UINT GetMargin() const override;

    BOOL IsEditing() const override { return m_bEditing; }
    // A cell has its own font exactly while m_plfFont is set.
    BOOL IsDefaultFont() const override { return m_plfFont == nullptr; }
    void Reset() override;

    BOOL Edit(int nRow, int nCol, CRect rect, CPoint point, UINT nID, UINT nChar) override;
    void EndEdit() override;

protected:
    void OnEndEdit() override;

    CString m_strText;
    LPARAM m_lParam = 0;
    int m_nImage = -1;
    DWORD m_nFormat = 0xFFFFFFFF;
    COLORREF m_crFgClr = CLR_DEFAULT;
    COLORREF m_crBkClr = CLR_DEFAULT;
    LOGFONT* m_plfFont = nullptr;
    UINT m_nMargin = 0xFFFFFFFF;
    BOOL m_bEditing = FALSE;
    CGridCtrl* m_pGrid = nullptr;
    CWnd* m_pEditWnd = nullptr;
};

class CGridDefaultCell : public CGridCell {
    DECLARE_DYNCREATE(CGridDefaultCell)

public:
    CGridDefaultCell();
    ~CGridDefaultCell() override;

    DWORD GetStyle() const { return m_dwStyle; }
    void SetStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    // The extra word and the style share m_dwStyle, so setting one changes the other.
    virtual DWORD GetExtraWord() const { return m_dwStyle; }
    virtual void SetExtraWord(DWORD dw) { m_dwStyle = dw; }
    virtual int GetWidth() const { return m_Size.cx; }
    virtual int GetHeight() const { return m_Size.cy; }
    virtual void SetWidth(int nWidth) { m_Size.cx = nWidth; }
    virtual void SetHeight(int nHeight) { m_Size.cy = nHeight; }

    void SetFont(const LOGFONT* plf) override;
    // The read-only bit is added on each read and not stored, so SetState cannot take it away.
    DWORD GetState() const override { return CGridCell::GetState() | GV_STATE_READONLY; }
    LOGFONT* GetFont() const override { return m_plfFont; }
    CFont* GetFontObject() const override;

protected:
    CSize m_Size;
    CFont m_Font;
    DWORD m_dwStyle = 0;
};

}  // namespace KyUI
