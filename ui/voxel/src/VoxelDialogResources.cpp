// The template and the strings of the voxel dialog.
#include <afxwin.h>

#include <utility>
#include <vector>

#include "VoxelDialogResourceIds.h"

#ifndef SS_WORDELLIPSIS
// Cuts text that does not fit and ends it with an ellipsis; used here for the continuous value,
// whose label has a fixed width.
#define SS_WORDELLIPSIS 0x0000C000L
#endif

namespace KyUI {

namespace {

// Each entry holds an id, the English text and the Japanese text. Both range texts take two int
// arguments, so a change to the placeholders of one must be made in the other: 0 and 255 give
// "(0-255)" in English.
const kywin32::StringResource kVoxelDialogStrings[] = {
    {IDS_KYUI_VOXEL_RANGE_GROUP, L"Range of voxel's values (%d-%d)", L"ボリューム値の範囲(%d～%d)"},
    {IDS_KYUI_VOXEL_EDIT_COLOR_MAP, L"Edit Color Map", L"カラーマップ編集"},
};
KY_REGISTER_STRING_TABLE(kVoxelDialogStrings);

// UDS_AUTOBUDDY takes the control created just before the spin as its buddy, so each spin has to
// follow its edit directly in a row; a label between them would become the buddy. UDS_NOTHOUSANDS
// makes 1000 appear as "1000", not "1,000".
constexpr DWORD kSpinStyle = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
constexpr DWORD kSliderStyle = TBS_HORZ | TBS_NOTICKS;

// The controls keep the template's widths: Qt's own (an edit's some 17 characters, an up-down's, a button's
// least 80 pixels) would start the dialog far wider than the pane it is shown in.
KyDlgItem ValueEdit(UINT id)
{
    // Without ES_NUMBER a minus sign or a decimal point can be typed, so code that reads the edit
    // has to cope with text that is no number.
    return KyDlg::Edit(id).FixedWidth(32).MinSize(0, 12);
}
KyDlgItem DigitEdit(UINT id)
{
    // ES_NUMBER keeps a typed minus sign out but sets no upper limit.
    return KyDlg::Edit(id, ES_NUMBER).FixedWidth(20).MinSize(0, 12);
}
KyDlgItem UpDown(UINT id)
{
    return KyDlg::Spin(id, kSpinStyle).FixedWidth(10);
}
KyDlgItem ColorButton(UINT id)
{
    // An owner-drawn button paints nothing itself: the dialog has to draw the colour when asked
    // through WM_DRAWITEM.
    return KyDlg::Push(id, KyDlg::Text(L""), BS_OWNERDRAW).FixedWidth(24).MinSize(0, 12);
}
KyDlgItem ValueSlider(UINT id)
{
    return KyDlg::Slider(id, kSliderStyle).MinSize(60, 14);
}
// A row with gaps as close as the template's: with the style's gaps the rows of a mode's frame, two frames
// deep, do not fit the template's width.
KyDlgItem Line(std::vector<KyDlgItem> items)
{
    return KyDlg::Row(std::move(items)).Spaced(2);
}

// Builds the groups first, then nests them: the mode groups go into the display group, which
// stands below the presets. Ids written as plain numbers belong to the FIRST to LAST spans of the
// header, where each is used once.
KyDialogTemplate VoxelDialogTemplate()
{
    using namespace KyDlg;
    // The sublanguage is ignored, and every language but Japanese gets the English sizes.
    const bool japanese = PRIMARYLANGID(::GetThreadUILanguage()) == LANG_JAPANESE;
    // CBS_DROPDOWN lets a name be typed as well as chosen. CBS_SORT orders the list by text, so an
    // item's index does not tell when it was added.
    const DWORD presetCombo = CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
    // A button as wide as its text in the template's language.
    auto button = [japanese](UINT id, const wchar_t* english, const wchar_t* inJapanese, int cxJapanese) {
        // The last argument counts only in Japanese: Export is 59 wide there and 40 otherwise.
        return Push(id, Text(english, inJapanese)).FixedWidth(japanese ? cxJapanese : 40);
    };
    KyDlgItem preset = Group(3100, Text(L"Preset", L"プリセット"),
                             Column({Combo(IDC_KYUI_VOXEL_PRESET, presetCombo),
                                     Line({Stretch(), button(IDC_KYUI_VOXEL_REGISTER, L"Register", L"登録", 28),
                                           button(IDC_KYUI_VOXEL_DELETE, L"Delete", L"削除", 28),
                                           button(IDC_KYUI_VOXEL_IMPORT, L"Import", L"インポート", 51),
                                           button(IDC_KYUI_VOXEL_EXPORT, L"Export", L"エクスポート", 59)})}));
    // This spin's id, 3210, lies outside 3300-3304, so a loop over that span does not reach it.
    KyDlgItem brightness = Line({Label(3000, Text(L"Brightness:", L"明るさ:")), DigitEdit(IDC_KYUI_VOXEL_BRIGHTNESS),
                                 UpDown(IDC_KYUI_VOXEL_SPIN_BRIGHTNESS), Stretch()});
    KyDlgItem range = Group(
        IDC_KYUI_VOXEL_GROUP_RANGE, Text(L"Range of voxel's values", L"ボリューム値の範囲"),
        Line({Label(3001, Text(L"Min:", L"下限値:")), ValueEdit(IDC_KYUI_VOXEL_RANGE_MIN), UpDown(3300), Stretch(),
              Label(3002, Text(L"Max:", L"上限値:")), ValueEdit(IDC_KYUI_VOXEL_RANGE_MAX), UpDown(3301)}));
    // The continuous value at the right of the mode's line: beside the threshold's controls it has no room.
    KyDlgItem threshold =
        Group(3103, Text(L""),
              Column({Line({Check(IDC_KYUI_VOXEL_CHECK_V, Text(L"Boundary Surface", L"境界面表示")), Stretch(),
                            Label(IDC_KYUI_VOXEL_CONTINUOUS, Text(L"continuous", L"連続値"), SS_WORDELLIPSIS | SS_RIGHT)
                                .FixedWidth(60)}),
                      Line({Label(3003, Text(L"Thershold:", L"閾値:")), ValueEdit(IDC_KYUI_VOXEL_THRESHOLD),
                            UpDown(3302), ColorButton(IDC_KYUI_VOXEL_COLOR_V),
                            Check(IDC_KYUI_VOXEL_CHECK_REVERSE, Text(L"Invert", L"反転")), Stretch()}),
                      ValueSlider(IDC_KYUI_VOXEL_SLIDER_THRESHOLD)}));
    // Ids pair by offset: edit 3201+n has spin 3300+n, and edit 3203+n has slider 3400+n. The
    // gradation's upper edit, 3205, thus goes with spin 3304 and slider 3402. The opacity edits
    // have neither.
    KyDlgItem gradation =
        Group(3104, Text(L""),
              Column({Check(IDC_KYUI_VOXEL_CHECK_G, Text(L"Gradation", L"グラデーション表示")),
                      Line({Label(3005, Text(L"Min:", L"下限値:")), ValueEdit(IDC_KYUI_VOXEL_GRADATION_MIN),
                            UpDown(3303), ColorButton(IDC_KYUI_VOXEL_COLOR_S), Stretch(),
                            Label(3006, Text(L"Opacity:", L"不透明度:")), DigitEdit(IDC_KYUI_VOXEL_ALPHA_MIN)}),
                      ValueSlider(IDC_KYUI_VOXEL_SLIDER_MIN),
                      Line({Label(3007, Text(L"Max:", L"上限値:")), ValueEdit(IDC_KYUI_VOXEL_GRADATION_MAX),
                            UpDown(3304), ColorButton(IDC_KYUI_VOXEL_COLOR_E), Stretch(),
                            Label(3008, Text(L"Opacity:", L"不透明度:")), DigitEdit(IDC_KYUI_VOXEL_ALPHA_MAX)}),
                      ValueSlider(IDC_KYUI_VOXEL_SLIDER_MAX)}));
    // The group has no caption because its check box names the mode, as in the two groups above.
    KyDlgItem colorMap = Group(3105, Text(L""),
                               Column({Check(IDC_KYUI_VOXEL_CHECK_M, Text(L"Color Map", L"カラーマップ表示")),
                                       Push(IDC_KYUI_VOXEL_COLOR_MAP, Text(L"")).MinSize(120, 22)}));
    KyDlgItem picked =
        Group(3106, Text(L"Picked Items", L"選択表示"),
              Line({Label(3009, Text(L"Hit color:", L"ヒット色:")), ColorButton(IDC_KYUI_VOXEL_COLOR_HIT), Stretch(),
                    Label(3010, Text(L"Picked color:", L"選択色:")), ColorButton(IDC_KYUI_VOXEL_COLOR_PICKED)}));
    KyDlgItem display = Group(3101, Text(L"Display Setting", L"表示設定"),
                              Column({brightness, range, threshold, gradation, colorMap, picked}));
    // WS_CHILD with DS_CONTROL makes this a page inside another window, with the Tab key moving
    // through its controls as part of the parent's. The last Stretch takes up spare height below
    // the groups.
    return KyDialogTemplate(Text(L""),
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_CONTROL | DS_SETFONT,
                            Column({preset, display, Stretch()}), 190, japanese ? 343 : 344);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_VOXEL_DIALOG, VoxelDialogTemplate);

}  // namespace

}  // namespace KyUI
