// Strings and dialog templates of the external control, print data, OBJ export, settings and attribute commands.
#include <afxwin.h>

#include "merovant/CommandResource.h"

namespace {

// Each row holds an id, the English text and the Japanese text. A text with %s is used as a format
// for one wide string, as ShowMessage of the Excel export does, so both languages must keep
// exactly that one placeholder. The filter texts alternate label and pattern, separated by | and
// closed by ||, which is the form CFileDialog expects.
const kywin32::StringResource kStrings[] = {
    {IDS_NO_WORK_PLANE, L"No work plane information was found. The view cannot be set up correctly.",
     L"ワークプレーン情報が見つかりませんでした。Viewの状態を正しく設定できません。"},
    {IDS_NO_TEMPLATE,
     L"The template file for the Excel output was not found. Make sure that a folder named \"Default\" exists in the "
     L"program's folder and that it holds \"template.xlsm\".",
     L"Excelファイル出力用のテンプレートファイルが見つかりません。モジュールと同じディレクトリに\"Default\"という名前の"
     L"フォルダ、またその中に\"template.xlsm\"が存在することを確認してください。"},
    {IDS_COPY_FAILED, L"An error occurred while copying the parts list files. (%s)",
     L"パーツリストファイルをコピーする際にエラーが発生しました。(%s)"},
    {IDS_TEMPLATE_NOT_FOUND, L"The template file was not found.", L"テンプレートファイルが見つかりません。"},
    {IDS_ATTR_TITLE_SAVE_FAILED, L"The attribute title file could not be saved.",
     L"属性タイトルファイルの保存に失敗しました"},
    {IDS_TEMPLATE_FILTER, L"Macro-enabled Excel files (*.xlsm)|*.xlsm|All files (*.*)|*.*||",
     L"マクロ付きExcelファイル (*.xlsm)|*.xlsm|全てのファイル(*.*)|*.*||"},
    {IDS_OBJ_FILTER, L"OBJ files (*.obj)|*.obj|All files (*.*)|*.*||",
     L"OBJファイル(*.obj)|*.obj|全てのファイル(*.*)|*.*||"},
    {IDS_TEMPLATE_TITLE, L"Choose the template file", L"テンプレートファイルを指定"},
    {IDS_OBJ_TITLE, L"Name the OBJ file", L"OBJファイル名を指定"},
    {IDS_NO_WORKBOOK_PROGRAM, L"No program is registered to open the workbook (%s).",
     L"ワークブックを開くプログラムが登録されていません。(%s)"},
    {IDS_OBJ_WRITE_FAILED, L"The OBJ file could not be written: %s", L"OBJファイルを書き込めませんでした: %s"},
};

// Registers the table from a constructor, during static initialisation, so no start-up code has to
// call it. The null module name stands for the running program itself.
struct StringRegistration {
    StringRegistration() { kywin32::RegisterStringTable(::GetModuleHandleW(nullptr), kStrings); }
};
// Must stay below kStrings: objects of one file are initialised in the order of their definitions.
const StringRegistration kStringRegistration;

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;

// The ids tie this layout to AppSettingDialog: its data exchange and message map find the controls
// by them, so a control removed here must go there as well.
KyDialogTemplate AppSettingTemplate()
{
    using namespace KyDlg;
    // Both languages use the same access keys, E, T, N, A, R, U and D, each once in the dialog.
    // The key of a label moves the focus to the control after it, so the template label has to
    // precede its edit field. The list of titles must stay unsorted, because Up, Down and the
    // saved order work with positions in it.
    return KyDialogTemplate(
        Text(L"Application settings", L"アプリケーション設定"), kDialogStyle,
        Column({Check(IDC_USE_DEFAULT_TEMPLATE,
                      Text(L"Use the d&efault template", L"デフォルトのテンプレートを使用する(&E)")),
                Label(IDC_STATIC, Text(L"&Template file", L"テンプレートファイル(&T)")),
                Row({Edit(IDC_TEMPLATE_PATH).Stretched().MinSize(200, 0), Push(IDC_BROWSE_TEMPLATE, Text(L"..."))}),
                Group(IDC_STATIC, Text(L"Step of the view rotatio&n", L"Viewの回転角度のステップ(&N)"),
                      Column({Row({Edit(IDC_ROTATE_STEP).MinSize(40, 0), Label(IDC_STATIC, Text(L"degrees", L"度")),
                                   Stretch()}),
                              Label(IDC_STATIC,
                                    Text(L"(with Shift held the view turns by multiples of this angle)",
                                         L"(Shiftキーを押しながら回転を行った場合、この倍数の角度で回転する)"))})),
                Group(IDC_STATIC, Text(L"Attribute titles", L"属性名"),
                      Row({List(IDC_ATTR_TITLES, LBS_NOINTEGRALHEIGHT).Stretched().MinSize(150, 80),
                           Column({Push(IDC_ADD_TITLE, Text(L"&Add", L"追加(&A)")),
                                   Push(IDC_REMOVE_TITLE, Text(L"&Remove", L"削除(&R)")),
                                   Push(IDC_TITLE_UP, Text(L"↑ &Up", L"↑(&U)")),
                                   Push(IDC_TITLE_DOWN, Text(L"↓ &Down", L"↓(&D)")), Stretch()})})),
                Buttons({IDOK, IDCANCEL})}));
}
// The dialog's constructor names only the id; this line connects it with the template.
KY_REGISTER_DIALOG_TEMPLATE(IDD_APP_SETTING, AppSettingTemplate);

KyDialogTemplate AttrSettingTemplate()
{
    using namespace KyDlg;
    // LVS_REPORT is needed for the two columns that OnInitDialog inserts. LVS_SHOWSELALWAYS keeps
    // the chosen row visible while the focus is on the Edit button. LVS_SINGLESEL is not set,
    // which is why OnEdit counts the selected rows.
    return KyDialogTemplate(
        Text(L"Attributes", L"属性設定"), kDialogStyle,
        Column({Control(WC_LISTVIEWW, IDC_ATTR_LIST, {}, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP)
                    .Stretched()
                    .MinSize(200, 120),
                Row({Push(IDC_EDIT_ATTR, Text(L"&Edit", L"編集(&E)")), Stretch()}), Buttons({IDOK, IDCANCEL})}));
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_ATTR_SETTING, AttrSettingTemplate);

}  // namespace
