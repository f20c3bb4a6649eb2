#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "kytest/Process.h"
#include "kytest/TempDir.h"

TEST(Program, ShowsItsMainWindowAndSavesAScreenshot)
{
    KyTest::TempDir tmp;
    const auto shot = tmp / "screenshot.png";
    if (!std::getenv("DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto run = KyTest::RunProcess({KY_MEROVANT_PATH, "--screenshot", shot.string()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
}
