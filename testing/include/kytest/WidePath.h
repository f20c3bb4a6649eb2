#pragma once
#include <filesystem>
#include <string>

#include "kywin32/Utf16.h"

namespace KyTest {

// A path as the wide string the Win32-style interfaces take.
inline std::wstring Wide(const std::filesystem::path& path)
{
    return kywin32::FromFsPath(path);
}

}  // namespace KyTest
