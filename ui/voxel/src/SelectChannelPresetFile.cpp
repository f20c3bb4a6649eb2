#include "ChannelPresetFile.h"

#include "VoxelChannelResourceIds.h"
#include "kyfoundation/Path.h"
#include "kyfoundation/RegistryUtil.h"
#include "kyfoundation/Strings.h"

namespace KyUI {

CString SelectChannelPresetFile(bool open)
{
    std::wstring folder;
    Ky::RegistryUtil::Load(L"VoxelChannelDialog", L"OldFolder", folder);
    const std::wstring filter = Ky::LoadResourceString(IDS_KYUI_CHANNEL_PRESET_FILTER) + L" (*.chp)|*.chp|All Files (*.*)|*.*||";
    const std::wstring title = Ky::LoadResourceString(IDS_KYUI_CHANNEL_PRESET_TITLE);
    CFileDialog dialog(open ? TRUE : FALSE, L"chp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), nullptr, 0, TRUE);
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK) return CString();
    const CString path = dialog.GetPathName();
    std::wstring chosenFolder, name;
    Ky::SplitFileName(std::wstring(path.GetString()), chosenFolder, name);
    Ky::RegistryUtil::Save(L"VoxelChannelDialog", L"OldFolder", chosenFolder);
    return path;
}

}  // namespace KyUI
