#include "merovant/PartsMove1StepCommand.h"

#include <afxwin.h>
#include <kymodel/KymBody.h>
#include <kyrender/KyvView.h>

#include "merovant/MoveLines.h"

PartsMove1StepCommand::PartsMove1StepCommand(Ky::KyvView* view, boost::intrusive_ptr<BOMInstance> target, bool forward)
    : UndoableCommand(view), m_target(std::move(target)), m_bForward(forward), m_translation(1.0)
{
}

void PartsMove1StepCommand::OnCommand()
{
    if (!m_target) return;
    const auto& lines = m_target->GetMoveLines();
    const int index = m_bForward ? m_target->GetAppliedMoveCount() : m_target->GetAppliedMoveCount() - 1;
    // The menu keeps the command from running here; run anyway, it keeps no line and so changes nothing.
    if (index < 0 || index >= static_cast<int>(lines.size()) || !lines[static_cast<std::size_t>(index)]) return;
    m_line = lines[static_cast<std::size_t>(index)];
    const std::vector<ON_3dPoint>& points = m_line->GetPoints();
    if (points.size() < 2) {
        m_line.reset();
        return;
    }
    m_translation = ON_Xform::TranslationTransformation(points[1] - points[0]);
    Apply(false);
    // A save writes the placement as it now stands.
    if (CDocument* doc = m_pView ? m_pView->GetDocument() : nullptr) doc->SetModifiedFlag(TRUE);
}

void PartsMove1StepCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    bool enable = false;
    if (m_target) {
        const int step = m_target->GetAppliedMoveCount();
        enable = m_bForward ? step < static_cast<int>(m_target->GetMoveLines().size()) : step > 0;
    }
    pCmdUI->Enable(enable ? TRUE : FALSE);
}

void PartsMove1StepCommand::Undo()
{
    Apply(true);
}

void PartsMove1StepCommand::Redo()
{
    Apply(false);
}

void PartsMove1StepCommand::Apply(bool undo)
{
    if (!m_target || !m_line) return;
    const bool advancing = m_bForward != undo;
    const ON_Xform inverse = m_translation.Inverse();
    const int count = static_cast<int>(m_target->GetMoveLines().size());
    if (const auto workBody = GetOrCreateChildBody(m_pView ? m_pView->GetModel() : nullptr, false)) {
        const int n = m_target->GetAppliedMoveCount();
        if (advancing) {
            workBody->AddShape(m_line);
            if (0 <= n + 1 && n + 1 <= count) m_target->SetAppliedMoveCount(n + 1);
            TransformChildMoveLines(m_target.get(), m_translation);
        } else {
            if (m_line->GetParentBody() == workBody.get()) workBody->EraseShape(m_line);
            if (0 <= n - 1 && n - 1 <= count) m_target->SetAppliedMoveCount(n - 1);
            TransformChildMoveLines(m_target.get(), inverse);
        }
    }
    const ON_Xform current = m_target->GetTransform() ? *m_target->GetTransform() : ON_Xform(1.0);
    m_target->SetTransform(current * (advancing ? m_translation : inverse));
    if (m_pView && m_pView->m_hWnd) m_pView->InvalidateRect(nullptr, TRUE);
}
