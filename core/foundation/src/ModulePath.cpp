#include <vector>

#include "kyfoundation/Path.h"
#include "windows.h"

namespace Ky {

bool GetModulePath(std::wstring& folder, std::wstring& name)
{
    folder.clear();
    name.clear();
    // Linux paths may pass MAX_PATH: grow the buffer rather than split a truncated path.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) return false;
        if (length < size) break;
        buffer.resize(buffer.size() * 2);
    }
    SplitFileName(std::wstring(buffer.data()), folder, name);
    return true;
}

}  // namespace Ky
