#pragma once
#include <gtest/gtest.h>

#include <filesystem>

namespace KyTest {

// The private folder of this test process; XDG_CONFIG_HOME, XDG_RUNTIME_DIR, XDG_CACHE_HOME and
// XDG_DATA_HOME point inside it, so no test touches the real user's settings.
const std::filesystem::path& ProcessDir();

// A fresh, empty folder removed again when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Fixture with a temporary folder per test.
class TempDirTest : public ::testing::Test {
protected:
    TempDir m_tmp;
};

}  // namespace KyTest
