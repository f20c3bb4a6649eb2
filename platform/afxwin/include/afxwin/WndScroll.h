#pragma once
// Window scroll bars (WS_HSCROLL, WS_VSCROLL) on Qt scroll bars that send WM_HSCROLL and WM_VSCROLL, the system
// metrics and settings that go with them, the messages of dialog keys, input methods and system changes, and what
// a control that draws outside its paint event needs here: such drawing is never shown, so it invalidates instead,
// and a sizing band is an overlay moved with the pointer (XOR drawing and ClipCursor have no counterpart).
#include "afxwin/Control.h"
#include "afxwin/Gdi.h"

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003

typedef struct tagSCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

// System metrics of the scroll bars and borders (the width of Qt's scroll bars, one-pixel borders).
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CXBORDER 5
#define SM_CYBORDER 6

// System settings: the wheel's lines per notch (Qt's wheelScrollLines) and the non-client metrics, whose message
// font is the application's font.
#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_GETWHEELSCROLLLINES 0x0068
#define WHEEL_PAGESCROLL 0xFFFFFFFFu

typedef struct tagNONCLIENTMETRICSW {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
    int iPaddedBorderWidth;
} NONCLIENTMETRICSW, NONCLIENTMETRICS, *LPNONCLIENTMETRICSW;

// Qt's palette and font changes reach every window as WM_SYSCOLORCHANGE and WM_SETTINGCHANGE; committed
// input-method text as one WM_IME_CHAR per character.
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SETTINGCHANGE 0x001A
#define WM_WININICHANGE WM_SETTINGCHANGE
#define WM_IME_CHAR 0x0286

// WM_GETDLGCODE: what a dialog's child wants of the keys the dialog would otherwise handle itself.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_WANTCHARS 0x0080

#define ON_WM_GETDLGCODE() KY_WM_ENTRY(WM_GETDLGCODE, return self->ThisClass::OnGetDlgCode();)
#define ON_WM_SYSCOLORCHANGE() KY_WM_ENTRY(WM_SYSCOLORCHANGE, self->ThisClass::OnSysColorChange(); return 0;)
#define ON_WM_SETTINGCHANGE()                                                                               \
    KY_WM_ENTRY(WM_SETTINGCHANGE, self->ThisClass::OnSettingChange(static_cast<UINT>(call.wParam),          \
                                                                   reinterpret_cast<LPCTSTR>(call.lParam)); \
                return 0;)

#ifndef VK_F2
#define VK_F2 0x71
#define VK_F3 0x72
#endif

// Window class styles.
#ifndef CS_VREDRAW
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#endif

// Whether the clipboard (Qt's) holds text in a format: CF_TEXT and CF_UNICODETEXT both ask for text.
#ifndef CF_TEXT
#define CF_TEXT 1
#define CF_UNICODETEXT 13
#endif
BOOL IsClipboardFormatAvailable(UINT format);

int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL bRedraw);
BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi);
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
int GetScrollPos(HWND hWnd, int nBar);
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);
BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows);
// ClipCursor has no counterpart here: it answers FALSE and callers keep the pointer's point in bounds themselves.
BOOL ClipCursor(const RECT* lpRect);

class CResourceException : public CSimpleException {
    DECLARE_DYNAMIC(CResourceException)

public:
    using CSimpleException::CSimpleException;

protected:
    CString KyMessage() const override;
};
[[noreturn]] void AfxThrowResourceException();

// Whether drawing on this DC is never shown: a window DC taken outside the window's paint event.
BOOL KyDrawsUnseen(HDC hDC);
// A sizing band over the client area of a window (client coordinates), drawn above its contents; null hides it.
void KySetSizingBand(HWND hWnd, const RECT* lpRect);
// The band's rectangle; FALSE when none is shown.
BOOL KyGetSizingBand(HWND hWnd, LPRECT lpRect);
// Qt side: the scroll bar widget of a window's bar (null when the window has none yet).
class QScrollBar;
QScrollBar* KyScrollBarWidget(HWND hWnd, int nBar);
// Committed input-method text reaches the window as WM_IME_CHAR.
void KyEnableImeChar(HWND hWnd);
