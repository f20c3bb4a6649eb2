// The strings and dialog templates of the voxel dialogs: their texts in both UI languages, found under either
// language, and no string id of the library held by two of its tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afxwin.h"
#include "kyfoundation/Strings.h"
#include "kytest/ScopedLanguage.h"
#include "kyui/UIModule.h"
#include "kywin32/StringTable.h"

// Named, not anonymous: the test folder compiles in unity batches.
namespace voxel_resources_test {

using KyTest::ScopedLanguage;

TEST(VoxelResources, StringsInBothLanguages)
{
    struct Case {
        unsigned int id;
        const wchar_t* english;
        const wchar_t* japanese;
    };
    const std::vector<Case> cases = {
        {2095, L"New", L"新規"},
        {2107, L"Preset file of voxels", L"ボクセルプリセットファイル"},
        {2108, L"Preset file of channels", L"チャンネルプリセットファイル"},
        {2109, L"Select a preset file of voxels", L"ボクセルプリセットファイルを選択"},
        {2110, L"Select a preset file of channels", L"チャンネルプリセットファイルを選択"},
    };
    for (const Case& c : cases) {
        {
            ScopedLanguage english(kywin32::kLangEnglish);
            EXPECT_EQ(Ky::LoadResourceString(c.id), c.english) << c.id;
        }
        ScopedLanguage japanese(kywin32::kLangJapanese);
        EXPECT_EQ(Ky::LoadResourceString(c.id), c.japanese) << c.id;
    }
}

TEST(VoxelResources, NoStringIdOfTheLibraryIsHeldTwice)
{
    const HINSTANCE module = KyUI::GetKyrandelUIInstanceHandle();
    std::wstring text;
    ASSERT_TRUE(kywin32::FindModuleString(module, 2108, text));
    EXPECT_EQ(kywin32::DuplicateStringIds(module), std::vector<UINT>{});
}

TEST(VoxelResources, TemplatesAreFoundUnderEitherLanguage)
{
    struct Case {
        UINT id;
        const wchar_t* english;
        const wchar_t* japanese;
    };
    // The colour map templates carry English texts only; the channel dialog's are in both languages.
    const std::vector<Case> cases = {
        {184, L"Color Map", L"Color Map"},  {185, L"Color Map", L"Color Map"},  {186, L"Color Map", L"Color Map"},
        {2123, L"Color Map", L"Color Map"}, {2125, L"Color Map", L"Color Map"}, {2126, L"Preset", L"プリセット"},
    };
    for (const Case& c : cases) {
        for (LANGID language : {kywin32::kLangEnglish, kywin32::kLangJapanese}) {
            ScopedLanguage scoped(language);
            KyDialogTemplate found;
            HINSTANCE module = nullptr;
            ASSERT_TRUE(KyFindDialogTemplate(c.id, found, module)) << c.id;
            EXPECT_EQ(module, KyUI::GetKyrandelUIInstanceHandle()) << c.id;
            // The caption, or for the captionless panel the first group's title.
            std::vector<const KyDlgItem*> controls;
            KyCollectControls(found.m_root, controls);
            ASSERT_FALSE(controls.empty());
            const CString text =
                c.id == 2126 ? controls.front()->text.Resolve(module) : found.m_caption.Resolve(module);
            EXPECT_EQ(std::wstring(text.GetString()), language == kywin32::kLangEnglish ? c.english : c.japanese)
                << c.id;
        }
    }
}

}  // namespace voxel_resources_test
