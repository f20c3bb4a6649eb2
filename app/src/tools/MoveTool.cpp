#include "merovant/MoveTool.h"

#include <afxwin.h>
#include <kyfoundation/Line3D.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymModel.h>
#include <kyrender/KyvRenderingContext.h>
#include <kyrender/KyvView.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>

#include "merovant/BOMInstance.h"
#include "merovant/InstancePath.h"
#include "merovant/MoveCommand.h"
#include "merovant/Resource.h"
#include "merovant/UndoRedoBuffer.h"

namespace {

struct PlaneOfMode {
    std::uint32_t first;  // the mode of 0 degrees
    ON_3dVector normal;
};

// The plane of a plane mode; null for modes 0 and 1 and beyond the last plane.
const PlaneOfMode* PlaneOf(std::uint32_t mode)
{
    static const PlaneOfMode planes[] = {
        {2, ON_3dVector(0, 0, 1)}, {11, ON_3dVector(1, 0, 0)}, {20, ON_3dVector(0, 1, 0)}};
    for (const auto& plane : planes)
        if (plane.first <= mode && mode < plane.first + 9) return &plane;
    return nullptr;
}

}  // namespace

int AxisIndexFromKey(UINT nChar)
{
    switch (nChar) {
        case 'X':
        case 'x':
            return 0;
        case 'Y':
        case 'y':
            return 1;
        case 'Z':
        case 'z':
            return 2;
        default:
            return -1;
    }
}

std::uint32_t MoveToolModeOfCommand(UINT id)
{
    // Balloons (32604) sit between the axis modes and the plane modes.
    return id < ID_TOOL_BALLOON ? id - ID_TOOL_MOVE : id - ID_TOOL_MOVE_LOCUS;
}

MoveTool::MoveTool(std::uint32_t mode) : m_mode(mode) {}

MoveTool::~MoveTool()
{
    AbandonDrag();
}

void MoveTool::OnEndTool()
{
    AbandonDrag();
    BOMTreeSyncTool::OnEndTool();
}

void MoveTool::AbandonDrag()
{
    if (!m_bDragging) return;
    m_bDragging = false;
    ::ReleaseCapture();
    if (!GetView()) return;
    EndDrag();
    Invalidate();
}

void MoveTool::Invalidate() const
{
    if (GetView() && GetView()->GetSafeHwnd()) ::InvalidateRect(GetView()->GetSafeHwnd(), nullptr, TRUE);
}

bool MoveTool::OnLButtonDown(UINT nFlags, CPoint point)
{
    const std::vector<Ky::KyvSelectionInfo> before = m_selected;
    bool ctrl = false;
    Pick_impl(nFlags, point, ctrl, false);
    Invalidate();
    if (m_selected.empty()) {
        m_targets.clear();
        return false;
    }
    if (nFlags & (MK_SHIFT | MK_CONTROL)) {
        m_targets.clear();
        return true;
    }
    // A click on a part that was not selected only selects it.
    const bool kept = std::any_of(before.begin(), before.end(), [this](const Ky::KyvSelectionInfo& old) {
        return std::find(m_selected.begin(), m_selected.end(), old) != m_selected.end();
    });
    if (!kept) {
        m_targets.clear();
        return true;
    }
    m_targets = GetMoveTargets(before);
    // A press on one of several selected parts keeps them all, without a selection change.
    m_selected = before;
    BeginDrag();
    m_dragTransform = ON_Xform(1.0);
    m_bDragging = true;
    m_ptStart = m_ptCurrent = point;
    if (GetView() && GetView()->GetSafeHwnd()) ::SetCapture(GetView()->GetSafeHwnd());
    return true;
}

void MoveTool::BeginDrag()
{
    m_ghosts.clear();
    m_ghostStartTransforms.clear();
    ON_BoundingBox box;
    if (m_targets.empty()) {
        m_basePoint = m_movedBasePoint = box.Center();
        return;
    }
    const auto symbols = GetView()->GetSymbolModel();
    const auto root = symbols->GetRootInstance();
    for (const MoveTarget& target : m_targets) {
        const auto ghost = boost::dynamic_pointer_cast<Ky::KymInstance>(target.m_instance->Duplicate(symbols));
        if (!ghost) continue;
        auto assembly = root->GetChildAssembly();
        if (!assembly) {
            assembly = symbols->Create<Ky::KymAssembly>();
            root->SetChildAssembly(assembly);
        }
        assembly->AddChildInstance(ghost, false);
        const ON_Xform placed = ComposeInstancePath(target.m_path, target.m_instance);
        ghost->SetTransform(placed);
        m_ghosts.push_back(ghost);
        m_ghostStartTransforms.push_back(placed);
        // In root coordinates, as the move lines start: a nested part's segment starts where it is seen.
        ON_BoundingBox own;
        if (target.m_instance->CalcBoundingBox(own, true, true)) {
            own.Transform(ComposeInstancePath(target.m_path));
            box.Union(own);
        }
    }
    m_basePoint = m_movedBasePoint = box.Center();
}

void MoveTool::EndDrag()
{
    const auto symbols = GetView()->GetSymbolModel();
    const auto root = symbols ? symbols->GetRootInstance() : nullptr;
    const auto assembly = root ? root->GetChildAssembly() : nullptr;
    if (!assembly) return;
    for (const auto& ghost : m_ghosts) assembly->EraseChildInstance(ghost);
    m_ghosts.clear();
    m_ghostStartTransforms.clear();
}

std::vector<ON_3dVector> MoveTool::CandidateDirections() const
{
    if (const PlaneOfMode* plane = PlaneOf(m_mode)) {
        if (const auto* previous =
                dynamic_cast<const MoveAndCreateLineCommand*>(UndoRedoBuffer::GetInstance()->PeekUndo().get())) {
            ON_3dVector v = previous->GetTransform() * ON_3dPoint::Origin - ON_3dPoint::Origin;
            // The component along the plane's normal goes.
            if (plane->normal.x != 0) v.x = 0;
            if (plane->normal.y != 0) v.y = 0;
            if (plane->normal.z != 0) v.z = 0;
            if (!v.IsZero()) {
                v.Unitize();
                const double angle = (m_mode - plane->first) * ON_PI * 0.0625;
                ON_3dVector plus = v, minus = v;
                plus.Rotate(angle, plane->normal);
                minus.Rotate(-angle, plane->normal);
                return {plus, minus};
            }
        }
    }
    return {ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1)};
}

bool MoveTool::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bDragging || m_targets.empty()) return BOMTreeSyncTool::OnMouseMove(nFlags, point);
    m_ptCurrent = point;
    if (point == m_ptStart) {
        m_dragTransform = ON_Xform(1.0);
        for (std::size_t i = 0; i < m_ghosts.size(); ++i) m_ghosts[i]->SetTransform(m_ghostStartTransforms[i]);
        Invalidate();
    }
    const Ky::KyvRenderingContext* rc = GetView()->GetWindowRenderingContext();
    if (!rc) return true;
    std::vector<ON_Line> lines;
    rc->CalcScreenToWorld(std::vector<CPoint>{m_ptStart, point}, lines);
    if (lines.size() != 2) return true;
    const Ky::Line3D ray1(lines[1].from, lines[1].to - lines[1].from);
    const ON_3dPoint anchor = lines[0].from;

    double best = DBL_MAX;
    const ON_3dVector* chosen = nullptr;
    const std::vector<ON_3dVector> candidates = CandidateDirections();
    for (const ON_3dVector& c : candidates) {
        const Ky::Line3D line(anchor, c);
        double t1 = 0, t2 = 0;
        if (!ray1.CalcNearestPoint(line, t1, t2)) continue;
        const double distance = ray1.ParameterToPoint(t1).DistanceTo(line.ParameterToPoint(t2));
        if (distance < best) {
            best = distance;
            chosen = &c;
        }
    }
    if (!chosen) return true;
    const Ky::Line3D line(anchor, *chosen);
    double t = 0, tRay = 0;
    if (!line.CalcNearestPoint(ray1, t, tRay)) return true;
    const ON_3dVector move = *chosen * t;
    m_dragTransform.Translation(move);
    for (std::size_t i = 0; i < m_ghosts.size(); ++i)
        m_ghosts[i]->SetTransform(m_ghostStartTransforms[i] * m_dragTransform);
    m_movedBasePoint = m_basePoint + move;
    Invalidate();
    return true;
}

bool MoveTool::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bDragging) return BOMTreeSyncTool::OnLButtonUp(nFlags, point);
    ::ReleaseCapture();
    m_bDragging = false;
    EndDrag();
    auto command = std::make_shared<MoveAndCreateLineCommand>(GetView());
    command->SetTargets(m_targets);
    command->SetTransform(m_dragTransform);
    command->SetLineVisible(m_mode != 0);
    command->DoCommand();
    UndoRedoBuffer::GetInstance()->Push(std::move(command));
    return true;
}

bool MoveTool::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const int axis = AxisIndexFromKey(nChar);
    if (m_mode <= 1 && axis >= 0) {
        m_axisKeys[axis] = true;
        OnMouseMove(0, m_ptCurrent);
    }
    return BOMTreeSyncTool::OnKeyDown(nChar, nRepCnt, nFlags);
}

bool MoveTool::OnKeyUp(UINT nChar, UINT, UINT)
{
    const int axis = AxisIndexFromKey(nChar);
    if (m_mode <= 1 && axis >= 0) {
        m_axisKeys[axis] = false;
        OnMouseMove(0, m_ptCurrent);
    }
    return false;
}

void MoveTool::OnDraw(Ky::KyvRenderingContext* rc)
{
    // The selection's red highlight first: drawn over the segment it would hide it.
    BOMTreeSyncTool::OnDraw(rc);
    if (m_bDragging && !m_targets.empty() && rc) {
        std::vector<ON_2dPoint> screen;
        rc->CalcWorldToScreen(std::vector<ON_3dPoint>{m_basePoint, m_movedBasePoint}, screen);
        if (screen.size() == 2) {
            const auto pixel = [](const ON_2dPoint& p) {
                return CPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
            };
            const CPoint a = pixel(screen[0]), b = pixel(screen[1]);
            // A dark outline one pixel to each side, so that the red tells from the red of the highlight.
            std::vector<std::pair<CPoint, CPoint>> outline;
            for (const CPoint d : {CPoint(1, 0), CPoint(-1, 0), CPoint(0, 1), CPoint(0, -1)})
                outline.emplace_back(a + d, b + d);
            rc->DrawScreenLines(outline, {Ky::vector4(0.0f, 0.0f, 0.0f, 1.0f)}, nullptr);
            rc->DrawScreenLines({{a, b}}, {Ky::vector4(1.0f, 0.0f, 0.0f, 1.0f)}, nullptr);
        }
    }
}
