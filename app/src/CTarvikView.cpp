#include "merovant/CTarvikView.h"

#include <kyfoundation/RigidTransform.h>
#include <kymodel/KymInstance.h>
#include <kyrender/KycPickFilter.h>
#include <kyrender/KyvSelectionInfo.h>

#include <algorithm>
#include <cmath>

#include "merovant/BOMInstance.h"
#include "merovant/BOMInstancePickTool.h"
#include "merovant/BOMInstanceTree.h"
#include "merovant/BalloonTool.h"
#include "merovant/CTarvikApp.h"
#include "merovant/ExportExcelCommand.h"
#include "merovant/FitCommand.h"
#include "merovant/MoveTool.h"
#include "merovant/PropertyCommand.h"
#include "merovant/Resource.h"
#include "merovant/TarvikModelDrawer.h"
#include "merovant/UndoRedoBuffer.h"

namespace {

ON_Xform Inverse(ON_Xform m)
{
    m.Invert();
    return m;
}

// Directions are turned without the translation.
ON_3dVector Apply(const ON_Xform& m, const ON_3dVector& v)
{
    return ON_3dVector(m.m_xform[0][0] * v.x + m.m_xform[0][1] * v.y + m.m_xform[0][2] * v.z,
                       m.m_xform[1][0] * v.x + m.m_xform[1][1] * v.y + m.m_xform[1][2] * v.z,
                       m.m_xform[2][0] * v.x + m.m_xform[2][1] * v.y + m.m_xform[2][2] * v.z);
}

// The nearest multiple of the step, halves rounded away from zero only on the positive side: the quotient is cut
// toward zero.
double Snap(double angle, double step)
{
    return std::trunc((angle + step / 2) / step) * step;
}

bool Down(int key)
{
    return ::GetKeyState(key) < 0;
}

}  // namespace

IMPLEMENT_DYNCREATE(CTarvikView, Ky::KyvView)

// The tools (32601-32631) and the view's commands (fit, print data, balloons, the menus' properties) arrive with
// their classes; until then MFC greys them. The exploded-view commands' handlers live with those commands.
BEGIN_MESSAGE_MAP(CTarvikView, Ky::KyvView)
ON_WM_MBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONUP()
ON_COMMAND(ID_VIEW_FIT, &CTarvikView::OnViewFit)
ON_UPDATE_COMMAND_UI(ID_VIEW_FIT, &CTarvikView::OnUpdateViewFit)
ON_COMMAND(ID_FILE_PRINT_DATA, &CTarvikView::OnFilePrintData)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_DATA, &CTarvikView::OnUpdateFilePrintData)
ON_COMMAND(ID_PARTS_PROPERTY, &CTarvikView::OnPartsProperty)
ON_UPDATE_COMMAND_UI(ID_PARTS_PROPERTY, &CTarvikView::OnUpdatePartsProperty)
ON_COMMAND(ID_TREE_PROPERTY, &CTarvikView::OnTreeProperty)
ON_UPDATE_COMMAND_UI(ID_TREE_PROPERTY, &CTarvikView::OnUpdateTreeProperty)
ON_COMMAND(ID_TOOL_BALLOON, &CTarvikView::OnToolBalloon)
ON_UPDATE_COMMAND_UI(ID_TOOL_BALLOON, &CTarvikView::OnUpdateToolBalloon)
ON_COMMAND(ID_TOOL_VIEW, &CTarvikView::OnToolView)
ON_UPDATE_COMMAND_UI(ID_TOOL_VIEW, &CTarvikView::OnUpdateToolView)
ON_COMMAND_RANGE(ID_TOOL_MOVE, ID_TOOL_MOVE_LOCUS, &CTarvikView::OnMoveTool)
ON_COMMAND_RANGE(ID_TOOL_MOVE_PLANE_FIRST, ID_TOOL_MOVE_PLANE_LAST, &CTarvikView::OnMoveTool)
ON_UPDATE_COMMAND_UI_RANGE(ID_TOOL_MOVE, ID_TOOL_MOVE_LOCUS, &CTarvikView::OnUpdateMoveTool)
ON_UPDATE_COMMAND_UI_RANGE(ID_TOOL_MOVE_PLANE_FIRST, ID_TOOL_MOVE_PLANE_LAST, &CTarvikView::OnUpdateMoveTool)
ON_COMMAND(ID_EDIT_UNDO_MOVE, &CTarvikView::OnUndoMove)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO_MOVE, &CTarvikView::OnUpdateUndoMove)
ON_COMMAND(ID_EDIT_REDO_MOVE, &CTarvikView::OnRedoMove)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO_MOVE, &CTarvikView::OnUpdateRedoMove)
ON_COMMAND_RANGE(ID_PARTS_LOCUS, ID_PARTS_RESET_MOVE, &CTarvikView::OnPartsCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_PARTS_LOCUS, ID_PARTS_RESET_MOVE, &CTarvikView::OnUpdatePartsCommand)
ON_COMMAND_RANGE(ID_TREE_LOCUS, ID_TREE_RESET_MOVE, &CTarvikView::OnPartsCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_TREE_LOCUS, ID_TREE_RESET_MOVE, &CTarvikView::OnUpdatePartsCommand)
ON_COMMAND(ID_EDIT_NUMERIC_MOVE, &CTarvikView::OnNumericMove)
ON_UPDATE_COMMAND_UI(ID_EDIT_NUMERIC_MOVE, &CTarvikView::OnUpdateNumericMove)
ON_COMMAND(ID_TREE_NUMERIC_MOVE, &CTarvikView::OnNumericMove)
ON_UPDATE_COMMAND_UI(ID_TREE_NUMERIC_MOVE, &CTarvikView::OnUpdateNumericMove)
ON_COMMAND(ID_EDIT_RESET_BALLOON, &CTarvikView::OnResetBalloon)
ON_UPDATE_COMMAND_UI(ID_EDIT_RESET_BALLOON, &CTarvikView::OnUpdateResetBalloon)
END_MESSAGE_MAP()

CTarvikView::CTarvikView() = default;

// The buffer's entries keep raw pointers to their view: none may outlive it.
CTarvikView::~CTarvikView()
{
    UndoRedoBuffer::GetInstance()->DropCommandsOf(this);
}

void CTarvikView::OnMoveTool(UINT id)
{
    SetCurrentTool(std::make_shared<MoveTool>(MoveToolModeOfCommand(id)));
}

void CTarvikView::OnUpdateMoveTool(CCmdUI* pCmdUI)
{
    const auto* tool = dynamic_cast<const MoveTool*>(GetCurrentTool().get());
    pCmdUI->SetCheck(tool && tool->GetMode() == MoveToolModeOfCommand(pCmdUI->m_nID) ? 1 : 0);
}

void CTarvikView::OnUndoMove()
{
    UndoRedoCommand(true).DoCommand();
}

void CTarvikView::OnUpdateUndoMove(CCmdUI* pCmdUI)
{
    UndoRedoCommand(true).DoUpdateCommand(pCmdUI);
}

void CTarvikView::OnRedoMove()
{
    UndoRedoCommand(false).DoCommand();
}

void CTarvikView::OnUpdateRedoMove(CCmdUI* pCmdUI)
{
    UndoRedoCommand(false).DoUpdateCommand(pCmdUI);
}

void CTarvikView::OnToolView()
{
    SetCurrentTool(std::make_shared<BOMInstancePickTool>());
}

void CTarvikView::OnUpdateToolView(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(dynamic_cast<const BOMInstancePickTool*>(GetCurrentTool().get()) ? 1 : 0);
}

Ky::KyvModelDrawer* CTarvikView::OnCreateModelDrawer()
{
    return new TarvikModelDrawer;
}

double CTarvikView::RotateStep() const
{
    return TheTarvikApp().GetSettings().m_dViewRotateStep * ON_PI / 180.0;
}

void CTarvikView::RememberDragStart()
{
    m_dragStartCamera = GetModelViewMatrix();
    m_dDragStartZoom = GetScale();
}

void CTarvikView::OnMButtonDown(UINT nFlags, CPoint point)
{
    RememberDragStart();
    KyvView::OnMButtonDown(nFlags, point);
}

void CTarvikView::OnRButtonDown(UINT nFlags, CPoint point)
{
    RememberDragStart();
    KyvView::OnRButtonDown(nFlags, point);
}

void CTarvikView::OnMouseMove(UINT nFlags, CPoint point)
{
    // Every operation of a drag gets the drag's starting point and works from the drag-start camera.
    const CPoint start = m_ptTrackPrev;
    if (m_bNowViewTracking && point == start) {
        // The framework skips a move onto its last point; the drag's operation still runs, so that back at the
        // start the view is as it began.
        OnChangeTrackMode(point);
        switch (m_eTrackMode) {
            case Ky::TRACK_PAN:
                OnPan(start, point);
                break;
            case Ky::TRACK_ZOOM:
                OnZoomByMouseMove(start, point);
                break;
            case Ky::TRACK_ROTATE:
            case Ky::TRACK_ROLL_X:
            case Ky::TRACK_ROLL_Y:
                OnRotate3D(start, point);
                break;
            case Ky::TRACK_ROLL_Z:
                OnRollZ(start, point);
                break;
            default:
                break;
        }
        return;
    }
    KyvView::OnMouseMove(nFlags, point);
    m_ptTrackPrev = start;
}

void CTarvikView::OnChangeTrackMode(const CPoint& point)
{
    m_bShiftDown = Down(VK_SHIFT);
    if (Down(VK_MBUTTON)) {
        m_eTrackMode = Ky::TRACK_PAN;
        return;
    }
    if (Down(VK_CONTROL)) {
        m_eTrackMode = Ky::TRACK_ZOOM;
        return;
    }
    if (m_bNowViewTracking && m_eTrackMode >= Ky::TRACK_IDLE) return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    if (w / 3 <= point.x && point.x <= 2 * w / 3)
        m_eTrackMode = point.y < h / 3 || point.y > 2 * h / 3 ? Ky::TRACK_ROLL_X : Ky::TRACK_ROTATE;
    else
        m_eTrackMode = h / 3 <= point.y && point.y <= 2 * h / 3 ? Ky::TRACK_ROLL_Y : Ky::TRACK_ROLL_Z;
}

void CTarvikView::TurnFromDragStart(const ON_3dVector& from, const ON_3dVector& to)
{
    const ON_Xform inverse = Inverse(m_dragStartCamera);
    ON_3dPoint centre;
    if (!IsSetFocusPoint(&centre)) centre = inverse * ON_3dPoint(0, 0, GetScreenZ());
    ON_Xform turn;
    turn.Rotation(Apply(inverse, from), Apply(inverse, to), centre);
    SetModelViewMatrix(m_dragStartCamera * turn);
    InvalidateRect(nullptr, TRUE);
}

bool CTarvikView::OnRotate3D(const CPoint& from, const CPoint& to)
{
    CRect rect;
    if (!OnCalcViewport(rect, nullptr) || rect.Width() == 0 || rect.Height() == 0) return false;
    const double k = GetRotationSpeed();
    double a = (to.x - from.x) * k / rect.Width();
    double b = -(to.y - from.y) * k / rect.Height();
    if (m_bShiftDown) {
        const double s = RotateStep();
        a = Snap(a, s);
        b = Snap(b, s);
    }
    const double sa = std::sin(a), sb = std::sin(b);
    ON_3dVector d(sa, sb, std::sqrt(std::max(0.0, 1.0 - sa * sa - sb * sb)));
    d.Unitize();
    if (std::cos(a) < 0 || std::cos(b) < 0) d.z = -d.z;
    TurnFromDragStart(ON_3dVector(0, 0, 1), d);
    return true;
}

bool CTarvikView::OnRollZ(const CPoint& from, const CPoint& to)
{
    CRect rect;
    if (!OnCalcViewport(rect, nullptr) || rect.Width() == 0 || rect.Height() == 0) return false;
    const int mx = (rect.left + rect.right) / 2, my = (rect.top + rect.bottom) / 2;
    ON_3dVector u(from.x - mx, from.y - my, 0), v(to.x - mx, to.y - my, 0);
    if (m_bShiftDown) {
        const double s = RotateStep();
        const double start = std::atan2(u.y, u.x);
        const double angle = Snap(std::atan2(v.y, v.x) - start, s) + start;
        v = ON_3dVector(std::cos(angle), std::sin(angle), 0);
    }
    if (!u.Unitize() || !v.Unitize()) return false;
    TurnFromDragStart(v, u);
    return true;
}

bool CTarvikView::OnPan(const CPoint& from, const CPoint& to)
{
    CRect rect;
    if (!OnCalcViewport(rect, nullptr) || rect.Width() == 0 || rect.Height() == 0) return false;
    const double width = rect.Width(), height = rect.Height();
    ON_3dVector t;
    Ky::quaternion q;
    Ky::DecomposeMatrixTranslateAfterRotate(m_dragStartCamera, t, q);
    const double visibleHeight =
        IsPerspectiveMode() ? 2.0 * std::tan(GetViewAngle() * ON_PI / 180.0 / 2.0) * (-t.z) : 2.0 / GetScale();
    const double visibleWidth = visibleHeight * (width / height);
    t.x += visibleWidth * (to.x - from.x) / width;
    t.y -= visibleHeight * (to.y - from.y) / height;
    ON_Xform camera;
    Ky::ComposeMatrixTranslateAfterRotate(t, q, camera);
    SetModelViewMatrix(camera);
    InvalidateRect(nullptr, TRUE);
    return true;
}

bool CTarvikView::OnZoomByMouseMove(const CPoint& from, const CPoint& to)
{
    CRect client;
    GetClientRect(&client);
    if (client.Width() == 0 || client.Height() == 0) return false;
    const double factor = std::pow(10.0, -static_cast<double>(to.y - from.y) / client.Height());
    SetScale(m_dDragStartZoom);
    return OnZoom(factor);
}

void CTarvikView::OnRButtonUp(UINT nFlags, CPoint point)
{
    KyvView::OnRButtonUp(nFlags, point);
    // A drag turned the camera: no menu.
    if (!(GetModelViewMatrix() == m_dragStartCamera)) return;
    m_contextInstance.reset();
    Ky::KycPickFilter filter;
    filter.SetAll(false);
    filter.m_bFace = true;
    filter.m_bMesh = true;
    // Whole faces and meshes: asked for triangles, a face drawn through its body's tessellation reports none.
    std::vector<Ky::KyvSelectionInfo> picked;
    CRect square(point, point);
    square.InflateRect(2, 2);
    if (!PickElements(square, &filter, picked, true, false)) return;
    // Meshes answer triangle by triangle and a part file's own instances lie below the part: the hits name one
    // part when each path's deepest part instance is the same one.
    boost::intrusive_ptr<Ky::KymInstance> part;
    for (const Ky::KyvSelectionInfo& hit : picked) {
        const auto& path = hit.GetInstancePath();
        const auto it = std::find_if(path.rbegin(), path.rend(), [](const auto& instance) {
            return instance && instance->IsKindOf(RUNTIME_CLASS(BOMInstance));
        });
        if (it == path.rend() || (part && *it != part)) return;
        part = *it;
    }
    m_contextInstance = part;
    if (m_contextInstance) OpenPartsMenu(point);
}

void CTarvikView::OnToolBalloon()
{
    SetCurrentTool(std::make_shared<BalloonTool>());
}

void CTarvikView::OnUpdateToolBalloon(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(dynamic_cast<const BalloonTool*>(GetCurrentTool().get()) ? 1 : 0);
}

void CTarvikView::OpenPartsMenu(const CPoint& point)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_POPUP_MENU)) return;
    CMenu* parts = menu.GetSubMenu(1);
    if (!parts) return;
    CPoint screen = point;
    ClientToScreen(&screen);
    parts->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, AfxGetMainWnd());
}

void CTarvikView::OnViewFit()
{
    FitCommand command;
    command.DoCommand();
}

void CTarvikView::OnUpdateViewFit(CCmdUI* pCmdUI)
{
    FitCommand command;
    command.DoUpdateCommand(pCmdUI);
}

void CTarvikView::OnFilePrintData()
{
    ExportExcelCommand command;
    command.DoCommand();
}

void CTarvikView::OnUpdateFilePrintData(CCmdUI* pCmdUI)
{
    ExportExcelCommand command;
    command.DoUpdateCommand(pCmdUI);
}

void CTarvikView::RunPropertyCommand(boost::intrusive_ptr<Ky::KymInstance> target)
{
    auto command = std::make_shared<PropertyCommand>(this, std::move(target));
    command->DoCommand();
    if (command->IsDone()) UndoRedoBuffer::GetInstance()->Push(command);
}

// Unlike the other part-menu commands this one keeps the menu's part.
void CTarvikView::OnPartsProperty()
{
    RunPropertyCommand(m_contextInstance);
}

void CTarvikView::OnUpdatePartsProperty(CCmdUI* pCmdUI)
{
    PropertyCommand(this, m_contextInstance).DoUpdateCommand(pCmdUI);
}

void CTarvikView::OnTreeProperty()
{
    BOMInstanceTree* tree = GetBOMInstanceTree();
    if (!tree) return;
    boost::intrusive_ptr<Ky::KymInstance> target = tree->m_popupInstance;
    tree->m_popupInstance.reset();
    RunPropertyCommand(target);
}

void CTarvikView::OnUpdateTreeProperty(CCmdUI* pCmdUI)
{
    BOMInstanceTree* tree = GetBOMInstanceTree();
    PropertyCommand(this, tree ? tree->m_popupInstance : nullptr).DoUpdateCommand(pCmdUI);
}

bool CollectKyvViews(std::vector<Ky::KyvView*>& views)
{
    CWnd* main = AfxGetMainWnd();
    auto* frame = dynamic_cast<CMDIFrameWnd*>(main);
    if (!frame || !frame->m_hWndMDIClient) return false;
    bool found = false;
    for (HWND child = ::GetWindow(frame->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(child))) continue;
        const HWND first = ::GetWindow(child, GW_CHILD);
        if (auto* view = first ? dynamic_cast<Ky::KyvView*>(CWnd::FromHandlePermanent(first)) : nullptr) {
            views.push_back(view);
            found = true;
        }
    }
    return found;
}

Ky::KyvView* GetActiveKyvView()
{
    std::vector<Ky::KyvView*> views;
    return CollectKyvViews(views) ? views.front() : nullptr;
}

CTarvikView* GetActiveTarvikView()
{
    std::vector<Ky::KyvView*> views;
    CollectKyvViews(views);
    for (Ky::KyvView* view : views)
        if (auto* tarvik = dynamic_cast<CTarvikView*>(view)) return tarvik;
    return nullptr;
}
