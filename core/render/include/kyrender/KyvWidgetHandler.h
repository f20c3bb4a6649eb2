/*
 * Supplies input hooks that a widget can delegate to through the handler it holds. The button,
 * move, wheel and key defaults return false, so a derived handler overrides just the messages it
 * wants. The link back to the widget is set through OnSetParentWidget and read through
 * GetParentWidget.
 */
#pragma once
// Ky::KyvWidgetHandler: a replacement of a widget's input behaviour.
#include <atltypes.h>
#include <windows.h>

#include <memory>

class CWnd;

namespace Ky {

class KyvWidget;

class KyvWidgetHandler {
public:
    KyvWidgetHandler() = default;
    virtual ~KyvWidgetHandler() = default;
    KyvWidgetHandler(const KyvWidgetHandler&) = delete;
    KyvWidgetHandler& operator=(const KyvWidgetHandler&) = delete;

    // An override must call this version, or GetParentWidget keeps returning null.
    virtual void OnSetParentWidget(std::shared_ptr<KyvWidget> parent) { m_parent = parent; }
    virtual bool IsHit(CPoint point);
    virtual void OnActivate(UINT state);
    virtual bool OnLButtonDown(UINT, CPoint) { return false; }
    virtual bool OnLButtonUp(UINT, CPoint) { return false; }
    virtual bool OnLButtonDblClk(UINT, CPoint) { return false; }
    virtual bool OnRButtonDown(UINT, CPoint) { return false; }
    virtual bool OnRButtonUp(UINT, CPoint) { return false; }
    virtual bool OnRButtonDblClk(UINT, CPoint) { return false; }
    virtual bool OnMButtonDown(UINT, CPoint) { return false; }
    virtual bool OnMButtonUp(UINT, CPoint) { return false; }
    virtual bool OnMButtonDblClk(UINT, CPoint) { return false; }
    virtual bool OnMouseMove(UINT, CPoint) { return false; }
    virtual bool OnMouseWheel(UINT, short, CPoint) { return false; }
    virtual bool OnKeyDown(UINT, UINT, UINT) { return false; }
    virtual bool OnKeyUp(UINT, UINT, UINT) { return false; }
    virtual bool OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    // Null before a parent is set and after the widget is destroyed, so test the result; holding
    // it keeps the widget alive meanwhile.
    std::shared_ptr<KyvWidget> GetParentWidget() const { return m_parent.lock(); }

private:
    // Weak because the widget already owns its handler by shared_ptr.
    std::weak_ptr<KyvWidget> m_parent;
};

}  // namespace Ky
