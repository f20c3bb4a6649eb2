// Strings and dialog templates of the progress dialogs and the visible-mesh collection.
#include <afxwin.h>

#include "ProgressResourceIds.h"

namespace KyUI {

namespace {

const kywin32::StringResource kProgressStrings[] = {
    {IDS_KYUI_ABORTING, L"Now, aborting...", L"処理を中止しています..."},
    {IDS_KYUI_GENERATING_MESH, L"Now, generating a mesh...", L"メッシュを作成しています..."},
    {IDS_KYUI_GENERATING_UV_CURVES, L"Now, generating UV curves...", L"UVカーブを作成しています..."},
};
KY_REGISTER_STRING_TABLE(kProgressStrings);

KyDlgItem StopRow()
{
    using namespace KyDlg;
    return Row({Progress(IDC_KYUI_PROGRESS_BAR, PBS_SMOOTH).MinSize(284, 14).Stretched(),
                Push(IDC_KYUI_PROGRESS_STOP, Text(L"Cancel", L"中止")).MinSize(40, 14)});
}

KyDialogTemplate ProgressTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(Text(L""), WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT,
                            Column({Label(IDC_KYUI_PROGRESS_STATUS, Text(L"")).MinSize(332, 19), StopRow()}), 349, 55);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_PROGRESS, ProgressTemplate);

KyDialogTemplate ProgressLogTemplate()
{
    using namespace KyDlg;
    const DWORD log = ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL;
    return KyDialogTemplate(Text(L""), WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT,
                            Column({Edit(IDC_KYUI_PROGRESS_STATUS, log).MinSize(330, 204).Stretched(), StopRow()}), 349,
                            252);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_PROGRESS_LOG, ProgressLogTemplate);

}  // namespace

}  // namespace KyUI
