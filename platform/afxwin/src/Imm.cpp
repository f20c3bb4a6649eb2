// Input contexts over the widgets' input-method attribute.
#include "imm.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>

#include "afxwin/Wnd.h"

namespace {

// QPointer turns null by itself when Qt deletes the widget, so a context may outlive its window.
struct InputContext {
    HWND window = nullptr;
    QPointer<QWidget> widget;
};

std::map<HIMC, InputContext>& Contexts()
{
    static auto* contexts = new std::map<HIMC, InputContext>;
    return *contexts;
}

// The widget while its window still lives (a destroyed window's widget may wait for deletion).
QWidget* WidgetOf(HIMC hIMC)
{
    auto it = Contexts().find(hIMC);
    if (it == Contexts().end()) return nullptr;
    CWnd* wnd = CWnd::FromHandle(it->second.window);
    QWidget* widget = it->second.widget.data();
    // The window must still be registered, the widget still exist, and the two still belong
    // together; otherwise the context counts as dead.
    return wnd && widget && wnd->KyWidget() == widget ? widget : nullptr;
}

}  // namespace

HIMC ImmGetContext(HWND hWnd)
{
    static std::uintptr_t next = 0x50000;
    CWnd* wnd = CWnd::FromHandle(hWnd);
    QWidget* widget = wnd ? wnd->KyWidget() : nullptr;
    if (!widget) return nullptr;
    // Handles are plain counters, the first being 0x50004, and are not reused. Each call makes a
    // new entry, so every ImmGetContext needs its own ImmReleaseContext.
    HIMC h = reinterpret_cast<HIMC>(next += 4);
    Contexts()[h] = InputContext{hWnd, widget};
    return h;
}

BOOL ImmReleaseContext(HWND hWnd, HIMC hIMC)
{
    auto it = Contexts().find(hIMC);
    // A context can be released only through the window it was obtained for.
    if (it == Contexts().end() || it->second.window != hWnd) return FALSE;
    Contexts().erase(it);
    return TRUE;
}

BOOL ImmGetOpenStatus(HIMC hIMC)
{
    QWidget* widget = WidgetOf(hIMC);
    return widget && widget->testAttribute(Qt::WA_InputMethodEnabled) ? TRUE : FALSE;
}

BOOL ImmSetOpenStatus(HIMC hIMC, BOOL fOpen)
{
    QWidget* widget = WidgetOf(hIMC);
    if (!widget) return FALSE;
    // The attribute itself holds the open state, which ImmGetOpenStatus reads back.
    widget->setAttribute(Qt::WA_InputMethodEnabled, fOpen != FALSE);
    // The input method follows the focus widget's attribute only when told.
    if (widget->hasFocus() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    return TRUE;
}
