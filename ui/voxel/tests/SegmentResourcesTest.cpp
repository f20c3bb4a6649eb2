// The strings and templates of the segment list and the segment editing dialogs, in both UI languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afxwin.h"
#include "kyfoundation/Strings.h"
#include "kytest/ScopedLanguage.h"
#include "kyui/UIModule.h"
#include "kywin32/StringTable.h"

// Named, not anonymous: the test folder compiles in unity batches.
namespace segment_resources_test {

using KyTest::ScopedLanguage;

TEST(SegmentResources, ColumnTitlesInBothLanguages)
{
    // Ids are looked up through LoadResourceString, so a title moved to another id fails here even
    // if its text is unchanged.
    struct Case {
        unsigned int id;
        const wchar_t* english;
        const wchar_t* japanese;
    };
    const std::vector<Case> cases = {{2097, L"Name", L"名前"}, {2113, L"Display", L"表示"}, {2115, L"Color", L"色"}};
    for (const Case& c : cases) {
        {
            // The inner block ends the English scope before the Japanese one starts, so the two
            // language settings never nest.
            ScopedLanguage english(kywin32::kLangEnglish);
            EXPECT_EQ(Ky::LoadResourceString(c.id), c.english) << c.id;
        }
        ScopedLanguage japanese(kywin32::kLangJapanese);
        EXPECT_EQ(Ky::LoadResourceString(c.id), c.japanese) << c.id;
    }
    // Comparing with an empty vector, not just testing for emptiness, makes a failure print the
    // ids that are defined twice.
    EXPECT_EQ(kywin32::DuplicateStringIds(KyUI::GetKyrandelUIInstanceHandle()), std::vector<UINT>{});
}

TEST(SegmentResources, TemplatesInBothLanguages)
{
    struct Case {
        UINT id;
        UINT control;  // a control whose text the case reads; 0 for the caption
        const wchar_t* english;
        const wchar_t* japanese;
        int cx[2];  // least width in dialog units, English and Japanese
    };
    const std::vector<Case> cases = {
        {2112, 3107, L"Segment Display", L"セグメント表示", {190, 190}},
        {2112, 3000, L"Boundary", L"境界線", {190, 190}},
        {2008, 0, L"Segment setting", L"セグメント設定", {251, 245}},
        {2008, 2124, L"Same as volume", L"ボリューム色に連動", {251, 245}},
        {2083, 0, L"Segment setting", L"セグメント設定", {341, 325}},
        {2083, 2110, L"Merge", L"統合", {341, 325}},
        {2083, 2041, L"Lock", L"Lock", {341, 325}},
    };
    for (const Case& c : cases) {
        // The counter picks the language and also indexes cx, so English must stay at position 0
        // and Japanese at 1.
        for (int japanese = 0; japanese < 2; ++japanese) {
            SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.control) + (japanese ? " ja" : " en"));
            // The scope must cover the template lookup and the Resolve calls below, since both run
            // under the chosen language.
            ScopedLanguage scoped(japanese ? kywin32::kLangJapanese : kywin32::kLangEnglish);
            KyDialogTemplate found;
            HINSTANCE module = nullptr;
            // Everything after this reads found and module, so a failed lookup has to end the
            // test.
            ASSERT_TRUE(KyFindDialogTemplate(c.id, found, module));
            EXPECT_EQ(module, KyUI::GetKyrandelUIInstanceHandle());
            // The width must match exactly: template 2008 is 251 units wide in English and 245 in
            // Japanese.
            EXPECT_EQ(found.m_cx, c.cx[japanese]);
            CString text = found.m_caption.Resolve(module);
            if (c.control) {
                std::vector<const KyDlgItem*> controls;
                KyCollectControls(found.m_root, controls);
                // Replacing the caption first makes an absent control fail as "(missing)" instead
                // of being compared with the dialog's title.
                text = L"(missing)";
                for (const KyDlgItem* item : controls)
                    if (item->nID == c.control) text = item->text.Resolve(module);
            }
            // Wrapping both sides in std::wstring semantics compares the characters; two bare wide
            // pointers would compare addresses.
            EXPECT_EQ(std::wstring(text.GetString()), japanese ? c.japanese : c.english);
        }
    }
}

}  // namespace segment_resources_test
