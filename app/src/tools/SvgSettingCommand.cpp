/*
 * Opens the SVG settings dialog; the dialog stores accepted values itself, so DoModal's result is
 * not needed.
 */
#include "merovant/SvgSettingCommand.h"

#include <afxwin.h>

#include "merovant/SvgSettingDialog.h"

void SvgSettingCommand::OnCommand()
{
    SvgSettingDialog dialog;
    dialog.DoModal();
}

void SvgSettingCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}
