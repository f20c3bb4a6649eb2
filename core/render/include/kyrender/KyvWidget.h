/*
 * Keeps the state shared by screen-space elements: rectangle, view, depth, active flag, input
 * handler, parent and fade. Input arrives through virtual calls whose bool result says whether the
 * message was taken, which a holder uses to stop at the first active child that takes it. The
 * visibility and 3D box calls are non-virtual fronts for On... hooks, so a group can answer for
 * its children.
 */
#pragma once
// Ky::KyvWidget: a screen-space element over a 3D view that takes input before the current tool and can fade.
#include <atltypes.h>
#include <windows.h>

#include <memory>

class CWnd;
class ON_BoundingBox;

namespace Ky {

class KyvView;
class KyvRenderingContext;
class KyvVisibility;
class KyvWidgetHandler;

// shared_from_this works only once a shared_ptr owns the widget; calling it in a constructor
// throws std::bad_weak_ptr.
class KyvWidget : public std::enable_shared_from_this<KyvWidget> {
public:
    explicit KyvWidget(const CRect& rect);
    // Pure only to make the class abstract; it still needs a definition, because every derived
    // destructor calls it.
    virtual ~KyvWidget() = 0;
    KyvWidget(const KyvWidget&) = delete;
    KyvWidget& operator=(const KyvWidget&) = delete;

    virtual void SetView(KyvView* view);
    virtual bool OnLButtonDown(UINT flags, CPoint point);
    virtual bool OnLButtonUp(UINT flags, CPoint point);
    virtual bool OnLButtonDblClk(UINT flags, CPoint point);
    virtual bool OnRButtonDown(UINT flags, CPoint point);
    virtual bool OnRButtonUp(UINT flags, CPoint point);
    virtual bool OnRButtonDblClk(UINT flags, CPoint point);
    virtual bool OnMButtonDown(UINT flags, CPoint point);
    virtual bool OnMButtonUp(UINT flags, CPoint point);
    virtual bool OnMButtonDblClk(UINT flags, CPoint point);
    virtual bool OnMouseMove(UINT flags, CPoint point);
    virtual bool OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual bool OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual bool OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual bool OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    virtual void OnDraw(KyvRenderingContext* rc);
    virtual bool IsHit(CPoint point);
    virtual bool IsValid();
    virtual void OffsetRect(const CPoint& delta);
    virtual void OnBeginWidget();
    virtual void OnEndWidget();
    virtual void OnActivate(UINT state);
    virtual float OnGetVisibility();
    virtual float OnStopChangeVisibility();
    virtual void OnChangeVisibility(float value, DWORD milliseconds);
    virtual bool OnGet3DBox(ON_BoundingBox& box) const;

    const CRect& GetRect() const { return m_rect; }
    // Stores the rectangle without any virtual call, so an override such as the holder's
    // OffsetRect is not run.
    void ModifyRect(const CRect& rect) { m_rect = rect; }
    KyvView* GetView() const { return m_pView; }
    double GetDepth() const { return m_depth; }
    // Takes effect the next time the widget is added to a holder.
    void SetDepth(double depth) { m_depth = depth; }
    bool IsActive() const { return m_active; }
    void Activate(UINT state);
    void SetHandler(std::shared_ptr<KyvWidgetHandler> handler);
    std::shared_ptr<KyvWidgetHandler> GetHandler() const { return m_handler; }
    float GetVisibility() { return OnGetVisibility(); }
    void ChangeVisibility(float value, DWORD milliseconds) { OnChangeVisibility(value, milliseconds); }
    float StopChangeVisibility() { return OnStopChangeVisibility(); }
    bool Get3DBox(ON_BoundingBox& box) const { return OnGet3DBox(box); }
    std::shared_ptr<KyvWidget> GetParent() const { return m_parent.lock(); }

protected:
    // Set by the holder that takes the widget in.
    void SetParent(const std::weak_ptr<KyvWidget>& parent) { m_parent = parent; }
    // Deriving is not enough for the holder to call the protected SetParent on a child through a
    // KyvWidget pointer, hence the friendship.
    friend class KyvWidgetHolder;

private:
    CRect m_rect;
    KyvView* m_pView = nullptr;
    double m_depth = 0.0;
    bool m_active = false;
    std::shared_ptr<KyvWidgetHandler> m_handler;
    // Weak because a holder owns its children by shared_ptr; an owning link back would form a
    // cycle that never frees. GetParent gives null once the parent is gone.
    std::weak_ptr<KyvWidget> m_parent;
    // The type is only forward-declared here, so the constructor and destructor must be defined
    // where KyvVisibility is complete.
    std::unique_ptr<KyvVisibility> m_visibility;
};

}  // namespace Ky
