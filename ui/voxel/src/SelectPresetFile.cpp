/*
 * Binds the shared remembered-folder dialog to ".vop" files and the voxel dialog's own registry
 * section.
 */
#include "SelectPresetFile.h"

#include "SelectRememberedFile.h"
#include "VoxelDialogResourceIds.h"

namespace KyUI {

CString SelectPresetFile(bool open)
{
    return detail::SelectRememberedFile(open, L"VoxelDialog", L"vop", IDS_KYUI_VOXEL_PRESET_FILTER,
                                        IDS_KYUI_VOXEL_PRESET_TITLE);
}

}  // namespace KyUI
