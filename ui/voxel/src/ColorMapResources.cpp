// Dialog templates of the colour map dialogs. They exist once, with English texts, for either UI language.
#include <afxwin.h>

#include "ColorMapResourceIds.h"

namespace KyUI {

namespace {

constexpr DWORD kModalStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;

KyDlgText Caption()
{
    return KyDlg::Text(L"Color Map");
}

KyDlgItem ColorButton(UINT id)
{
    return KyDlg::Push(id, KyDlg::Text(L"")).MinSize(30, 14);
}

KyDialogTemplate ColorMapTemplate()
{
    using namespace KyDlg;
    const DWORD list = LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    return KyDialogTemplate(
        Caption(), kModalStyle,
        Column({Row({Control(WC_LISTVIEWW, IDC_KYUI_COLOR_MAP_LIST, {}, list).MinSize(140, 150).Stretched(),
                     Column({Push(IDC_KYUI_COLOR_MAP_INITIALIZE, Text(L"Initialize")),
                             Push(IDC_KYUI_COLOR_MAP_ADD_PREV, Text(L"Add(^)")),
                             Push(IDC_KYUI_COLOR_MAP_ADD_NEXT, Text(L"Add(v)")),
                             Push(IDC_KYUI_COLOR_MAP_REMOVE, Text(L"Remove")),
                             Push(IDC_KYUI_COLOR_MAP_EDIT, Text(L"Edit")), Stretch()})}),
                Buttons({IDOK, IDCANCEL})}),
        205, 199);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_COLOR_MAP, ColorMapTemplate);

KyDlgItem LimitsRow()
{
    using namespace KyDlg;
    return Row({Label(IDC_KYUI_COLOR_MAP_MIN, Text(L"Min")).MinSize(60, 8).Stretched(),
                Label(IDC_KYUI_COLOR_MAP_MAX, Text(L"Max")).MinSize(60, 8).Stretched()});
}

KyDialogTemplate EditTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(
        Caption(), kModalStyle,
        Column({Row({Label(IDC_STATIC, Text(L"Value")), Edit(IDC_KYUI_COLOR_MAP_START).MinSize(50, 14).Stretched(),
                     ColorButton(IDC_KYUI_COLOR_MAP_COLOR), Edit(IDC_KYUI_COLOR_MAP_ALPHA).MinSize(24, 14)}),
                LimitsRow(), Buttons({IDOK, IDCANCEL})}),
        143, 63);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_COLOR_MAP_EDIT, EditTemplate);

KyDialogTemplate EditStepTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(
        Caption(), kModalStyle,
        Column({Row({Label(IDC_STATIC, Text(L"Start")), Edit(IDC_KYUI_COLOR_MAP_START).MinSize(40, 14).Stretched(),
                     Label(IDC_STATIC, Text(L"End")), Edit(IDC_KYUI_COLOR_MAP_END).MinSize(40, 14).Stretched(),
                     ColorButton(IDC_KYUI_COLOR_MAP_COLOR), Edit(IDC_KYUI_COLOR_MAP_ALPHA).MinSize(24, 14)}),
                LimitsRow(), Buttons({IDOK, IDCANCEL})}),
        177, 63);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_COLOR_MAP_EDIT_STEP, EditStepTemplate);

std::vector<KyDlgItem> InitializeCells()
{
    using namespace KyDlg;
    return {Label(IDC_STATIC, Text(L"Start")),
            Edit(IDC_KYUI_COLOR_MAP_START).MinSize(50, 14),
            ColorButton(IDC_KYUI_COLOR_MAP_START_COLOR),
            Edit(IDC_KYUI_COLOR_MAP_START_ALPHA).MinSize(24, 14),
            Label(IDC_STATIC, Text(L"End")),
            Edit(IDC_KYUI_COLOR_MAP_END).MinSize(50, 14),
            ColorButton(IDC_KYUI_COLOR_MAP_END_COLOR),
            Edit(IDC_KYUI_COLOR_MAP_END_ALPHA).MinSize(24, 14)};
}

KyDialogTemplate InitializeTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(Caption(), kModalStyle, Column({Grid(4, InitializeCells()), Buttons({IDOK, IDCANCEL})}),
                            139, 70);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_COLOR_MAP_INITIALIZE, InitializeTemplate);

KyDialogTemplate InitializeStepTemplate()
{
    using namespace KyDlg;
    std::vector<KyDlgItem> cells = InitializeCells();
    cells.push_back(Label(IDC_STATIC, Text(L"Step")));
    cells.push_back(Edit(IDC_KYUI_COLOR_MAP_STEP).MinSize(50, 14));
    return KyDialogTemplate(Caption(), kModalStyle, Column({Grid(4, std::move(cells)), Buttons({IDOK, IDCANCEL})}), 139,
                            90);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_COLOR_MAP_INITIALIZE_STEP, InitializeStepTemplate);

}  // namespace

}  // namespace KyUI
