// The sweep tool's own road, briefly: its arguments, and the project's sample drawn under two seeds. The full
// sweep (every 3dm file of the test data under 100 seeds) is run by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kytest/Process.h"
#include "kytest/TempDir.h"

TEST(DrawingSeeds, Arguments)
{
    const auto help = KyTest::RunProcess({KY_DRAWING_SEEDS_TOOL, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("usage: drawing-seeds"), std::string::npos);
    EXPECT_EQ(KyTest::RunProcess({KY_DRAWING_SEEDS_TOOL}).exitCode, 2);
    for (const char* count : {"0", "-1", "x", ""})
        EXPECT_EQ(KyTest::RunProcess({KY_DRAWING_SEEDS_TOOL, "--seeds", count, "a.3dm"}).exitCode, 2) << count;
    EXPECT_EQ(KyTest::RunProcess({KY_DRAWING_SEEDS_TOOL, "--bogus", "a.3dm"}).exitCode, 2);
}

TEST(DrawingSeeds, TheSampleIsDrawnUnderEachSeedAndAFileThatDoesNotImportFails)
{
    KyTest::TempDir tmp;
    const auto bad = tmp / "bad.3dm";
    std::ofstream(bad) << "not a 3dm file at all, but long enough";
    const auto result = KyTest::RunProcess({KY_DRAWING_SEEDS_TOOL, "--seeds", "2", "--first", "7", KY_SAMPLE_3DM});
    EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
    EXPECT_NE(result.output.find(std::string("seed ") + KY_SAMPLE_3DM + " 7 ok strokes="), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find(std::string("seed ") + KY_SAMPLE_3DM + " 8 ok strokes="), std::string::npos);
    EXPECT_NE(result.output.find(std::string("file ") + KY_SAMPLE_3DM + " seeds=2 failed=0 drawings="),
              std::string::npos);
    const auto failed = KyTest::RunProcess({KY_DRAWING_SEEDS_TOOL, "--seeds", "1", bad.string()});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.output.find("import failed"), std::string::npos) << failed.output;
}
