#include <gtest/gtest.h>

#include "kyfoundation/VersionInfo.h"

namespace {

// Kyrandel_core carries English and Japanese blocks; the fixture module an English one only.
TEST(VersionInfo, DefaultsFindTheJapaneseTranslationAndRememberItsCodePage)
{
    const auto data = Ky::GetVersionInfoData(KY_CORE_LIBRARY_PATH);
    ASSERT_FALSE(data.empty());
    const auto translations = Ky::EnumVersionLangAndCode(data);
    ASSERT_EQ(translations.size(), 2u);
    LANGANDCODEPAGE lang;
    EXPECT_EQ(Ky::GetVersionInfo(data, L"FileDescription", lang), CString(L"Kyrandel コア ライブラリ"));
    EXPECT_EQ(lang.wLanguage, 0x0411);
    EXPECT_EQ(lang.wCodePage, 0x04b0);
    EXPECT_EQ(Ky::GetVersionInfo(data, L"ProductName", lang), CString(L"Merovant"));
    EXPECT_TRUE(Ky::GetVersionInfo(data, L"NoSuchValue", lang).IsEmpty());

    LANGANDCODEPAGE english{0x0409, 0xFFFF};
    EXPECT_EQ(Ky::GetVersionInfo(data, L"FileDescription", english), CString(L"Kyrandel core library"));
}

TEST(VersionInfo, EnglishOnlyResourceGivesNothingForJapanese)
{
    const auto data = Ky::GetVersionInfoData(KY_ENGLISH_MODULE_PATH);
    ASSERT_FALSE(data.empty());
    const auto translations = Ky::EnumVersionLangAndCode(data);
    ASSERT_EQ(translations.size(), 1u);
    EXPECT_EQ(translations[0].wLanguage, 0x0409);
    EXPECT_EQ(translations[0].wCodePage, 0x04e4);
    LANGANDCODEPAGE lang;
    EXPECT_TRUE(Ky::GetVersionInfo(data, L"FileVersion", lang).IsEmpty());
    EXPECT_EQ(lang.wCodePage, 0xFFFF);
    LANGANDCODEPAGE english{0x0409, 0xFFFF};
    EXPECT_EQ(Ky::GetVersionInfo(data, L"FileVersion", english), CString(L"5.6.7.8"));
}

TEST(VersionInfo, FilesWithoutResourceGiveEmptyData)
{
    EXPECT_TRUE(Ky::GetVersionInfoData(L"/no/such/file").empty());
    EXPECT_TRUE(Ky::EnumVersionLangAndCode({}).empty());
    LANGANDCODEPAGE lang;
    EXPECT_TRUE(Ky::GetVersionInfo({}, L"FileVersion", lang).IsEmpty());
}

}  // namespace
