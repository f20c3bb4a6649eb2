// The device-context members of CWnd.
#include "afxwin/DC.h"
#include "afxwin/Wnd.h"

#ifndef WM_SETFONT
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#endif

CDC* CWnd::GetDC()
{
    // The :: picks the global function; unqualified, the name would find this member, which takes
    // no arguments.
    return CDC::FromHandle(::GetDC(m_hWnd));
}
CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}
int CWnd::ReleaseDC(CDC* pDC)
{
    // A null pDC yields 0 before m_hDC is read.
    return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}
CDC* CWnd::BeginPaint(tagPAINTSTRUCT* lpPaint)
{
    return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint));
}
void CWnd::EndPaint(tagPAINTSTRUCT* lpPaint)
{
    ::EndPaint(m_hWnd, lpPaint);
}

HWND GetDesktopWindow()
{
    return nullptr;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    // Only the handle travels, in wParam, with the redraw flag in lParam.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(KyHandle(pFont)), bRedraw);
}

CFont* CWnd::GetFont() const
{
    // The cast is needed because SendMessage is not const.
    return CFont::FromHandle(reinterpret_cast<HFONT>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT)));
}
