/*
 * Lets the user edit the template path, the step of the view rotation and the ordered attribute
 * titles. The controls are filled from the application's settings, and the handlers change only
 * the controls and the dialog's members. OnOK checks the input and passes a whole AppSetting to
 * SetAppSetting, so cancelling leaves the settings as they were. Code that changes the box's
 * state, the list or its selection must afterwards call the matching update method, or the enabled
 * controls no longer fit.
 */
#include "merovant/AppSettingDialog.h"

#include <kyfoundation/Path.h>
#include <kyfoundation/Strings.h>

#include <filesystem>
#include <system_error>

#include "merovant/CTarvikApp.h"
#include "merovant/CommandResource.h"
#include "merovant/EditLabelDialog.h"

#include <kywin32/Utf16.h>

namespace {

// An existence test that cannot be answered counts as not existing.
bool PathExists(const std::wstring& path)
{
    // With an error_code, exists reports a failure here instead of throwing, so an unreadable
    // folder leads to the message in OnOK.
    std::error_code error;
    return !path.empty() && std::filesystem::exists(kywin32::ToFsPath(path), error) && !error;
}

}  // namespace

BEGIN_MESSAGE_MAP(AppSettingDialog, CDialogEx)
ON_BN_CLICKED(IDC_USE_DEFAULT_TEMPLATE, &AppSettingDialog::OnUseDefaultTemplate)
ON_BN_CLICKED(IDC_BROWSE_TEMPLATE, &AppSettingDialog::OnBrowseTemplate)
ON_BN_CLICKED(IDC_ADD_TITLE, &AppSettingDialog::OnAddTitle)
ON_BN_CLICKED(IDC_REMOVE_TITLE, &AppSettingDialog::OnRemoveTitle)
ON_BN_CLICKED(IDC_TITLE_UP, &AppSettingDialog::OnTitleUp)
ON_BN_CLICKED(IDC_TITLE_DOWN, &AppSettingDialog::OnTitleDown)
ON_LBN_SELCHANGE(IDC_ATTR_TITLES, &AppSettingDialog::OnTitleSelChange)
END_MESSAGE_MAP()

AppSettingDialog::AppSettingDialog(CWnd* pParent) : CDialogEx(IDD_APP_SETTING, pParent) {}

void AppSettingDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_USE_DEFAULT_TEMPLATE, m_nUseDefaultTemplate);
    DDX_Control(pDX, IDC_TEMPLATE_PATH, m_templatePath);
    DDX_Control(pDX, IDC_BROWSE_TEMPLATE, m_browse);
    DDX_Text(pDX, IDC_ROTATE_STEP, m_dViewRotateStep);
    // Has to follow the exchange of its own field, since a failed check returns the focus to the
    // control exchanged last. 1 and 90 themselves are accepted; outside them UpdateData returns
    // FALSE.
    DDV_MinMaxDouble(pDX, m_dViewRotateStep, 1.0, 90.0);
    DDX_Control(pDX, IDC_ATTR_TITLES, m_titles);
    DDX_Control(pDX, IDC_REMOVE_TITLE, m_remove);
    DDX_Control(pDX, IDC_TITLE_UP, m_up);
    DDX_Control(pDX, IDC_TITLE_DOWN, m_down);
}

BOOL AppSettingDialog::OnInitDialog()
{
    const AppSetting& settings = TheTarvikApp().GetSettings();
    // The two values are set before the base call, which transfers them to the controls. The path
    // and the titles go through control members that the same call attaches, so they can be filled
    // only after it.
    m_nUseDefaultTemplate = settings.m_template_path.empty() ? 1 : 0;
    m_dViewRotateStep = settings.m_dViewRotateStep;
    CDialogEx::OnInitDialog();
    m_templatePath.SetWindowText(settings.m_template_path.c_str());
    UpdatePathControls();
    m_titles.ResetContent();
    for (const std::wstring& title : settings.m_attr_titles) m_titles.AddString(title.c_str());
    if (m_titles.GetCount() > 0) m_titles.SetCurSel(0);
    UpdateButtons();
    return TRUE;
}

// Reads the member and not the box, so the caller must bring m_nUseDefaultTemplate up to date
// first.
void AppSettingDialog::UpdatePathControls()
{
    const BOOL custom = m_nUseDefaultTemplate == 0;
    m_templatePath.EnableWindow(custom);
    m_browse.EnableWindow(custom);
}

// With three titles, selecting the first enables Remove and Down, the last Remove and Up. Without
// a selection the index is -1 and all three buttons are disabled.
void AppSettingDialog::UpdateButtons()
{
    const int selected = m_titles.GetCurSel();
    const int count = m_titles.GetCount();
    m_remove.EnableWindow(selected >= 0);
    m_up.EnableWindow(selected >= 1);
    m_down.EnableWindow(selected >= 0 && selected < count - 1);
}

void AppSettingDialog::OnUseDefaultTemplate()
{
    // A step that does not validate shows its message; the path controls still follow the box.
    UpdateData(TRUE);
    m_nUseDefaultTemplate = IsDlgButtonChecked(IDC_USE_DEFAULT_TEMPLATE) == BST_CHECKED ? 1 : 0;
    UpdatePathControls();
}

void AppSettingDialog::OnBrowseTemplate()
{
    CString text;
    m_templatePath.GetWindowText(text);
    std::wstring folder, name = L"template.xlsm";
    // An empty field keeps the proposed name template.xlsm and gives no starting folder.
    if (!text.IsEmpty()) Ky::SplitFileName(std::wstring(text.GetString()), folder, name);
    const std::wstring filter = Ky::LoadResourceString(IDS_TEMPLATE_FILTER);
    const std::wstring title = Ky::LoadResourceString(IDS_TEMPLATE_TITLE);
    CFileDialog dialog(TRUE, nullptr, name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
    // The structure holds bare pointers, so folder and title must live until DoModal returns.
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() == IDOK) m_templatePath.SetWindowText(dialog.GetPathName());
}

void AppSettingDialog::OnAddTitle()
{
    EditLabelDialog dialog;
    dialog.m_title = L"属性名";
    if (dialog.DoModal() != IDOK || dialog.m_text.IsEmpty()) return;
    // Selecting by code sends no LBN_SELCHANGE, hence the explicit button update that follows.
    m_titles.SetCurSel(m_titles.AddString(dialog.m_text));
    UpdateButtons();
}

void AppSettingDialog::OnRemoveTitle()
{
    const int selected = m_titles.GetCurSel();
    if (selected < 0) return;
    m_titles.DeleteString(static_cast<UINT>(selected));
    const int count = m_titles.GetCount();
    // The selection stays at the same place where it can: of three titles, removing index 0
    // selects 0 again, removing index 2 selects 1. -1 clears the selection of an empty list.
    m_titles.SetCurSel(count == 0 ? -1 : std::min(selected, count - 1));
    UpdateButtons();
}

void AppSettingDialog::MoveSelectedTitle(int offset)
{
    const int selected = m_titles.GetCurSel();
    const int target = selected + offset;
    // The selection needs its own test: without one, -1 plus an offset of 1 would give the
    // valid-looking target 0.
    if (selected < 0 || target < 0 || target >= m_titles.GetCount()) return;
    CString title;
    m_titles.GetText(selected, title);
    m_titles.DeleteString(static_cast<UINT>(selected));
    // The target counts in the list after the deletion: moving A of A, B, C by 1 leaves B, C, and
    // inserting at 1 gives B, A, C.
    m_titles.SetCurSel(m_titles.InsertString(target, title));
    UpdateButtons();
}

void AppSettingDialog::OnTitleUp()
{
    MoveSelectedTitle(-1);
}

void AppSettingDialog::OnTitleDown()
{
    MoveSelectedTitle(1);
}

void AppSettingDialog::OnTitleSelChange()
{
    UpdateButtons();
}

std::vector<std::wstring> AppSettingDialog::ListedTitles() const
{
    std::vector<std::wstring> titles;
    for (int i = 0; i < m_titles.GetCount(); ++i) {
        CString title;
        m_titles.GetText(i, title);
        titles.emplace_back(title.GetString());
    }
    return titles;
}

void AppSettingDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    // Starts from the current settings so that members this dialog does not edit keep their
    // values.
    AppSetting settings = TheTarvikApp().GetSettings();
    if (m_nUseDefaultTemplate) {
        // An empty path is the stored form of "use the default"; GetWorkbookTemplatePath and
        // OnInitDialog both test for it.
        settings.m_template_path.clear();
    } else {
        CString path;
        m_templatePath.GetWindowText(path);
        // An empty path fails here too. The dialog then stays open and nothing has been stored.
        if (!PathExists(path.GetString())) {
            AfxMessageBox(Ky::LoadResourceString(IDS_TEMPLATE_NOT_FOUND).c_str(), MB_OK);
            return;
        }
        settings.m_template_path = path.GetString();
    }
    settings.m_dViewRotateStep = m_dViewRotateStep;
    settings.m_attr_titles = ListedTitles();
    SetAppSetting(settings);
    EndDialog(IDOK);
}

void AppSettingCommand::OnCommand()
{
    AppSettingDialog dialog(nullptr);
    dialog.DoModal();
}

void AppSettingCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}
