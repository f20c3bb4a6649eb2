// The template and the strings of the voxel dialog.
#include <afxwin.h>

#include "VoxelDialogResourceIds.h"

#ifndef SS_WORDELLIPSIS
#define SS_WORDELLIPSIS 0x0000C000L
#endif

namespace KyUI {

namespace {

const kywin32::StringResource kVoxelDialogStrings[] = {
    {IDS_KYUI_VOXEL_RANGE_GROUP, L"Range of voxel's values (%d-%d)", L"ボリューム値の範囲(%d～%d)"},
    {IDS_KYUI_VOXEL_EDIT_COLOR_MAP, L"Edit Color Map", L"カラーマップ編集"},
};
KY_REGISTER_STRING_TABLE(kVoxelDialogStrings);

constexpr DWORD kSpinStyle = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
constexpr DWORD kSliderStyle = TBS_HORZ | TBS_NOTICKS;

KyDlgItem ValueEdit(UINT id) { return KyDlg::Edit(id).MinSize(34, 12); }
KyDlgItem DigitEdit(UINT id) { return KyDlg::Edit(id, ES_NUMBER).MinSize(22, 12); }
KyDlgItem ColorButton(UINT id) { return KyDlg::Push(id, KyDlg::Text(L""), BS_OWNERDRAW).MinSize(24, 12); }
KyDlgItem ValueSlider(UINT id) { return KyDlg::Slider(id, kSliderStyle).MinSize(60, 14); }

KyDialogTemplate VoxelDialogTemplate()
{
    using namespace KyDlg;
    const bool japanese = PRIMARYLANGID(::GetThreadUILanguage()) == LANG_JAPANESE;
    const DWORD presetCombo = CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
    KyDlgItem preset = Group(3100, Text(L"Preset", L"プリセット"),
                             Column({Combo(IDC_KYUI_VOXEL_PRESET, presetCombo),
                                     Row({Push(IDC_KYUI_VOXEL_REGISTER, Text(L"Register", L"登録")),
                                          Push(IDC_KYUI_VOXEL_DELETE, Text(L"Delete", L"削除")),
                                          Push(IDC_KYUI_VOXEL_IMPORT, Text(L"Import", L"インポート")),
                                          Push(IDC_KYUI_VOXEL_EXPORT, Text(L"Export", L"エクスポート"))})}));
    KyDlgItem brightness = Row({Label(3000, Text(L"Brightness:", L"明るさ:")), DigitEdit(IDC_KYUI_VOXEL_BRIGHTNESS),
                                Spin(IDC_KYUI_VOXEL_SPIN_BRIGHTNESS, kSpinStyle), Stretch()});
    KyDlgItem range = Group(IDC_KYUI_VOXEL_GROUP_RANGE, Text(L"Range of voxel's values", L"ボリューム値の範囲"),
                            Row({Label(3001, Text(L"Min:", L"下限値:")), ValueEdit(IDC_KYUI_VOXEL_RANGE_MIN), Spin(3300, kSpinStyle),
                                 Stretch(), Label(3002, Text(L"Max:", L"上限値:")), ValueEdit(IDC_KYUI_VOXEL_RANGE_MAX),
                                 Spin(3301, kSpinStyle)}));
    KyDlgItem threshold =
        Group(3103, Text(L""),
              Column({Check(IDC_KYUI_VOXEL_CHECK_V, Text(L"Boundary Surface", L"境界面表示")),
                      Row({Label(3003, Text(L"Thershold:", L"閾値:")), ValueEdit(IDC_KYUI_VOXEL_THRESHOLD), Spin(3302, kSpinStyle),
                           ColorButton(IDC_KYUI_VOXEL_COLOR_V), Check(IDC_KYUI_VOXEL_CHECK_REVERSE, Text(L"Invert", L"反転")),
                           Label(IDC_KYUI_VOXEL_CONTINUOUS, Text(L"continuous", L"連続値"), SS_WORDELLIPSIS).Stretched()}),
                      ValueSlider(IDC_KYUI_VOXEL_SLIDER_THRESHOLD)}));
    KyDlgItem gradation =
        Group(3104, Text(L""),
              Column({Check(IDC_KYUI_VOXEL_CHECK_G, Text(L"Gradation", L"グラデーション表示")),
                      Row({Label(3005, Text(L"Min:", L"下限値:")), ValueEdit(IDC_KYUI_VOXEL_GRADATION_MIN), Spin(3303, kSpinStyle),
                           ColorButton(IDC_KYUI_VOXEL_COLOR_S), Stretch(), Label(3006, Text(L"Opacity:", L"不透明度:")),
                           DigitEdit(IDC_KYUI_VOXEL_ALPHA_MIN)}),
                      ValueSlider(IDC_KYUI_VOXEL_SLIDER_MIN),
                      Row({Label(3007, Text(L"Max:", L"上限値:")), ValueEdit(IDC_KYUI_VOXEL_GRADATION_MAX), Spin(3304, kSpinStyle),
                           ColorButton(IDC_KYUI_VOXEL_COLOR_E), Stretch(), Label(3008, Text(L"Opacity:", L"不透明度:")),
                           DigitEdit(IDC_KYUI_VOXEL_ALPHA_MAX)}),
                      ValueSlider(IDC_KYUI_VOXEL_SLIDER_MAX)}));
    KyDlgItem colorMap = Group(3105, Text(L""),
                               Column({Check(IDC_KYUI_VOXEL_CHECK_M, Text(L"Color Map", L"カラーマップ表示")),
                                       Push(IDC_KYUI_VOXEL_COLOR_MAP, Text(L"")).MinSize(120, 22)}));
    KyDlgItem picked = Group(3106, Text(L"Picked Items", L"選択表示"),
                             Row({Label(3009, Text(L"Hit color:", L"ヒット色:")), ColorButton(IDC_KYUI_VOXEL_COLOR_HIT), Stretch(),
                                  Label(3010, Text(L"Picked color:", L"選択色:")), ColorButton(IDC_KYUI_VOXEL_COLOR_PICKED)}));
    KyDlgItem display =
        Group(3101, Text(L"Display Setting", L"表示設定"), Column({brightness, range, threshold, gradation, colorMap, picked}));
    return KyDialogTemplate(Text(L""), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_CONTROL | DS_SETFONT,
                            Column({preset, display, Stretch()}), 190, japanese ? 343 : 344);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_VOXEL_DIALOG, VoxelDialogTemplate);

}  // namespace

}  // namespace KyUI
