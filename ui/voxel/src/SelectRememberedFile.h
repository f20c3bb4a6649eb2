#pragma once
// The file dialog of the voxel dialogs' preset files: it opens in the folder chosen last for its kind of file,
// which the registry keeps.
#include <afxwin.h>

namespace KyUI::detail {

// An open or a save dialog for "*.<extension>" files; the filter's description and the title are string
// resources. The folder is kept in registry section `section`, value "OldFolder". Empty when cancelled.
CString SelectRememberedFile(bool open, const wchar_t* section, const wchar_t* extension, unsigned int filterId,
                             unsigned int titleId);

}  // namespace KyUI::detail
