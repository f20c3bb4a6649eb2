#pragma once
// Turns the Qt events of a window's widget (and of a hosted native window) into its messages.
#include "afxwin/Wnd.h"

class QObject;
class QWidget;

namespace KyWin {

QObject* MakeEventRouter(CWnd* wnd);
// The router forgets its window: from now on every event passes it by.
void DetachEventRouter(QObject* router);
// The widget of a destroyed window lives on until Qt deletes it, and its views still point into the window object:
// every event still queued for it or its children, or sent to them meanwhile, is dropped.
void DropEventsUntilDeleted(QWidget* widget);
// The window whose widget this is, or null.
CWnd* WndFromWidget(const QWidget* widget);
void BindWidget(QWidget* widget, CWnd* wnd);
void UnbindWidget(QWidget* widget);
// Virtual key of a Qt key; 0 when Windows has none.
UINT VirtualKeyFromQt(int qtKey, bool keypad = false);
// '0'..'9' for a key of the digit row by its XKB key code, else 0: with Shift such a key comes as its sign ('#' for 3
// on many layouts), while Windows names the key, so Ctrl+Shift+3 accelerators see '3'.
UINT DigitRowKey(unsigned int nativeScanCode);
// Pressed keys and buttons as GetKeyState sees them.
void NoteKey(UINT vk, bool down);
// The window that the mouse is over (the one a SetCursor call changes).
void NoteCursorWindow(CWnd* wnd);
CWnd* CursorWindow();

}  // namespace KyWin
