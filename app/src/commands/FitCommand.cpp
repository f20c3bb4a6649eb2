/*
 * Fits the active view when the command runs; the command is enabled only while there is one.
 */
#include "merovant/FitCommand.h"

#include <afxwin.h>
#include <kyrender/KyvView.h>

#include "merovant/CTarvikView.h"

void FitCommand::OnCommand()
{
    if (Ky::KyvView* view = GetActiveKyvView()) view->Fit(true, 0.03, boost::none);
}

void FitCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetActiveKyvView() != nullptr);
}
