/*
 * Registers a two-language string table in the test program and checks which text
 * Ky::LoadResourceString returns as the thread's UI language and MFC's resource handle change.
 * Both settings outlive a single call: the fixture resets the language after every test, and the
 * swapper puts the handle back when its scope ends.
 */
#include <gtest/gtest.h>

#include <afx.h>

#include "kyfoundation/CoreModule.h"
#include "kyfoundation/Strings.h"
#include "windows.h"

namespace {

constexpr UINT kGreeting = 60001;
constexpr UINT kOnlyEnglish = 60002;
// A null Japanese text is allowed: loading kOnlyEnglish under Japanese then gives the English one.
const kywin32::StringResource kStrings[] = {
    {kGreeting, L"Hello", L"\u3053\u3093\u306b\u3061\u306f"},
    {kOnlyEnglish, L"English only", nullptr},
};
KY_REGISTER_STRING_TABLE(kStrings);

class ResourceString : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so no test inherits the language of another.
    void TearDown() override { SetThreadUILanguage(0); }
};

}  // namespace

TEST_F(ResourceString, LoadsByLanguage)
{
    SetThreadUILanguage(kywin32::kLangEnglish);
    EXPECT_EQ(Ky::LoadResourceString(kGreeting), L"Hello");
    SetThreadUILanguage(kywin32::kLangJapanese);
    EXPECT_EQ(Ky::LoadResourceString(kGreeting), L"\u3053\u3093\u306b\u3061\u306f");
    EXPECT_EQ(Ky::LoadResourceString(kOnlyEnglish), L"English only");
}

TEST_F(ResourceString, MissingIdentifierIsEmpty)
{
    EXPECT_EQ(Ky::LoadResourceString(60999), L"");
}

TEST_F(ResourceString, SwapperLendsTheResourceSearchAndRestoresIt)
{
    const HINSTANCE before = AfxGetResourceHandle();
    const HINSTANCE core = Ky::GetKyrandelKernelInstanceHandle();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core, KyModuleFromAddress(reinterpret_cast<const void*>(&Ky::LoadResourceString)));
    // The table belongs to the executable, so if core were the executable too, the lookups under
    // the swap would prove nothing.
    EXPECT_NE(core, GetModuleHandleW(nullptr));
    {
        Ky::ResourceHandleSwapper swap(core);
        EXPECT_EQ(AfxGetResourceHandle(), core);
        // The program's table is still reached after the current module.
        EXPECT_EQ(Ky::LoadResourceString(kOnlyEnglish), L"English only");
        EXPECT_EQ(AfxFindStringResourceHandle(kOnlyEnglish), GetModuleHandleW(nullptr));
    }
    EXPECT_EQ(AfxGetResourceHandle(), before);
}
