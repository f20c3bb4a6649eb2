#include "kyfoundation/WindowsHelpers.h"

#include <thread>

namespace Ky {

DWORD GetNumberOfProcessors()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<DWORD>(n) : 1;
}

}  // namespace Ky
