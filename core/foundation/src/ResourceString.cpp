#include "kyfoundation/Strings.h"
#include "windows.h"

namespace Ky {

std::wstring LoadResourceString(unsigned int id)
{
    // The current resource module first, then the program and the other modules.
    std::wstring text;
    if (!kywin32::FindResourceString(id, text)) text.clear();
    return text;
}

}  // namespace Ky
