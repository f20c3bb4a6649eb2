// Numbers in the files keep "." and no grouping when the user's locale writes "1.234,5" (made by localedef).
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <clocale>
#include <cstdlib>
#include <locale>

#include "FileBytes.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "kywin32/Utf16.h"
#include "merovant/AppSetting.h"
#include "merovant/PlaceInfoFile.h"

namespace {

TEST(LocaleNumbers, FilesKeepTheClassicFormatUnderACommaLocale)
{
    if (const char* out = std::getenv("KY_LOCALE_OUT")) {
        // As the program's start-up does, and the C run time in the user's locale in every category. glibc
        // keeps what it allocates for LOCPATH in its locale cache for the life of the process.
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        const bool set = std::setlocale(LC_ALL, "") != nullptr;
        std::locale::global(std::locale(""));
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        ASSERT_TRUE(set);
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        ASSERT_STREQ(probe, "1,5") << "the locale writes a decimal comma";
        const std::filesystem::path folder = out;
        auto instance = std::make_shared<C3DPlaceData_Instance>();
        instance->m_partsId = L"p";
        instance->m_xform.m_xform[0][3] = 1234.5678;
        auto line = std::make_shared<C3DPlaceData_MoveLine>();
        line->m_end[0] = 0.25;
        ASSERT_TRUE(WritePlaceInfoFile(kywin32::FromFsPath(folder / "PlaceInfo.csv"), {instance, line}));
        C3DPlaceDataList back;
        ASSERT_TRUE(ReadPlaceInfoFile(kywin32::FromFsPath(folder / "PlaceInfo.csv"), back));
        EXPECT_EQ(static_cast<C3DPlaceData_Instance&>(*back[0]).m_xform.m_xform[0][3], 1234.57);
        EXPECT_EQ(static_cast<C3DPlaceData_MoveLine&>(*back[1]).m_end[0], 0.25);
        AppSetting setting;
        setting.m_dViewRotateStep = 1234.5;
        ASSERT_TRUE(setting.Save());
        AppSetting read;
        ASSERT_TRUE(read.Load());
        EXPECT_EQ(read.m_dViewRotateStep, 1234.5);
        std::filesystem::copy_file(kywin32::ToFsPath(GetSettingsFolder() + L"AppSetting.xml"),
                                   folder / "AppSetting.xml");
        return;
    }
    KyTest::TempDir tmp;
    const auto locales = tmp / "locales";
    std::filesystem::create_directories(locales);
    const auto made = KyTest::RunProcess(
        {"localedef", "--no-warnings=ascii", "-i", "de_DE", "-f", "UTF-8", (locales / "de_DE.UTF-8").string()});
    if (!std::filesystem::exists(locales / "de_DE.UTF-8" / "LC_NUMERIC"))
        GTEST_SKIP() << "localedef cannot make de_DE.UTF-8 here: " << made.errors;
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    const auto run = KyTest::RunProcess({"env", "LOCPATH=" + locales.string(), "LC_ALL=de_DE.UTF-8",
                                         "KY_LOCALE_OUT=" + tmp.Path().string(), self.string(),
                                         "--gtest_filter=LocaleNumbers.FilesKeepTheClassicFormatUnderACommaLocale"});
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
    const std::string place = DataTest::ReadBytes(tmp / "PlaceInfo.csv");
    EXPECT_NE(place.find(",1234.57,0,0,1\r\n"), std::string::npos) << place;
    EXPECT_NE(place.find("6,1,,0,0,0,0,0.25,0,0,1,\r\n"), std::string::npos) << place;
    const std::string xml = DataTest::ReadBytes(tmp / "AppSetting.xml");
    EXPECT_NE(xml.find("<m_dViewRotateStep>1.23450000000000000e+03</m_dViewRotateStep>"), std::string::npos) << xml;
}

}  // namespace
