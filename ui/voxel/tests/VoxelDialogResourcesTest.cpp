// The voxel dialog's strings and template 2082 in both UI languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "afxwin.h"
#include "kyfoundation/Strings.h"
#include "kytest/ScopedLanguage.h"
#include "kyui/UIModule.h"
#include "kywin32/StringTable.h"

namespace voxel_dialog_resources_test {

using KyTest::ScopedLanguage;

TEST(VoxelDialogResources, StringsInBothLanguages)
{
    struct Case {
        unsigned int id;
        const wchar_t* english;
        const wchar_t* japanese;
    };
    // The range text is compared unformatted, so both languages must keep exactly two %d, the
    // lower bound first.
    const Case cases[] = {
        {2111, L"Range of voxel's values (%d-%d)", L"ボリューム値の範囲(%d～%d)"},
        {2120, L"Edit Color Map", L"カラーマップ編集"},
    };
    for (const Case& c : cases) {
        {
            // Ends before the Japanese scope below begins, so each lookup runs under one language
            // setting only.
            ScopedLanguage english(kywin32::kLangEnglish);
            EXPECT_EQ(Ky::LoadResourceString(c.id), c.english) << c.id;
        }
        ScopedLanguage japanese(kywin32::kLangJapanese);
        EXPECT_EQ(Ky::LoadResourceString(c.id), c.japanese) << c.id;
    }
}

TEST(VoxelDialogResources, TemplateInBothLanguages)
{
    struct Case {
        UINT id;
        const wchar_t* english;
        const wchar_t* japanese;
    };
    const Case cases[] = {
        {3100, L"Preset", L"プリセット"},
        {3600, L"Register", L"登録"},
        {3603, L"Export", L"エクスポート"},
        {3101, L"Display Setting", L"表示設定"},
        {3000, L"Brightness:", L"明るさ:"},
        {3102, L"Range of voxel's values", L"ボリューム値の範囲"},
        {3003, L"Thershold:", L"閾値:"},
        {3500, L"Boundary Surface", L"境界面表示"},
        {3503, L"Invert", L"反転"},
        {3004, L"continuous", L"連続値"},
        {3501, L"Gradation", L"グラデーション表示"},
        {3006, L"Opacity:", L"不透明度:"},
        {3502, L"Color Map", L"カラーマップ表示"},
        {3106, L"Picked Items", L"選択表示"},
        {3009, L"Hit color:", L"ヒット色:"},
        {3010, L"Picked color:", L"選択色:"},
    };
    // The whole template is checked once per language, because each language has its own layout
    // and texts.
    for (LANGID language : {kywin32::kLangEnglish, kywin32::kLangJapanese}) {
        // Has to outlive the lookup and the later Resolve calls, which run under this language.
        ScopedLanguage scoped(language);
        KyDialogTemplate found;
        HINSTANCE module = nullptr;
        // The checks that follow read found, so there is no point in going on without it.
        ASSERT_TRUE(KyFindDialogTemplate(2082, found, module));
        EXPECT_EQ(module, KyUI::GetKyrandelUIInstanceHandle());
        EXPECT_EQ(found.m_cx, 190);
        // The two layouts share their width but differ by one dialog unit in height.
        EXPECT_EQ(found.m_cy, language == kywin32::kLangEnglish ? 344 : 343);
        EXPECT_TRUE(found.m_dwStyle & WS_CHILD);
        // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so this also demands that
        // neither of them is set alone.
        EXPECT_FALSE(found.m_dwStyle & WS_CAPTION);
        std::vector<const KyDlgItem*> controls;
        // Gathers pointers to the template's items, starting at its root; found must stay alive
        // while they are used.
        KyCollectControls(found.m_root, controls);
        EXPECT_EQ(controls.size(), 50u);  // every control of the table, group boxes included
        for (const Case& c : cases) {
            // Takes the first control with the id, so if an id occurred twice only the earlier
            // text would be compared.
            const auto it = std::find_if(controls.begin(), controls.end(),
                                         [&c](const KyDlgItem* item) { return item->nID == c.id; });
            // Stops before the iterator is dereferenced, and names the id that was not found.
            ASSERT_NE(it, controls.end()) << c.id;
            EXPECT_EQ(std::wstring((*it)->text.Resolve(module).GetString()),
                      language == kywin32::kLangEnglish ? c.english : c.japanese)
                << c.id;
        }
        // Each up-down follows its edit, which it takes as its buddy.
        for (auto [edit, spin] : {std::pair{3200u, 3210u},
                                  {3201u, 3300u},
                                  {3202u, 3301u},
                                  {3203u, 3302u},
                                  {3204u, 3303u},
                                  {3205u, 3304u}}) {
            // The init capture is needed because C++17 does not let a lambda capture a structured
            // binding such as edit directly.
            const auto at = std::find_if(controls.begin(), controls.end(),
                                         [id = edit](const KyDlgItem* item) { return item->nID == id; });
            ASSERT_NE(at, controls.end());
            // An edit at the very end of the list would make the next line read past it.
            ASSERT_NE(at + 1, controls.end());
            // The spin must come directly after: edit 3200 is followed by 3210 with no control
            // between. Inserting one there would change which window the up-down takes.
            EXPECT_EQ((*(at + 1))->nID, spin);
        }
    }
}

}  // namespace voxel_dialog_resources_test
