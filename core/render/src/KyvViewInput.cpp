// Input routing of the view: the current tool first, then the view's own camera drags; the track mode and cursor.
#include "kyrender/KyvView.h"

#include "kyrender/CoreModule.h"
#include "kyrender/KycTool.h"
#include "kyrender/KyvWidgetHolder.h"

namespace Ky {

namespace {

// Zero marks a mode without a cursor of its own; OnChangeCursor then falls back to the system
// arrow.
constexpr UINT kNoCursor = 0;

// The ids are the ones RegisterViewCursors registers its drawn cursors under, so a changed number
// has to change in both places.
UINT CursorOf(ETrackMode mode)
{
    switch (mode) {
        case TRACK_PAN:
            return 7020;
        case TRACK_ZOOM:
            return 7022;
        case TRACK_ROTATE:
        case TRACK_BIRD_VIEW:
        case TRACK_BIRD_VIEW_FREE:
            return 7021;
        case TRACK_ROLL_X:
            return 7001;
        case TRACK_ROLL_Y:
            return 7002;
        case TRACK_ROLL_Z:
            return 7003;
        case TRACK_VIEW_ANGLE:
            return 7004;
        default:
            return kNoCursor;
    }
}

// The high bit of GetKeyState's result is set while the key is held, which makes the SHORT
// negative.
bool Down(int key)
{
    return ::GetKeyState(key) < 0;
}

}  // namespace

// Hands one event along a fixed chain, the capture widget, the widget holder, then the current
// tool, and tells whether it was taken. A live capture widget ends the chain whatever its handler
// answers, so the view's own drags and zoom stay out while it holds the mouse.
template <class Call>
bool KyvView::Offer(Call call)
{
    // The locked pointer keeps the widget alive through the call, even if its handler releases the
    // capture. An expired widget counts as no capture.
    if (const std::shared_ptr<KyvWidget> capture = m_pCaptureWidget.lock()) {
        call(*capture);
        return true;
    }
    if (m_pWidgetHolder && call(*m_pWidgetHolder)) return true;
    return m_pCurrentTool && call(*m_pCurrentTool);
}

// Widgets and tools share the names of their handlers.
#define KY_OFFER(name, ...) Offer([&](auto& target) { return target.name(__VA_ARGS__); })

const std::list<std::shared_ptr<KyvWidget>>& KyvView::GetWidgetList() const
{
    // The result is a reference, so without a holder it needs an empty list that outlives the
    // call.
    static const std::list<std::shared_ptr<KyvWidget>> none;
    return m_pWidgetHolder ? m_pWidgetHolder->GetWidgetList() : none;
}

void KyvView::AddWidget(std::shared_ptr<KyvWidget> widget)
{
    if (m_pWidgetHolder) m_pWidgetHolder->AddWidget(std::move(widget));
}

void KyvView::RemoveWidget(std::shared_ptr<KyvWidget> widget)
{
    if (m_pWidgetHolder) m_pWidgetHolder->RemoveWidget(std::move(widget));
}

void KyvView::SetCaptureWidget(std::shared_ptr<KyvWidget> widget)
{
    // The reference is weak: holding the capture does not keep the widget alive.
    m_pCaptureWidget = widget;
    SetCapture();
}

void KyvView::ReleaseCaptureWidget()
{
    m_pCaptureWidget.reset();
    ::ReleaseCapture();
}

void KyvView::SetCurrentTool(std::shared_ptr<KycTool> tool)
{
    // Held by value: a tool that replaces itself in OnBeginTool lives through this call.
    if (m_pCurrentTool) m_pCurrentTool->OnEndTool();
    // The new tool is already current when OnBeginTool runs, so a nested SetCurrentTool from there
    // ends it properly before installing the next.
    m_pCurrentTool = tool;
    if (tool) {
        tool->SetView(this);
        tool->OnBeginTool();
    }
    // A tool may be set before the window exists, when there is nothing to repaint.
    if (m_hWnd) InvalidateRect(nullptr, TRUE);
}

void KyvView::EndTracking()
{
    // Cleared before OnChangeCursor, which picks a drag cursor only while this flag is set.
    m_bNowViewTracking = false;
    ::ReleaseCapture();
    OnChangeCursor();
}

void KyvView::EnableViewTracking(bool enable)
{
    m_bEnableViewTracking = enable;
    // A running drag has to end here, because the button-up handlers call EndTracking only while
    // tracking is enabled.
    if (!enable && m_bNowViewTracking) EndTracking();
}

// Passes the step from the previous pointer position to the camera operation of the current mode.
// OnMouseMove advances m_ptTrackPrev after this returns, so successive steps join without a gap.
void KyvView::Track(const CPoint& point)
{
    const CPoint from = m_ptTrackPrev;
    switch (m_eTrackMode) {
        case TRACK_PAN:
            OnPan(from, point);
            break;
        case TRACK_ZOOM:
            OnZoomByMouseMove(from, point);
            break;
        case TRACK_ROTATE:
            OnRotate3D(from, point);
            break;
        case TRACK_ROLL_X:
            OnRollX(from, point);
            break;
        case TRACK_ROLL_Y:
            OnRollY(from, point);
            break;
        case TRACK_ROLL_Z:
            OnRollZ(from, point);
            break;
        case TRACK_VIEW_ANGLE:
            OnChangeViewAngleByMouseMove(from, point);
            break;
        case TRACK_BIRD_VIEW:
            OnRoatateBirdView(from, point, false);
            break;
        case TRACK_BIRD_VIEW_FREE:
            OnRoatateBirdView(from, point, true);
            break;
        default:
            break;
    }
}

void KyvView::OnMouseMove(UINT nFlags, CPoint point)
{
    // The tool hears when the pointer leaves, so a highlight under it does not stay behind.
    TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&leave);
    // During a drag, a repeated message at the same position would be a step of zero length.
    if (point == m_ptTrackPrev) return;
    if (const std::shared_ptr<KyvWidget> capture = m_pCaptureWidget.lock()) {
        capture->OnMouseMove(nFlags, point);
        return;
    }
    // Chosen again on each move, so pressing Shift or Ctrl in the middle of a drag switches it to
    // pan or zoom.
    OnChangeTrackMode(point);
    if (m_bNowViewTracking) {
        OnChangeCursor();
        Track(point);
        m_bViewTracked = true;
        m_ptTrackPrev = point;
        return;
    }
    if (m_pWidgetHolder && m_pWidgetHolder->OnMouseMove(nFlags, point)) return;
    if (m_pCurrentTool) m_pCurrentTool->OnMouseMove(nFlags, point);
}

void KyvView::OnMouseLeave()
{
    if (m_pCurrentTool) m_pCurrentTool->OnMouseLeave();
}

void KyvView::OnLButtonDown(UINT nFlags, CPoint point)
{
    KY_OFFER(OnLButtonDown, nFlags, point);
}

void KyvView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (KY_OFFER(OnLButtonUp, nFlags, point)) return;
    Default();
    InvalidateRect(nullptr, TRUE);
}

void KyvView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    KY_OFFER(OnLButtonDblClk, nFlags, point);
}

void KyvView::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (KY_OFFER(OnRButtonDown, nFlags, point)) return;
    if (!m_bEnableViewTracking) return;
    // The mode is not set here; the drag starts with the one OnChangeTrackMode chose at the last
    // move or key event.
    m_bNowViewTracking = true;
    // The first step is measured from the press, not from where the previous drag ended.
    m_ptTrackPrev = point;
    SetCapture();
    OnChangeCursor();
}

void KyvView::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (KY_OFFER(OnRButtonUp, nFlags, point)) return;
    if (m_bEnableViewTracking) EndTracking();
}

void KyvView::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    KY_OFFER(OnRButtonDblClk, nFlags, point);
}

void KyvView::OnMButtonDown(UINT nFlags, CPoint point)
{
    if (KY_OFFER(OnMButtonDown, nFlags, point)) return;
    if (!m_bEnableViewTracking) return;
    // Set at the press, so that the pan cursor shows before any move; later moves keep the mode,
    // since OnChangeTrackMode sees the middle button held.
    m_eTrackMode = TRACK_PAN;
    m_bNowViewTracking = true;
    m_ptTrackPrev = point;
    SetCapture();
    OnChangeCursor();
}

void KyvView::OnMButtonUp(UINT nFlags, CPoint point)
{
    if (KY_OFFER(OnMButtonUp, nFlags, point)) return;
    if (m_bEnableViewTracking) EndTracking();
}

BOOL KyvView::OnMouseWheel(UINT nFlags, short zDelta, CPoint point)
{
    if (KY_OFFER(OnMouseWheel, nFlags, zDelta, point)) return TRUE;
    OnZoomByMouseWheel(zDelta);
    return static_cast<BOOL>(Default());
}

void KyvView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (KY_OFFER(OnKeyDown, nChar, nRepCnt, nFlags)) return;
    OnKeyEvent();
    Default();
}

void KyvView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (KY_OFFER(OnKeyUp, nChar, nRepCnt, nFlags)) return;
    OnKeyEvent();
    Default();
}

BOOL KyvView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (KY_OFFER(OnSetCursor, pWnd, nHitTest, message)) return TRUE;
    OnChangeCursor();
    // TRUE stops the default handling, which would put the window class's cursor back.
    return TRUE;
}

// Works the mode out again when a key changes while the pointer rests, since no mouse move would
// do it. With the pointer outside the window the mode still follows, but the cursor shape is left
// alone.
void KyvView::OnKeyEvent()
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    // Tested while both the rectangle and the position are in screen coordinates; the mode needs
    // client coordinates.
    const bool inside = window.PtInRect(cursor) != FALSE;
    CPoint point(cursor);
    ScreenToClient(&point);
    OnChangeTrackMode(point);
    if (inside) OnChangeCursor();
}

// Chooses the drag mode by precedence: pan keys, zoom key, the mode of a running drag, the focus
// point, and last the zone under the pointer.
void KyvView::OnChangeTrackMode(const CPoint& point)
{
    if (Down(VK_SHIFT) || Down(VK_MBUTTON)) {
        m_eTrackMode = TRACK_PAN;
        return;
    }
    if (Down(VK_CONTROL)) {
        m_eTrackMode = TRACK_ZOOM;
        return;
    }
    // A running drag keeps a mode that is TRACK_IDLE or later in the enumeration, so crossing into
    // another zone does not change the motion under the user's hand.
    if (m_bNowViewTracking && m_eTrackMode >= TRACK_IDLE) return;
    if (m_pFocusPoint) {
        m_eTrackMode = TRACK_ROTATE;
        return;
    }
    CRect client;
    GetClientRect(&client);
    // The client area is split in thirds. At 300 × 300, (150, 50) gives TRACK_ROLL_X, (150, 150)
    // TRACK_ROTATE, (20, 150) TRACK_ROLL_Y and (20, 250) TRACK_ROLL_Z.
    const int w = client.Width(), h = client.Height();
    const bool middleColumn = w / 3 <= point.x && point.x <= 2 * w / 3;
    const bool outerRow = point.y < h / 3 || point.y > 2 * h / 3;
    if (middleColumn)
        m_eTrackMode = outerRow ? TRACK_ROLL_X : TRACK_ROTATE;
    else
        m_eTrackMode = outerRow ? TRACK_ROLL_Z : TRACK_ROLL_Y;
}

void KyvView::OnChangeCursor()
{
    InvalidateRect(nullptr, TRUE);
    // A tool that sets its own cursor has the last word, even during a camera drag.
    if (m_pCurrentTool && m_pCurrentTool->OnChangeCursor()) return;
    const UINT id = m_bNowViewTracking ? CursorOf(m_eTrackMode) : kNoCursor;
    HCURSOR cursor = nullptr;
    if (id != kNoCursor) {
        ResourceHandleSwapper swap(GetKyrandelCoreInstanceHandle());
        cursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    }
    // Covers both a mode without an id and a cursor that failed to load.
    if (!cursor) cursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::SetCursor(cursor);
}

}  // namespace Ky
