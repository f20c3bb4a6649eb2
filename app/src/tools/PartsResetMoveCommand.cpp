/*
 * Puts a part, and the parts below it when it is an assembly, back to an identity transform with
 * no move lines, in a way that can be undone. OnCommand works from the target down and saves one
 * PartsMoveState per instance just before clearing it. Undo and Redo then run from m_savedStates
 * alone and do not walk the assembly again, so they depend on OnCommand having run first.
 */
#include "merovant/PartsResetMoveCommand.h"

#include <afxwin.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymInstance.h>
#include <kyrender/KyvView.h>

#include "merovant/MoveLines.h"

PartsResetMoveCommand::PartsResetMoveCommand(Ky::KyvView* view, boost::intrusive_ptr<BOMInstance> target)
    : UndoableCommand(view), m_target(std::move(target))
{
}

void PartsResetMoveCommand::OnCommand()
{
    ResetInstance(m_target.get(), true);
    ResetChildren(m_target.get());
    InvalidateView();
    // A save writes the placement as it now stands.
    if (m_target)
        if (CDocument* doc = m_pView ? m_pView->GetDocument() : nullptr) doc->SetModifiedFlag(TRUE);
}

void PartsResetMoveCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    // The tolerance of 0.0 means that even the slightest displacement enables the command.
    const bool enable = m_target && (!m_target->GetMoveLines().empty() ||
                                     (m_target->GetTransform() && !m_target->GetTransform()->IsIdentity(0.0)));
    pCmdUI->Enable(enable ? TRUE : FALSE);
}

void PartsResetMoveCommand::ResetInstance(BOMInstance* instance, bool record)
{
    if (!instance) return;
    if (record) {
        PartsMoveState state;
        state.m_instance = instance;
        if (instance->GetTransform()) state.m_transform = *instance->GetTransform();
        state.m_moveLines = instance->GetMoveLines();
        state.m_stepIndex = instance->GetAppliedMoveCount();
        m_savedStates.push_back(std::move(state));
    }
    const auto workBody = GetOrCreateChildBody(m_pView ? m_pView->GetModel() : nullptr, true);
    auto& lines = instance->GetModifiableMoveLines();
    // The loop shortens lines, so it has to walk a copy. With three lines the applied count goes
    // 2, 1, 0, and Undo relies on it ending at 0.
    const auto copy = lines;
    for (const auto& line : copy) {
        // A line whose parent is not the work body has no shape to erase there and only leaves the
        // list.
        if (workBody && line && line->GetParentBody() == workBody.get()) workBody->EraseShape(line);
        lines.pop_back();
        instance->SetAppliedMoveCount(static_cast<int>(lines.size()));
    }
    instance->SetTransform(ON_Xform(1.0));
}

void PartsResetMoveCommand::ResetChildren(BOMInstance* instance)
{
    if (!instance || instance->GetType() != BOMInstance::Assembly) return;
    const auto assembly = instance->GetChildAssembly();
    if (!assembly) return;
    for (const auto& child : assembly->GetChildInstances()) {
        if (!child || !child->IsKindOf(RUNTIME_CLASS(BOMInstance))) continue;
        auto* bom = static_cast<BOMInstance*>(child.get());
        ResetInstance(bom, true);
        ResetChildren(bom);
    }
}

void PartsResetMoveCommand::Undo()
{
    const auto workBody = GetOrCreateChildBody(m_pView ? m_pView->GetModel() : nullptr, true);
    for (const PartsMoveState& state : m_savedStates) {
        BOMInstance* instance = state.m_instance.get();
        auto& lines = instance->GetModifiableMoveLines();
        // Lines are appended, so the list must still be empty from the reset. With three saved
        // lines and a step index of 2, the count before each pass is 0, 1, 2: the first two lines
        // enter the work body, the third only the list.
        for (const auto& line : state.m_moveLines) {
            // Only the lines that were applied go back into the work body.
            if (workBody && instance->GetAppliedMoveCount() < state.m_stepIndex) workBody->AddShape(line);
            lines.push_back(line);
            instance->SetAppliedMoveCount(static_cast<int>(lines.size()));
        }
        // The loop leaves the count at the full number of lines; this puts back the saved step, 2
        // in a list of three.
        if (0 <= state.m_stepIndex && state.m_stepIndex <= static_cast<int>(lines.size()))
            instance->SetAppliedMoveCount(state.m_stepIndex);
        instance->SetTransform(state.m_transform);
    }
    InvalidateView();
}

void PartsResetMoveCommand::Redo()
{
    // The states are already saved. Recording again would append to m_savedStates while this loop
    // walks it.
    for (const PartsMoveState& state : m_savedStates) ResetInstance(state.m_instance.get(), false);
    InvalidateView();
}

void PartsResetMoveCommand::InvalidateView() const
{
    if (m_pView && m_pView->m_hWnd) m_pView->InvalidateRect(nullptr, TRUE);
}
