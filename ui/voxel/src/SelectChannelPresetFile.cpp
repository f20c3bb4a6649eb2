/*
 * Binds the shared remembered-folder dialog to ".chp" files, with a registry section apart from
 * the ".vop" presets'.
 */
#include "ChannelPresetFile.h"
#include "SelectRememberedFile.h"
#include "VoxelChannelResourceIds.h"

namespace KyUI {

CString SelectChannelPresetFile(bool open)
{
    return detail::SelectRememberedFile(open, L"VoxelChannelDialog", L"chp", IDS_KYUI_CHANNEL_PRESET_FILTER,
                                        IDS_KYUI_CHANNEL_PRESET_TITLE);
}

}  // namespace KyUI
