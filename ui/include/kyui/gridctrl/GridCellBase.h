/*
 * Defines what the grid may ask of a cell and supplies the parts that need no storage beyond one
 * word of state bits. Text, colours, fonts and the edit window are left to subclasses, while the
 * mouse and edit hooks do nothing until overridden. The grid is a friend, so it can call the
 * protected hooks directly. The state word is shared by selection, focus, fixed position and
 * editing rights, so its writers have to keep one another's bits.
 */
#pragma once
// The abstract cell of the grid control: its state bits, drawing, measuring and printing; the grid passes the
// cell's coordinates in, a cell does not know them.
#include <afxwin.h>

#include "kyui/gridctrl/CellRange.h"

namespace KyUI {

class CGridCtrl;

inline constexpr DWORD GV_STATE_FOCUSED = 0x0001;
inline constexpr DWORD GV_STATE_SELECTED = 0x0002;
inline constexpr DWORD GV_STATE_DROPHILITED = 0x0004;
inline constexpr DWORD GV_STATE_READONLY = 0x0008;
inline constexpr DWORD GV_STATE_FIXED = 0x0010;
inline constexpr DWORD GV_STATE_FIXEDROW = 0x0020;
inline constexpr DWORD GV_STATE_FIXEDCOL = 0x0040;
inline constexpr DWORD GV_STATE_MODIFIED = 0x0080;
// Has meaning together with GV_STATE_SELECTED; see IsHalfSelected.
inline constexpr DWORD GV_STATE_HALFSELECTED = 0x0100;

class CGridCellBase : public CObject {
    DECLARE_DYNAMIC(CGridCellBase)
    friend class CGridCtrl;

public:
    CGridCellBase();
    ~CGridCellBase() override;

    virtual void SetText(LPCTSTR szText) = 0;
    virtual void SetImage(int nImage) = 0;
    virtual void SetData(LPARAM lParam) = 0;
    // Replaces the whole word. To add a bit, combine it with GetState first: writing 0x0008 over
    // 0x0002 makes the cell read-only but drops its selection.
    virtual void SetState(DWORD nState) { m_nState = nState; }
    virtual void SetFormat(DWORD nFormat) = 0;
    virtual void SetTextClr(COLORREF clr) = 0;
    virtual void SetBackClr(COLORREF clr) = 0;
    virtual void SetFont(const LOGFONT* plf) = 0;
    virtual void SetMargin(UINT nMargin) = 0;
    virtual void SetGrid(CGridCtrl* pGrid) = 0;
    virtual void SetCoords(int nRow, int nCol) = 0;

    virtual LPCTSTR GetText() const = 0;
    virtual LPCTSTR GetTipText() const { return GetText(); }
    virtual int GetImage() const = 0;
    virtual LPARAM GetData() const = 0;
    virtual DWORD GetState() const { return m_nState; }
    virtual DWORD GetFormat() const = 0;
    virtual COLORREF GetTextClr() const = 0;
    virtual COLORREF GetBackClr() const = 0;
    virtual LOGFONT* GetFont() const = 0;
    virtual CFont* GetFontObject() const = 0;
    virtual CGridCtrl* GetGrid() const = 0;
    virtual CWnd* GetEditWnd() const = 0;
    virtual UINT GetMargin() const = 0;
    virtual CGridCellBase* GetDefaultCell() const;

    virtual BOOL IsDefaultFont() const = 0;
    virtual BOOL IsEditing() const = 0;
    // These tests return the masked bit, not 1: IsFixed gives 0x0010 for a fixed cell. Compare
    // with zero, not with TRUE.
    virtual BOOL IsFocused() const { return m_nState & GV_STATE_FOCUSED; }
    virtual BOOL IsFixed() const { return m_nState & GV_STATE_FIXED; }
    virtual BOOL IsFixedCol() const { return m_nState & GV_STATE_FIXEDCOL; }
    virtual BOOL IsFixedRow() const { return m_nState & GV_STATE_FIXEDROW; }
    virtual BOOL IsSelected() const { return m_nState & GV_STATE_SELECTED; }
    virtual BOOL IsHalfSelected() const
    {
        // Both bits are required: 0x0102 passes, 0x0100 or 0x0002 alone does not.
        return (m_nState & (GV_STATE_SELECTED | GV_STATE_HALFSELECTED)) == (GV_STATE_SELECTED | GV_STATE_HALFSELECTED);
    }
    virtual BOOL IsReadOnly() const { return m_nState & GV_STATE_READONLY; }
    virtual BOOL IsModified() const { return m_nState & GV_STATE_MODIFIED; }
    virtual BOOL IsDropHighlighted() const { return m_nState & GV_STATE_DROPHILITED; }

    virtual void operator=(const CGridCellBase& cell);
    // Clears the fixed bits along with the selection and focus, so a header cell that is reset
    // needs them set again.
    virtual void Reset() { m_nState = 0; }
    virtual BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE);
    virtual BOOL GetTextRect(LPRECT pRect);
    virtual BOOL GetTipTextRect(LPRECT pRect) { return GetTextRect(pRect); }
    virtual CSize GetTextExtent(LPCTSTR str, CDC* pDC = nullptr);
    virtual CSize GetCellExtent(CDC* pDC);
    virtual BOOL Edit(int nRow, int nCol, CRect rect, CPoint point, UINT nID, UINT nChar);
    // Accepts any text by default; a cell type that restricts its input overrides this.
    virtual BOOL ValidateEdit(LPCTSTR) { return TRUE; }
    virtual void EndEdit() {}
    virtual BOOL PrintCell(CDC* pDC, int nRow, int nCol, CRect rect);

    LRESULT SendMessageToParent(int nRow, int nCol, int nMessage);

protected:
    virtual void OnEndEdit() {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseOver() {}
    virtual void OnMouseLeave() {}
    virtual void OnClick(CPoint) {}
    virtual void OnClickDown(CPoint) {}
    virtual void OnRClick(CPoint) {}
    virtual void OnDblClick(CPoint) {}
    virtual BOOL OnSetCursor();

    DWORD m_nState = 0;
};

}  // namespace KyUI
