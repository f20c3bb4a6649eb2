/*
 * Passes mouse, wheel and key messages from a widget to its optional handler, and supplies what
 * happens when there is none: messages stay unhandled, the rectangle decides hits and the arrow
 * cursor is shown. SetHandler also gives the handler a link back to the widget, through which the
 * handler's own defaults reach the rectangle and the view. Visibility comes from a separate object
 * that says whether it is still changing; a read during a change asks the view for another redraw,
 * which leads to the next read.
 */
#include "kyrender/KyvWidget.h"

#include <afxwin.h>

#include <opennurbs.h>

#include "kyrender/KyvView.h"
#include "kyrender/KyvVisibility.h"
#include "kyrender/KyvWidgetHandler.h"

namespace Ky {

namespace {

void ArrowCursor()
{
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace

KyvWidget::KyvWidget(const CRect& rect) : m_rect(rect), m_visibility(std::make_unique<KyvVisibility>()) {}

KyvWidget::~KyvWidget() = default;

void KyvWidget::SetView(KyvView* view)
{
    // The end hook runs while m_pView is still the old view and the begin hook once it is the new
    // one, so both can use it. Setting the same view again runs both hooks, and the default end
    // hook drops the handler.
    if (m_pView) {
        OnEndWidget();
        m_pView = nullptr;
    }
    if (view) {
        m_pView = view;
        OnBeginWidget();
    }
}

#define KY_WIDGET_FORWARD(name, params, args)     \
    bool KyvWidget::name params                   \
    {                                             \
        return m_handler && m_handler->name args; \
    }
KY_WIDGET_FORWARD(OnLButtonDown, (UINT flags, CPoint point), (flags, point))
KY_WIDGET_FORWARD(OnLButtonUp, (UINT flags, CPoint point), (flags, point))
KY_WIDGET_FORWARD(OnLButtonDblClk, (UINT flags, CPoint point), (flags, point))
KY_WIDGET_FORWARD(OnRButtonDown, (UINT flags, CPoint point), (flags, point))
KY_WIDGET_FORWARD(OnRButtonUp, (UINT flags, CPoint point), (flags, point))
KY_WIDGET_FORWARD(OnRButtonDblClk, (UINT flags, CPoint point), (flags, point))
KY_WIDGET_FORWARD(OnMButtonDown, (UINT flags, CPoint point), (flags, point))
KY_WIDGET_FORWARD(OnMButtonUp, (UINT flags, CPoint point), (flags, point))
KY_WIDGET_FORWARD(OnMButtonDblClk, (UINT flags, CPoint point), (flags, point))
KY_WIDGET_FORWARD(OnMouseMove, (UINT flags, CPoint point), (flags, point))
KY_WIDGET_FORWARD(OnMouseWheel, (UINT flags, short delta, CPoint point), (flags, delta, point))
KY_WIDGET_FORWARD(OnKeyDown, (UINT key, UINT repeat, UINT flags), (key, repeat, flags))
KY_WIDGET_FORWARD(OnKeyUp, (UINT key, UINT repeat, UINT flags), (key, repeat, flags))
#undef KY_WIDGET_FORWARD

bool KyvWidget::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (m_handler) return m_handler->OnSetCursor(window, hitTest, message);
    ArrowCursor();
    // False although the cursor has been set, so a holder routing this message goes on to its next
    // active child and then to itself.
    return false;
}

void KyvWidget::OnDraw(KyvRenderingContext*) {}

bool KyvWidget::IsHit(CPoint point)
{
    return m_handler ? m_handler->IsHit(point) : m_rect.PtInRect(point) != FALSE;
}

bool KyvWidget::IsValid()
{
    // Only exactly 0 counts as not valid; 0.01 is still valid. During a change this test also asks
    // for a redraw.
    return OnGetVisibility() != 0.0f;
}

void KyvWidget::OffsetRect(const CPoint& delta)
{
    m_rect.OffsetRect(delta);
}

void KyvWidget::OnBeginWidget() {}

void KyvWidget::OnEndWidget()
{
    SetHandler(nullptr);
}

void KyvWidget::Activate(UINT state)
{
    // Other values of state leave m_active as it is but still reach OnActivate.
    if (state == 1) m_active = true;
    if (state == 0) m_active = false;
    OnActivate(state);
}

void KyvWidget::OnActivate(UINT state)
{
    if (m_handler) {
        m_handler->OnActivate(state);
        return;
    }
    if (!m_pView) return;
    OnSetCursor(m_pView, 0, 0);
    ::InvalidateRect(m_pView->m_hWnd, nullptr, TRUE);
}

float KyvWidget::OnGetVisibility()
{
    float value = 1.0f;
    bool changing = false;
    m_visibility->GetCurrent(value, changing);
    if (changing && m_pView) m_pView->InvalidateEX();
    return value;
}

float KyvWidget::OnStopChangeVisibility()
{
    float value = 1.0f;
    bool changing = false;
    m_visibility->Steady(value, changing);
    if (changing && m_pView) m_pView->InvalidateEX();
    return value;
}

void KyvWidget::OnChangeVisibility(float value, DWORD milliseconds)
{
    m_visibility->AddChange(value, milliseconds);
    if (m_pView) m_pView->InvalidateEX();
}

bool KyvWidget::OnGet3DBox(ON_BoundingBox&) const
{
    return false;
}

void KyvWidget::SetHandler(std::shared_ptr<KyvWidgetHandler> handler)
{
    // The old handler is unlinked before the new one is linked, so passing the current handler
    // again leaves it linked. Setting one needs the widget to be owned by a shared_ptr already,
    // because of shared_from_this, and so cannot be done in a constructor.
    if (m_handler) {
        m_handler->OnSetParentWidget(nullptr);
        m_handler.reset();
    }
    if (handler) {
        m_handler = std::move(handler);
        m_handler->OnSetParentWidget(shared_from_this());
    }
}

bool KyvWidgetHandler::IsHit(CPoint point)
{
    const std::shared_ptr<KyvWidget> parent = GetParentWidget();
    return parent && parent->GetRect().PtInRect(point) != FALSE;
}

void KyvWidgetHandler::OnActivate(UINT)
{
    const std::shared_ptr<KyvWidget> parent = GetParentWidget();
    KyvView* view = parent ? parent->GetView() : nullptr;
    OnSetCursor(view, 0, 0);
    if (view) ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
}

bool KyvWidgetHandler::OnSetCursor(CWnd*, UINT, UINT)
{
    ArrowCursor();
    return false;
}

}  // namespace Ky
