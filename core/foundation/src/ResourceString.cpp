#include <afx.h>

#include "kyfoundation/Strings.h"

namespace Ky {

std::wstring LoadResourceString(unsigned int id)
{
    // MFC's search: the current resource module, the program, then the extension libraries.
    CString text;
    if (!text.LoadString(id)) return std::wstring();
    return text.GetString();
}

}  // namespace Ky
