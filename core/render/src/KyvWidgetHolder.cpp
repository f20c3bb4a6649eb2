/*
 * Makes a group of widgets act as one: input goes to the active children in list order, then to
 * the holder's own handling if none of them takes it. Mouse movement first settles which children
 * are active, so later button and key messages reach those found under the pointer. The list is
 * kept in order of rising depth; input runs from its front and drawing from its back, so the
 * widget drawn on top is asked first.
 */
#include "kyrender/KyvWidgetHolder.h"

#include <algorithm>

#include <opennurbs.h>

namespace Ky {

KyvWidgetHolder::~KyvWidgetHolder() = default;

template <class Call, class Own>
bool KyvWidgetHolder::Route(Call call, Own own)
{
    // A copy: a child may add or remove widgets while it handles the message.
    const std::list<std::shared_ptr<KyvWidget>> children = m_children;
    for (const std::shared_ptr<KyvWidget>& child : children) {
        // The first child that returns true ends the routing. The copied list also keeps alive a
        // child that an earlier one removes, and it still gets the message if it is active.
        if (child->IsActive() && call(*child)) return true;
    }
    return own();
}

// The base version is named in full for the holder's own turn; a plain call would come back to
// this override and recurse without end.
#define KY_HOLDER_ROUTE(name, params, args)                                                                    \
    bool KyvWidgetHolder::name params                                                                          \
    {                                                                                                          \
        return Route([&](KyvWidget& child) { return child.name args; }, [&] { return KyvWidget::name args; }); \
    }
KY_HOLDER_ROUTE(OnLButtonDown, (UINT flags, CPoint point), (flags, point))
KY_HOLDER_ROUTE(OnLButtonUp, (UINT flags, CPoint point), (flags, point))
KY_HOLDER_ROUTE(OnLButtonDblClk, (UINT flags, CPoint point), (flags, point))
KY_HOLDER_ROUTE(OnRButtonDown, (UINT flags, CPoint point), (flags, point))
KY_HOLDER_ROUTE(OnRButtonUp, (UINT flags, CPoint point), (flags, point))
KY_HOLDER_ROUTE(OnRButtonDblClk, (UINT flags, CPoint point), (flags, point))
KY_HOLDER_ROUTE(OnMButtonDown, (UINT flags, CPoint point), (flags, point))
KY_HOLDER_ROUTE(OnMButtonUp, (UINT flags, CPoint point), (flags, point))
KY_HOLDER_ROUTE(OnMButtonDblClk, (UINT flags, CPoint point), (flags, point))
KY_HOLDER_ROUTE(OnMouseWheel, (UINT flags, short delta, CPoint point), (flags, delta, point))
KY_HOLDER_ROUTE(OnKeyDown, (UINT key, UINT repeat, UINT flags), (key, repeat, flags))
KY_HOLDER_ROUTE(OnKeyUp, (UINT key, UINT repeat, UINT flags), (key, repeat, flags))
KY_HOLDER_ROUTE(OnSetCursor, (CWnd * window, UINT hitTest, UINT message), (window, hitTest, message))
#undef KY_HOLDER_ROUTE

bool KyvWidgetHolder::OnMouseMove(UINT flags, CPoint point)
{
    const std::list<std::shared_ptr<KyvWidget>> children = m_children;
    // Activation is settled for the whole list before the move is routed, so a child just entered
    // gets this same move. Overlapping children can be active together. Activate(1) is sent on
    // entry only, and a child that has become invisible is deactivated even under the pointer.
    for (const std::shared_ptr<KyvWidget>& child : children) {
        if (child->IsValid() && child->IsHit(point)) {
            if (!child->IsActive()) child->Activate(1);
        } else if (child->IsActive()) {
            child->Activate(0);
        }
    }
    return Route([&](KyvWidget& child) { return child.OnMouseMove(flags, point); },
                 [&] { return KyvWidget::OnMouseMove(flags, point); });
}

void KyvWidgetHolder::SetView(KyvView* view)
{
    for (const std::shared_ptr<KyvWidget>& child : m_children) child->SetView(view);
    KyvWidget::SetView(view);
}

void KyvWidgetHolder::OnDraw(KyvRenderingContext* rc)
{
    // With depths 1, 2 and 5, the child of depth 5 is drawn first and the one of depth 1 last,
    // over the others.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if ((*it)->IsValid()) (*it)->OnDraw(rc);
    }
}

void KyvWidgetHolder::OffsetRect(const CPoint& delta)
{
    for (const std::shared_ptr<KyvWidget>& child : m_children) child->OffsetRect(delta);
    KyvWidget::OffsetRect(delta);
}

void KyvWidgetHolder::OnActivate(UINT state)
{
    // Only turning off is passed down. Turning on is left to OnMouseMove, which picks the children
    // under the pointer.
    if (state == 0)
        for (const std::shared_ptr<KyvWidget>& child : m_children) child->Activate(0);
    KyvWidget::OnActivate(state);
}

float KyvWidgetHolder::OnStopChangeVisibility()
{
    for (const std::shared_ptr<KyvWidget>& child : m_children) child->StopChangeVisibility();
    return KyvWidget::OnStopChangeVisibility();
}

void KyvWidgetHolder::OnChangeVisibility(float value, DWORD milliseconds)
{
    for (const std::shared_ptr<KyvWidget>& child : m_children) child->ChangeVisibility(value, milliseconds);
    KyvWidget::OnChangeVisibility(value, milliseconds);
}

bool KyvWidgetHolder::OnGet3DBox(ON_BoundingBox& box) const
{
    bool any = false;
    for (const std::shared_ptr<KyvWidget>& child : m_children) {
        ON_BoundingBox part;
        if (child->OnGet3DBox(part)) {
            // The box is widened, not replaced, so what the caller put in it stays, and it is
            // untouched when the result is false.
            box.Union(part);
            any = true;
        }
    }
    return any;
}

void KyvWidgetHolder::AddWidget(std::shared_ptr<KyvWidget> widget)
{
    widget->SetParent(shared_from_this());
    widget->SetView(GetView());
    const double depth = widget->GetDepth();
    // The search relies on the list being in depth order already. A new widget goes behind those
    // of equal depth: adding depth 2 to 1, 2, 5 gives 1, 2, new 2, 5, so the older one gets input
    // first.
    const auto at = std::upper_bound(m_children.begin(), m_children.end(), depth,
                                     [](double d, const std::shared_ptr<KyvWidget>& w) { return d < w->GetDepth(); });
    m_children.insert(at, std::move(widget));
}

void KyvWidgetHolder::RemoveWidget(std::shared_ptr<KyvWidget> widget)
{
    // The parameter holds its own reference, so the widget outlives its removal from the list and
    // can still be told to leave the view.
    m_children.remove(widget);
    widget->SetView(nullptr);
    widget->SetParent({});
}

}  // namespace Ky
