/*
 * Runs a file dialog that starts in the folder stored in the registry and stores the new folder
 * once the user confirms; cancelling leaves the stored one alone.
 */
#include "SelectRememberedFile.h"

#include <string>

#include "kyfoundation/Path.h"
#include "kyfoundation/RegistryUtil.h"
#include "kyfoundation/Strings.h"

namespace KyUI::detail {

CString SelectRememberedFile(bool open, const wchar_t* section, const wchar_t* extension, unsigned int filterId,
                             unsigned int titleId)
{
    std::wstring folder;
    Ky::RegistryUtil::Load(section, L"OldFolder", folder);
    const std::wstring pattern = std::wstring(L"*.") + extension;
    // With extension "chp" the pattern part reads " (*.chp)|*.chp|", and the double bar ends the
    // list.
    const std::wstring filter =
        Ky::LoadResourceString(filterId) + L" (" + pattern + L")|" + pattern + L"|All Files (*.*)|*.*||";
    const std::wstring title = Ky::LoadResourceString(titleId);
    CFileDialog dialog(open ? TRUE : FALSE, extension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(),
                       nullptr, 0, TRUE);
    // The dialog structure keeps bare pointers, so folder and title must outlive DoModal.
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK) return CString();
    const CString path = dialog.GetPathName();
    std::wstring chosenFolder, name;
    Ky::SplitFileName(std::wstring(path.GetString()), chosenFolder, name);
    Ky::RegistryUtil::Save(section, L"OldFolder", chosenFolder);
    return path;
}

}  // namespace KyUI::detail
