#include "merovant/MoveCommand.h"

#include <algorithm>

#include <afxwin.h>
#include <kyinteraction/KycPickTool.h>
#include <kyrender/KyvView.h>

#include "merovant/BOMInstance.h"
#include "merovant/CTarvikView.h"
#include "merovant/InputXYZDialog.h"
#include "merovant/InstancePath.h"
#include "merovant/MoveLines.h"

MoveCommand::MoveCommand(Ky::KyvView* view) : UndoableCommand(view) {}

void MoveCommand::OnCommand()
{
    if (m_targets.empty()) {
        // The numeric move's entry: the dialog makes and pushes its own line command; this one changes nothing.
        RunNumericMoveDialog(m_pView);
        return;
    }
    ApplyTransform(false);
    if (Ky::KyvView* active = GetActiveKyvView())
        if (CDocument* doc = active->GetDocument()) doc->SetModifiedFlag(TRUE);
}

void MoveCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    bool enable = false;
    if (Ky::KyvView* active = GetActiveKyvView()) {
        const auto* pick = dynamic_cast<const Ky::KycPickTool*>(active->GetCurrentTool().get());
        enable = pick && !pick->GetSelectedElements().empty();
    }
    pCmdUI->Enable(enable);
}

void MoveCommand::Undo()
{
    ApplyTransform(true);
}

void MoveCommand::Redo()
{
    ApplyTransform(false);
}

void MoveCommand::ApplyTransform(bool undo)
{
    const ON_Xform step = undo ? m_transform.Inverse() : m_transform;
    for (const MoveTarget& target : m_targets) {
        BOMInstance* instance = target.m_instance;
        if (!instance) continue;
        const ON_Xform current = instance->GetTransform().value_or(ON_Xform(1.0));
        instance->SetTransform(current * step);
    }
    InvalidateView();
}

void MoveCommand::InvalidateView() const
{
    if (m_pView && m_pView->GetSafeHwnd()) ::InvalidateRect(m_pView->GetSafeHwnd(), nullptr, TRUE);
}

MoveAndCreateLineCommand::MoveAndCreateLineCommand(Ky::KyvView* view) : MoveCommand(view) {}

void MoveAndCreateLineCommand::OnCommand()
{
    CreateMoveLines();
    // Without targets there is nothing to move: a line command never opens the numeric-move dialog.
    if (!m_targets.empty()) MoveCommand::OnCommand();
}

void MoveAndCreateLineCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void MoveAndCreateLineCommand::Undo()
{
    RemoveMoveLines();
    ApplyTransform(true);
}

void MoveAndCreateLineCommand::Redo()
{
    CreateMoveLines();
    ApplyTransform(false);
}

void MoveAndCreateLineCommand::CreateMoveLines()
{
    const auto model = m_pView ? m_pView->GetModel() : nullptr;
    for (const MoveTarget& target : m_targets) {
        const boost::intrusive_ptr<BOMInstance> instance(target.m_instance);
        if (!instance) continue;
        auto& lines = instance->GetModifiableMoveLines();
        // Every line taken back by steps goes with the next move; the step index already counts what stays.
        const int applied = std::clamp(instance->GetAppliedMoveCount(), 0, static_cast<int>(lines.size()));
        lines.resize(static_cast<std::size_t>(applied));
        instance->SetAppliedMoveCount(applied);
        ON_BoundingBox box;
        instance->CalcBoundingBox(box, true, true);
        // The box is in the parent's coordinates; the path brings it to the root's, outermost factor on the left.
        box.Transform(ComposeInstancePath(target.m_path));
        const ON_3dPoint points[2] = {box.Center(), m_transform * box.Center()};
        const auto line = CreateMoveLinePolyline(model, points, m_bLineVisible);
        if (line) {
            lines.push_back(line);
            instance->SetAppliedMoveCount(static_cast<int>(lines.size()));
        }
        TransformChildMoveLines(instance.get(), m_transform);
    }
    InvalidateView();
}

void MoveAndCreateLineCommand::RemoveMoveLines()
{
    const auto body = m_pView ? GetOrCreateChildBody(m_pView->GetModel(), false) : nullptr;
    if (!body || m_targets.empty()) return;
    const ON_Xform back = m_transform.Inverse();
    for (const MoveTarget& target : m_targets) {
        BOMInstance* instance = target.m_instance;
        if (!instance) continue;
        auto& lines = instance->GetModifiableMoveLines();
        if (!lines.empty()) {
            body->EraseShape(lines.back());
            lines.pop_back();
            instance->SetAppliedMoveCount(static_cast<int>(lines.size()));
        }
        TransformChildMoveLines(instance, back);
    }
}
