#include "kyfoundation/WindowsHelpers.h"

namespace Ky {

DWORD GetNumberOfProcessors()
{
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
}

}  // namespace Ky
