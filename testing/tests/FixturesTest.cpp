#include <QApplication>
#include <QLabel>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kytest/Process.h"
#include "kytest/QtTest.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"

namespace fs = std::filesystem;

TEST(Fixtures, XdgFoldersArePrivateToTheProcess)
{
    const fs::path dir = KyTest::ProcessDir();
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const char* value = std::getenv(var);
        ASSERT_NE(value, nullptr) << var;
        EXPECT_EQ(fs::path(value).parent_path(), dir) << var;
        EXPECT_TRUE(fs::is_directory(value)) << var;
    }
    EXPECT_EQ(fs::status(std::getenv("XDG_RUNTIME_DIR")).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(Fixtures, TempDirIsFreshAndRemoved)
{
    fs::path kept;
    {
        KyTest::TempDir a, b;
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_TRUE(fs::is_empty(a.Path()));
        std::ofstream(a / "file.txt") << "x";
        kept = a.Path();
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(Fixtures, TestDataSkipsWhenAbsent)
{
    EXPECT_FALSE(KyTest::FindTestData("no/such/file.3dm"));
    if (KyTest::FindTestData("3dm")) {
        EXPECT_TRUE(fs::is_directory(KyTest::TestDataDir() / "3dm"));
    }
}

TEST(Fixtures, RunProcessCollectsOutputAndExitCode)
{
    const auto ok = KyTest::RunProcess({"sh", "-c", "echo out; echo err >&2; exit 3"});
    EXPECT_EQ(ok.exitCode, 3);
    EXPECT_EQ(ok.output, "out\n");
    EXPECT_EQ(ok.errors, "err\n");
    EXPECT_EQ(KyTest::RunProcess({"/no/such/program"}).exitCode, -1);
}

using QtFixture = KyTest::QtTest;

TEST_F(QtFixture, WidgetsRenderOffscreen)
{
    QLabel label("Kyrandel");
    label.resize(120, 30);
    label.show();
    QApplication::processEvents();
    const QImage image = label.grab().toImage();
    EXPECT_EQ(image.width(), 120 * label.devicePixelRatio());
    EXPECT_FALSE(image.isNull());
}
