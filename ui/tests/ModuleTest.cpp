/*
 * Checks the UI library as a loaded module: its place in the build's lib folder, its own handle,
 * its strings and its default colours. Strings are looked up with the library as resource module,
 * through MFC's extension chain and directly in the module. The language set for them holds for
 * the whole thread, so it is put back to 0 at the end.
 */
#include <gtest/gtest.h>

#include <afx.h>
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "kyrender/CoreModule.h"
#include "kytest/TestData.h"
#include "kyui/UIModule.h"
#include "kywin32/StringTable.h"

TEST(Module, LoadsFromTheBuildLibraryFolderAndKeepsItsHandle)
{
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&KyUI::GetKyrandelUIInstanceHandle), &info), 0);
    EXPECT_EQ(std::filesystem::path(info.dli_fname).parent_path(), KyTest::BinaryDir() / "lib");
    const HINSTANCE ui = KyUI::GetKyrandelUIInstanceHandle();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui, KyModuleFromAddress(reinterpret_cast<const void*>(&KyUI::GetDefaultColorList)));
    EXPECT_NE(ui, AfxGetInstanceHandle());
    EXPECT_NE(ui, Ky::GetKyrandelCoreInstanceHandle());
}

TEST(Module, StringsComeFromTheLibraryAsResourceModuleAndThroughTheChain)
{
    const HINSTANCE ui = KyUI::GetKyrandelUIInstanceHandle();
    ::SetThreadUILanguage(kywin32::kLangEnglish);
    {
        // Swaps only within this block; the check after it relies on the old handle being back.
        Ky::ResourceHandleSwapper swap(ui);
        EXPECT_EQ(AfxGetResourceHandle(), ui);
        std::wstring text;
        ASSERT_TRUE(kywin32::FindResourceString(2093, text));
        EXPECT_EQ(text, L"Version Information");
    }
    EXPECT_NE(AfxGetResourceHandle(), ui);
    // Joined the extension chain: found without being the resource module.
    EXPECT_EQ(AfxFindStringResourceHandle(2093), ui);
    ::SetThreadUILanguage(kywin32::kLangJapanese);
    std::wstring text;
    EXPECT_TRUE(kywin32::FindModuleString(ui, 2093, text));
    EXPECT_EQ(text, L"バージョン情報");
    ::SetThreadUILanguage(0);
}

TEST(Module, DefaultColorsAreBlueAndATranslucentRed)
{
    const auto& colors = KyUI::GetDefaultColorList();
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors[0], ON_Color(0, 0, 255, 0));
    EXPECT_EQ(colors[1].Red(), 255);
    EXPECT_EQ(colors[1].Blue(), 0);
    // In openNURBS alpha 0 is opaque, so 10 is slightly transparent.
    EXPECT_EQ(colors[1].Alpha(), 10);
}
