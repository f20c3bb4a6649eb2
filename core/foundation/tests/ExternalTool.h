#pragma once
// Tests that check our files with the standard command-line tools skip when the tool is missing.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace KyFoundationTest {

inline bool HaveCommand(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::error_code error;
        if (!folder.empty() && std::filesystem::is_regular_file(std::filesystem::path(folder) / name, error))
            return true;
    }
    return false;
}

}  // namespace KyFoundationTest

#define KY_REQUIRE_COMMAND(name) \
    if (!KyFoundationTest::HaveCommand(name)) GTEST_SKIP() << name " is not installed"
