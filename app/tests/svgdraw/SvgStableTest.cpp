// The drawing is the same file, byte for byte, whichever run of the program makes it and however many threads it
// has: the project's sample imported once, then drawn through 12348 (the path alone: the view as loaded) by three
// program runs, at one thread and at eight.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ControlledProgram.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Restores a variable of the environment at the end of the scope.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value, 1);
    }
    ~EnvironmentValue()
    {
        if (m_old.empty())
            ::unsetenv(m_name.c_str());
        else
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    std::string m_name;
    std::string m_old;
};

}  // namespace

TEST(SvgStable, TheSampleIsDrawnAlikeOnEveryRunAndAtEveryThreadCount)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server";
    ASSERT_TRUE(fs::exists(KY_SAMPLE_3DM));
    KyTest::TempDir tmp;
    const EnvironmentValue config("XDG_CONFIG_HOME", (tmp / "config").c_str());
    const EnvironmentValue locale("LC_ALL", "C.UTF-8");
    const fs::path out = tmp / "OUT";
    // The screenshot makes the import end the program.
    const auto imported = KyTest::RunProcess(
        {KY_MEROVANT_PATH, "--import", KY_SAMPLE_3DM, out.string(), "--screenshot", (tmp / "import.png").string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.output << imported.errors;

    std::string first;
    int run = 0;
    for (const char* threads : {"1", "8", "8"}) {
        SCOPED_TRACE(std::string("OMP_NUM_THREADS=") + threads);
        const EnvironmentValue team("OMP_NUM_THREADS", threads);
        const fs::path svg = fs::absolute(tmp / ("drawing" + std::to_string(++run) + ".svg"));
        ControlledProgram program(
            {"/V", "--batch", "--open", (out / "PartsList.csv").string(), (out / "PlaceInfo.csv").string()});
        ASSERT_TRUE(program.WaitForReady(120)) << program.Errors();
        ASSERT_EQ(program.Send(12348, svg.string()), "1\n") << program.Errors();
        EXPECT_TRUE(program.Terminate(30));
        const std::string drawing = Bytes(svg);
        ASSERT_NE(drawing.find("<polyline"), std::string::npos);
        if (first.empty())
            first = drawing;
        else
            EXPECT_TRUE(drawing == first) << svg << " differs from the first drawing";
    }
}
