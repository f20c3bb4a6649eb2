#include "kytest/TempDir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace KyTest {

namespace {

fs::path MakeProcessDir()
{
    std::string pattern = (fs::temp_directory_path() / "kytest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create the test folder");
    const fs::path root(pattern);
    const auto sub = [&](const char* name, const char* var) {
        const fs::path p = root / name;
        fs::create_directories(p);
        ::chmod(p.c_str(), 0700);
        ::setenv(var, p.c_str(), 1);
    };
    sub("config", "XDG_CONFIG_HOME");
    sub("runtime", "XDG_RUNTIME_DIR");
    sub("cache", "XDG_CACHE_HOME");
    sub("data", "XDG_DATA_HOME");
    sub("desktop", "XDG_DESKTOP_DIR");
    fs::create_directories(root / "tmp");
    return root;
}

}  // namespace

const fs::path& ProcessDir()
{
    static const fs::path dir = MakeProcessDir();
    return dir;
}

TempDir::TempDir()
{
    static std::atomic<unsigned> counter{0};
    m_path = ProcessDir() / "tmp" / ("t" + std::to_string(counter++));
    fs::remove_all(m_path);
    fs::create_directories(m_path);
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

}  // namespace KyTest
