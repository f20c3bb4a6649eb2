#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "kytest/TempDir.h"

int main(int argc, char** argv)
{
    // Made before any test code runs, so libraries that read XDG_* at start-up see the private folders.
    const std::filesystem::path& dir = KyTest::ProcessDir();
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    if (!std::getenv("KY_KEEP_TEST_TMP")) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return rc;
}
