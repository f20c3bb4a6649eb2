#pragma once
// The title tip: a small pop-up over a cell that shows the cell's whole text when it is cut off. It takes no
// input: clicks and the wheel go to the cell below, and the grid hides it when the pointer leaves the cell or a
// key is pressed.
#include <afxwin.h>

#define TITLETIP_CLASSNAME L"ZTitleTip"

namespace KyUI {

class CTitleTip : public CWnd {
public:
    CTitleTip();
    ~CTitleTip() override;

    virtual BOOL Create(CWnd* pParentWnd);
    // rectTitle and lpHoverRect are in the parent's client coordinates.
    void Show(CRect rectTitle, LPCTSTR lpszTitleText, int xoffset = 0, LPRECT lpHoverRect = nullptr,
              const LOGFONT* lpLogFont = nullptr, COLORREF crTextClr = CLR_DEFAULT, COLORREF crBackClr = CLR_DEFAULT);
    void Hide();
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    CWnd* GetParentWnd() const { return m_pParentWnd; }
    void SetParentWnd(CWnd* pParentWnd) { m_pParentWnd = pParentWnd; }
    // The pointer moved over the parent (its client coordinates): outside the hover rectangle the tip hides.
    void OnParentMouseMove(UINT nFlags, CPoint point);
    // The text shown (with its surrounding spaces) and whether the tip is up.
    const CString& GetShownText() const { return m_strShown; }
    BOOL IsShown() const { return m_hWnd && IsWindowVisible(); }

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CWnd* m_pParentWnd = nullptr;
    CRect m_rectTitle;
    // In the parent's client coordinates: the tip itself takes no pointer input.
    CRect m_rectHover;
    DWORD m_dwLastLButtonDown = 0xFFFFFFFF;
    DWORD m_dwDblClickMsecs;
    BOOL m_bCreated = FALSE;
    // What the tip paints (Qt draws only in paint events, so the text is kept for them).
    CString m_strShown;
    LOGFONT m_lf{};
    bool m_bOwnFont = false;
    COLORREF m_crText = CLR_DEFAULT;
    COLORREF m_crBack = CLR_DEFAULT;
};

}  // namespace KyUI
