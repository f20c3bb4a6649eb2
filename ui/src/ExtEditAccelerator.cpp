#include "kyui/ExtEditAccelerator.h"

#ifndef EM_SCROLLCARET
#define EM_SCROLLCARET 0x00B7
#endif

namespace KyUI {

IMPLEMENT_DYNAMIC(CExtEditAccelerator, CExtEdit)

BOOL CExtEditAccelerator::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd && ::GetKeyState(VK_CONTROL) < 0) {
        switch (pMsg->wParam) {
            case 'A':
                SetSel(0, -1);
                SendMessage(EM_SCROLLCARET, 0, 0);
                return TRUE;
            case 'C':
                Copy();
                return TRUE;
            case 'V':
                Paste();
                return TRUE;
            case 'X':
                Cut();
                return TRUE;
            case 'Z':
                Undo();
                return TRUE;
            default:
                break;
        }
    }
    return CExtEdit::PreTranslateMessage(pMsg);
}

}  // namespace KyUI
