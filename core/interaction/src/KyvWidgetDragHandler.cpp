/*
 * Lets the user drag the parent widget with the left button and shows an open or closed hand.
 * Button down records the start point and gives the parent the mouse capture; mouse moves and hit
 * tests then both go through OnDrag, which shifts the parent by the limited step since the last
 * point. Button up or deactivation ends the drag and releases the capture.
 */
#include "kyinteraction/KyvWidgetDragHandler.h"

#include <afxwin.h>

#include <algorithm>

#include "WidgetSupport.h"
#include "kyrender/KyvView.h"
#include "kyrender/KyvWidget.h"

namespace Ky {

namespace {

constexpr UINT kOpenHand = 157;
constexpr UINT kClosedHand = 158;

KyvView* ViewOf(const std::shared_ptr<KyvWidget>& widget)
{
    return widget ? widget->GetView() : nullptr;
}

}  // namespace

KyvWidgetDragHandler::KyvWidgetDragHandler()
{
    RegisterWidgetResources();
}

// A null pointer removes the limit on that side. The values are copied, so the caller's variables
// need not outlive the call.
void KyvWidgetDragHandler::LimitDragableArea(const long* left, const long* top, const long* right, const long* bottom)
{
    auto set = [](std::optional<long>& limit, const long* value) {
        limit = value ? std::optional<long>(*value) : std::nullopt;
    };
    set(m_left, left);
    set(m_top, top);
    set(m_right, right);
    set(m_bottom, bottom);
}

bool KyvWidgetDragHandler::OnLButtonDown(UINT, CPoint point)
{
    m_dragging = true;
    m_last = point;
    const std::shared_ptr<KyvWidget> parent = GetParentWidget();
    if (KyvView* view = ViewOf(parent)) view->SetCaptureWidget(parent);
    OnChangeCursor();
    return true;
}

bool KyvWidgetDragHandler::OnLButtonUp(UINT, CPoint)
{
    m_dragging = false;
    if (KyvView* view = ViewOf(GetParentWidget())) view->ReleaseCaptureWidget();
    OnChangeCursor();
    return true;
}

bool KyvWidgetDragHandler::OnMouseMove(UINT, CPoint point)
{
    OnDrag(point);
    OnChangeCursor();
    // Tests the flag and not OnDrag's result: IsHit may already have applied this same point, and
    // OnDrag then returns false although the widget has moved.
    if (m_dragging)
        if (KyvView* view = ViewOf(GetParentWidget())) ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
    return true;
}

bool KyvWidgetDragHandler::OnSetCursor(CWnd*, UINT, UINT)
{
    OnChangeCursor();
    return true;
}

bool KyvWidgetDragHandler::OnChangeCursor()
{
    const UINT id = m_dragging ? kClosedHand : kOpenHand;
    const HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_GROUP_CURSOR);
    ::SetCursor(::LoadCursorW(module, MAKEINTRESOURCEW(id)));
    return true;
}

// Moves the parent first, so during a drag the test runs against the rectangle in its new place.
bool KyvWidgetDragHandler::IsHit(CPoint point)
{
    OnDrag(point);
    return KyvWidgetHandler::IsHit(point);
}

void KyvWidgetDragHandler::OnActivate(UINT state)
{
    // Zero is WA_INACTIVE. The drag ends here because the button may be released over another
    // window.
    if (state != 0) {
        KyvWidgetHandler::OnActivate(state);
        return;
    }
    KyvView* view = ViewOf(GetParentWidget());
    if (m_dragging) {
        m_dragging = false;
        if (view) view->ReleaseCaptureWidget();
    }
    if (view) ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
}

bool KyvWidgetDragHandler::OnDrag(CPoint point)
{
    const std::shared_ptr<KyvWidget> parent = GetParentWidget();
    if (!m_dragging || !parent || point == m_last) return false;
    const CRect r = parent->GetRect();
    long dx = point.x - m_last.x;
    long dy = point.y - m_last.y;
    // Each limit acts only on movement towards it. With a left limit of 0 and the left edge at 5,
    // a dx of -12 is cut to -5.
    if (m_left && dx < 0) dx = std::max(dx, *m_left - r.left);
    if (m_top && dy < 0) dy = std::max(dy, *m_top - r.top);
    if (m_right && dx > 0) dx = std::min(dx, *m_right - r.right);
    if (m_bottom && dy > 0) dy = std::min(dy, *m_bottom - r.bottom);
    // Keeps the real pointer position even if the step was cut, so the widget moves again as soon
    // as the pointer turns back.
    m_last = point;
    if (dx == 0 && dy == 0) return false;
    parent->OffsetRect(CPoint(dx, dy));
    return true;
}

}  // namespace Ky
