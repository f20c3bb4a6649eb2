#include "kytest/TestData.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace KyTest {

fs::path TestDataDir()
{
    if (const char* env = std::getenv("KY_TESTDATA"); env && *env) return fs::path(env);
    return fs::path(KY_TESTDATA_DIR);
}

std::optional<fs::path> FindTestData(const fs::path& relative)
{
    const fs::path p = TestDataDir() / relative;
    std::error_code ec;
    if (fs::exists(p, ec)) return p;
    return std::nullopt;
}

std::optional<fs::path> OracleDir()
{
    const fs::path p(KY_ORACLE_DIR);
    std::error_code ec;
    if (fs::exists(p / "oracle.js", ec) && fs::exists(p / "node_modules" / "rhino3dm", ec)) return p;
    return std::nullopt;
}

fs::path SourceDir()
{
    return fs::path(KY_SOURCE_DIR);
}
fs::path BinaryDir()
{
    return fs::path(KY_BINARY_DIR);
}

}  // namespace KyTest
