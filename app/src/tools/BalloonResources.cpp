// The balloon tool's strings and its two dialog templates.
#include <afxwin.h>

#include "merovant/Resource.h"

namespace {

// Each row gives an id with its English and its Japanese text, and a change to one text needs the
// same change in the other. In the tool's command string the part before the line break is the
// status bar prompt and the part after it the tooltip, as MFC splits them.
const kywin32::StringResource kBalloonStrings[] = {
    {IDS_BALLOON_NO_TARGET, L"A balloon cannot be made here: this is neither a part nor an assembly.",
     L"パーツ、アセンブリではないため、バルーンを作成できません"},
    {IDS_BALLOON_START,
     L"Balloons will be made with the window as it is now. Balloons are made with the camera direction and the window "
     L"size fixed, so the window cannot be changed later. Start making balloons with the window as it is now? (If the "
     L"view is not suited to balloons, press \"No\" and adjust the camera and the window size.)",
     L"現在のウィンドウの状態でバルーンの作成を開始します。バルーンの作成はカメラ方向、ウィンドウサイズを固定しての操作"
     L"になるため、"
     L"後でウィンドウの状態を変更することができません。現在のウィンドウの状態でバルーンの作成を開始してもよいですか。"
     L"(バルーン作成に適した表示状態でない場合、「いいえ」を押してカメラ、ウィンドウサイズを調整してください)"},
    {IDS_BALLOON_GUIDE,
     L"Create balloon : drag from a part, release where the balloon goes\r\n"
     L"Edit balloon : drag the start of a leader or a balloon\r\n"
     L"Delete balloon : Ctrl+click",
     L"バルーン作成 : パーツからドラッグ開始、バルーン位置でドラッグ終了\r\n"
     L"バルーン編集 : 引き出し開始位置、またはバルーンをドラッグ\r\n"
     L"バルーン削除 : Ctrl+クリック"},
    {IDS_BALLOON_TARGET_TITLE, L"Choose the Balloon's Target", L"バルーン関連付け対象選択"},
    {ID_TOOL_BALLOON, L"Balloon tool\nBalloon", L"バルーンツール\nバルーン"},
};
// In the program's module, where MFC looks for the program's strings, whichever file holds this code.
const struct BalloonStringRegistration {
    // Runs during static initialisation; the table is defined above in the same file, so it is
    // ready by then.
    BalloonStringRegistration() { kywin32::RegisterStringTable(::GetModuleHandleW(nullptr), kBalloonStrings); }
} kBalloonStringRegistration;

// DS_SETFONT states that the template carries font data.
constexpr DWORD kDialogStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

KyDialogTemplate SelectPartsAssyTemplate()
{
    using namespace KyDlg;
    // LBS_NOINTEGRALHEIGHT keeps the list at the height the layout gives it; otherwise Windows
    // would shrink it to a whole number of rows.
    return KyDialogTemplate(Text(L"Balloon Target", L"バルーン関連付け対象"), kDialogStyle,
                            Column({List(IDC_PARTS_ASSY_LIST, LBS_NOINTEGRALHEIGHT).MinSize(255, 75).Stretched(),
                                    Buttons({IDOK, IDCANCEL})}),
                            269, 109);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_SELECT_PARTS_ASSY, SelectPartsAssyTemplate);

KyDialogTemplate EditLabelTemplate()
{
    using namespace KyDlg;
    // ES_AUTOHSCROLL lets the text scroll sideways, so it can be longer than the field is wide.
    return KyDialogTemplate(Text(L"Change Balloon Text", L"バルーンテキスト変更"), kDialogStyle,
                            Column({Edit(IDC_LABEL_EDIT, ES_AUTOHSCROLL).MinSize(134, 14), Buttons({IDOK, IDCANCEL})}),
                            149, 48);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_EDIT_LABEL, EditLabelTemplate);

}  // namespace
