#include <QApplication>
#include <QLabel>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kytest/FileText.h"
#include "kytest/MessageBoxes.h"
#include "kytest/Process.h"
#include "kytest/QtTest.h"
#include "kytest/ScopedLanguage.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "kytest/WidePath.h"
#include "kywin32/MessageBox.h"
#include "kywin32/StringTable.h"

namespace fs = std::filesystem;

namespace {

// LC_ALL set to value, or unset for null.
void SetLcAll(const char* value)
{
    if (value)
        setenv("LC_ALL", value, 1);
    else
        unsetenv("LC_ALL");
}

}  // namespace

TEST(Fixtures, XdgFoldersArePrivateToTheProcess)
{
    const fs::path& dir = KyTest::ProcessDir();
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

TEST(Fixtures, ScopedLanguageHoldsTheLanguageAndLocaleForItsScopeOnly)
{
    struct Case {
        const char* lcAllBefore;
        const char* locale;  // given to the guard
    };
    const char* const saved = std::getenv("LC_ALL");
    const std::string savedText = saved ? saved : "";
    for (const Case& c : {Case{nullptr, nullptr}, Case{"C.UTF-8", nullptr}, Case{nullptr, "ja_JP.UTF-8"},
                          Case{"C.UTF-8", "ja_JP.UTF-8"}}) {
        SCOPED_TRACE(std::string(c.lcAllBefore ? c.lcAllBefore : "(unset)") + " / " + (c.locale ? c.locale : "-"));
        SetLcAll(c.lcAllBefore);
        const LANGID user = GetThreadUILanguage();
        const LANGID other = user == kywin32::kLangJapanese ? kywin32::kLangEnglish : kywin32::kLangJapanese;
        {
            KyTest::ScopedLanguage scoped(other, c.locale);
            EXPECT_EQ(GetThreadUILanguage(), other);
            const char* inside = std::getenv("LC_ALL");
            if (c.locale) {
                ASSERT_NE(inside, nullptr);
                EXPECT_STREQ(inside, c.locale);
            }
        }
        EXPECT_EQ(GetThreadUILanguage(), user);
        const char* after = std::getenv("LC_ALL");
        if (c.lcAllBefore)
            EXPECT_STREQ(after, c.lcAllBefore);
        else
            EXPECT_EQ(after, nullptr);
    }
    SetLcAll(saved ? savedText.c_str() : nullptr);
}

TEST(Fixtures, ReadTextGivesTheBytesAndNothingForAMissingFile)
{
    KyTest::TempDir dir;
    const std::string bytes("a\r\nb\0c", 6);
    std::ofstream(dir / "f.bin", std::ios::binary) << bytes;
    EXPECT_EQ(KyTest::ReadText(dir / "f.bin"), bytes);
    EXPECT_EQ(KyTest::ReadText(dir / "none.bin"), "");
}

TEST(Fixtures, WidePathKeepsNonAsciiNames)
{
    EXPECT_EQ(KyTest::Wide(fs::path(u8"/tmp/\u00e4\u90e8/x.3dm")), L"/tmp/\u00e4\u90e8/x.3dm");
}

TEST(Fixtures, RecordBoxListsTheTextsAndAnswersOk)
{
    KyTest::Boxes().clear();
    const kywin32::MessageBoxHook previous = kywin32::SetMessageBoxHook(&KyTest::RecordBox);
    EXPECT_EQ(MessageBoxW(nullptr, L"first", L"caption", MB_YESNO), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, L"caption", MB_OK), IDOK);
    kywin32::SetMessageBoxHook(previous);
    EXPECT_EQ(KyTest::Boxes(), (std::vector<std::wstring>{L"first", L""}));
}
