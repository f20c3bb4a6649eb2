#pragma once
// The base of the objects through which a view hands mouse and key input to the application. Every
// hook is inert; a true result tells the view that the tool consumed the event.
#include <atltypes.h>
#include <windows.h>

class CWnd;
class ON_BoundingBox;

namespace Ky {

class KyvView;
class KyvRenderingContext;

class KycTool {
public:
    KycTool() = default;
    KycTool(const KycTool&) = delete;
    KycTool& operator=(const KycTool&) = delete;
    virtual ~KycTool();

    virtual void OnBeginTool() {}
    virtual void OnEndTool() {}
    virtual void OnDraw(KyvRenderingContext*) {}
    virtual void OnInitializedDocument() {}
    virtual bool OnMouseMove(UINT, CPoint) { return false; }
    // The pointer left the view.
    virtual bool OnMouseLeave() { return false; }
    virtual bool OnMouseWheel(UINT, short, CPoint) { return false; }
    virtual bool OnLButtonDown(UINT, CPoint) { return false; }
    virtual bool OnLButtonUp(UINT, CPoint) { return false; }
    virtual bool OnLButtonDblClk(UINT, CPoint) { return false; }
    virtual bool OnRButtonDown(UINT, CPoint) { return false; }
    virtual bool OnRButtonUp(UINT, CPoint) { return false; }
    virtual bool OnRButtonDblClk(UINT, CPoint) { return false; }
    virtual bool OnMButtonDown(UINT, CPoint) { return false; }
    virtual bool OnMButtonUp(UINT, CPoint) { return false; }
    virtual bool OnMButtonDblClk(UINT, CPoint) { return false; }
    // Key, repeat count, flags.
    virtual bool OnKeyDown(UINT, UINT, UINT) { return false; }
    virtual bool OnKeyUp(UINT, UINT, UINT) { return false; }
    // Window, hit-test code, mouse message.
    virtual bool OnSetCursor(CWnd*, UINT, UINT) { return false; }
    virtual bool OnChangeCursor() { return false; }
    // The model's box in, the box the tool wants to be fitted out.
    virtual bool OnCalcBoundingBox(ON_BoundingBox const&, ON_BoundingBox&) { return false; }

    // The view the tool is attached to; set by the view.
    KyvView* GetView() const { return m_pView; }
    void SetView(KyvView* pView) { m_pView = pView; }

private:
    KyvView* m_pView = nullptr;
};

}  // namespace Ky
