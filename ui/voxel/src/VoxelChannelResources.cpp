// The template and the strings of the voxel channel dialog.
#include <afxwin.h>

#include "VoxelChannelResourceIds.h"

#ifndef TBS_TRANSPARENTBKGND
// Slider style bit for SDK headers that do not define it.
#define TBS_TRANSPARENTBKGND 0x1000
#endif

namespace KyUI {

namespace {

// Each entry holds an id, the English text and the Japanese one; SelectChannelPresetFile asks for
// them by id.
const kywin32::StringResource kVoxelChannelStrings[] = {
    {IDS_KYUI_CHANNEL_PRESET_FILTER, L"Preset file of channels", L"チャンネルプリセットファイル"},
    {IDS_KYUI_CHANNEL_PRESET_TITLE, L"Select a preset file of channels", L"チャンネルプリセットファイルを選択"},
};
KY_REGISTER_STRING_TABLE(kVoxelChannelStrings);

// Builds the controls of channel i, which must be below 16. Adding i to each first id is what lets
// the dialog reach a row by index.
KyDlgItem ChannelRow(UINT i)
{
    using namespace KyDlg;
    // Initial captions only; LimitChannel replaces those of the rows it shows.
    static constexpr const wchar_t* kCaptions[16] = {
        L"Channel 0", L"Channel 1", L"Channel 2", L"Channel 3", L"Channel 4", L"Channel 5", L"Channel 6", L"Channel 7",
        L"Channel 8", L"Channel 9", L"Channel A", L"Channel B", L"Channel C", L"Channel D", L"Channel E", L"Channel F"};
    // The spin must come right after the edit: UDS_AUTOBUDDY takes the preceding window as buddy,
    // and UDS_SETBUDDYINT writes the number there.
    return Row(
        {Check(IDC_KYUI_CHANNEL_CHECK_FIRST + i, Text(kCaptions[i])).MinSize(50, 10),
         Slider(IDC_KYUI_CHANNEL_SLIDER_FIRST + i, TBS_HORZ | TBS_NOTICKS | TBS_TRANSPARENTBKGND)
             .MinSize(60, 12)
             .Stretched(),
         Edit(IDC_KYUI_CHANNEL_EDIT_FIRST + i).MinSize(30, 12),
         Spin(IDC_KYUI_CHANNEL_SPIN_FIRST + i, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS)});
}

// Lays out the preset, single and blend groups from top to bottom. WS_CHILD with DS_CONTROL makes
// the dialog a pane inside a parent window.
KyDialogTemplate VoxelChannelTemplate()
{
    using namespace KyDlg;
    std::vector<KyDlgItem> blend{Check(IDC_KYUI_CHANNEL_BLEND, Text(L"Blend", L"ブレンド"))};
    // All 16 rows are created at once; the dialog hides those beyond the volume's channels.
    for (UINT i = 0; i < 16; ++i) blend.push_back(ChannelRow(i));
    // CBS_SORT is not among these styles: the dialog inserts entries in its map's order and finds
    // them by position.
    const DWORD presetCombo = CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
    return KyDialogTemplate(
        Text(L""), WS_CHILD | DS_CONTROL | DS_SETFONT,
        Column({Group(IDC_KYUI_CHANNEL_PRESET_GROUP, Text(L"Preset", L"プリセット"),
                      Column({Combo(IDC_KYUI_CHANNEL_PRESET, presetCombo),
                              Row({Push(IDC_KYUI_CHANNEL_REGISTER, Text(L"Register", L"登録")),
                                   Push(IDC_KYUI_CHANNEL_DELETE, Text(L"Delete", L"削除")),
                                   Push(IDC_KYUI_CHANNEL_IMPORT, Text(L"Import", L"インポート")),
                                   Push(IDC_KYUI_CHANNEL_EXPORT, Text(L"Export", L"エクスポート"))})})),
                Group(IDC_KYUI_CHANNEL_SINGLE_GROUP, Text(L""),
                      Column({Check(IDC_KYUI_CHANNEL_SINGLE, Text(L"Single", L"シングル")),
                              Combo(IDC_KYUI_CHANNEL_LIST, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)})),
                Group(IDC_KYUI_CHANNEL_BLEND_GROUP, Text(L""), Column(std::move(blend))), Stretch()}),
        183, 378);
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_KYUI_VOXEL_CHANNEL, VoxelChannelTemplate);

}  // namespace

}  // namespace KyUI
