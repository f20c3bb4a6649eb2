#include "merovant/PartsDispLocusCommand.h"

#include <afxwin.h>
#include <kyrender/KyvView.h>

#include "merovant/CTarvikView.h"
#include "merovant/PartsLocusDialog.h"

namespace {

void RepaintActiveView()
{
    if (Ky::KyvView* view = GetActiveKyvView()) view->InvalidateRect(nullptr, TRUE);
}

}  // namespace

PartsDispLocusCommand::PartsDispLocusCommand(Ky::KyvView* view, boost::intrusive_ptr<BOMInstance> target)
    : UndoableCommand(view), m_target(std::move(target))
{
}

void PartsDispLocusCommand::OnCommand()
{
    m_bAccepted = false;
    if (!m_target) return;
    for (const auto& line : m_target->GetMoveLines()) m_before.push_back(line->IsVisible());
    PartsLocusDialog dialog(m_target);
    if (dialog.DoModal() != IDOK) return;
    m_bAccepted = true;
    for (const auto& line : m_target->GetMoveLines()) m_after.push_back(line->IsVisible());
    RepaintActiveView();
    if (Ky::KyvView* view = GetActiveKyvView())
        if (CDocument* doc = view->GetDocument()) doc->SetModifiedFlag(TRUE);
}

void PartsDispLocusCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_target && !m_target->GetMoveLines().empty() ? TRUE : FALSE);
}

void PartsDispLocusCommand::ApplyVisibility(const std::vector<bool>& visible) const
{
    if (!m_target) return;
    const auto& lines = m_target->GetMoveLines();
    // The buffer's order keeps the lines recorded; a shorter list is not written past its end.
    for (std::size_t i = 0; i < m_after.size() && i < visible.size() && i < lines.size(); ++i)
        lines[i]->SetVisible(visible[i]);
    RepaintActiveView();
}

void PartsDispLocusCommand::Undo()
{
    ApplyVisibility(m_before);
}

void PartsDispLocusCommand::Redo()
{
    ApplyVisibility(m_after);
}
