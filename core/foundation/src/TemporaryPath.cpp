#include "kyfoundation/TemporaryPath.h"

#include <kywin32/Utf16.h>

#include <system_error>

#include "kyfoundation/TemporaryName.h"

namespace Ky {

std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target)
{
    return target.parent_path() / TemporaryFileName(target.filename().string());
}

std::wstring TemporaryPathBeside(const std::wstring& target)
{
    return kywin32::FromFsPath(TemporaryPathBeside(kywin32::ToFsPath(target)));
}

void RemoveLeftoverTemporaries(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
         it.increment(error)) {
        const long writer = TemporaryFileWriter(it->path().filename().string());
        if (writer == 0 || IsProcessRunning(writer)) continue;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() == fs::file_type::regular) fs::remove(it->path(), ignored);
    }
}

}  // namespace Ky
