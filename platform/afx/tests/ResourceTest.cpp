#include <gtest/gtest.h>

#include <dlfcn.h>

#include "afx.h"

namespace {

const kywin32::StringResource kStrings[] = {
    {5002, L"program's text", L"プログラムの文"},
    {5003, L"value %d of %s", L"値 %d / %s"},
};
KY_REGISTER_STRING_TABLE(kStrings);

class ResourceTest : public testing::Test {
protected:
    void SetUp() override { SetThreadUILanguage(kywin32::kLangEnglish); }
    void TearDown() override
    {
        SetThreadUILanguage(0);
        AfxSetResourceHandle(nullptr);
    }
};

struct Plugin {
    Plugin() : lib(dlopen(KY_AFX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~Plugin()
    {
        if (lib) dlclose(lib);
    }
    HINSTANCE Module() const { return reinterpret_cast<HINSTANCE (*)()>(dlsym(lib, "KyPluginModule"))(); }
    void* lib;
};

struct Shown {
    static inline std::wstring text;
    static inline UINT type = 0;
    static int Hook(HWND, LPCWSTR t, LPCWSTR, UINT ty)
    {
        text = t;
        type = ty;
        return IDNO;
    }
};

}  // namespace

TEST_F(ResourceTest, LoadStringSearchesTheChain)
{
    CString s;
    EXPECT_TRUE(s.LoadString(5002));
    EXPECT_EQ(s, L"program's text");
    EXPECT_FALSE(s.LoadString(5001));
    EXPECT_TRUE(s.IsEmpty());
    {
        Plugin plugin;
        ASSERT_NE(plugin.lib, nullptr) << dlerror();
        const HINSTANCE module = plugin.Module();
        ASSERT_NE(module, nullptr);
        EXPECT_TRUE(s.LoadString(5001));
        EXPECT_EQ(s, L"plugin only");
        EXPECT_EQ(AfxFindStringResourceHandle(5001), module);
        // The program comes before the extension libraries, the current resource module before both.
        EXPECT_TRUE(s.LoadString(5002));
        EXPECT_EQ(s, L"program's text");
        AfxSetResourceHandle(module);
        EXPECT_EQ(AfxGetResourceHandle(), module);
        EXPECT_TRUE(s.LoadString(5002));
        EXPECT_EQ(s, L"plugin's text");
        EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(5002 / 16 + 1), RT_STRING), module);
        AfxSetResourceHandle(nullptr);
        EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(5002 / 16 + 1), RT_STRING), AfxGetInstanceHandle());
        EXPECT_TRUE(s.LoadString(module, 5002));
        EXPECT_EQ(s, L"plugin's text");
    }
    EXPECT_FALSE(s.LoadString(5001));
    EXPECT_EQ(AfxFindStringResourceHandle(5001), nullptr);
}

TEST_F(ResourceTest, LanguageAndFormatFromATable)
{
    SetThreadUILanguage(kywin32::kLangJapanese);
    CString s;
    s.Format(5003, 7, L"x");
    EXPECT_EQ(s, L"値 7 / x");
    CStringA a;
    SetThreadUILanguage(kywin32::kLangEnglish);
    a.Format(5003, 8, "y");
    EXPECT_STREQ(a.GetString(), "value 8 of y");
}

TEST_F(ResourceTest, OtherResourceTypesAskTheGuiProbe)
{
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(318), RT_MENU), AfxGetResourceHandle());
    static HINSTANCE s_holder;
    Plugin plugin;
    ASSERT_NE(plugin.lib, nullptr);
    s_holder = plugin.Module();
    const KyResourceProbe before = KySetResourceProbe([](HINSTANCE h, LPCWSTR name, LPCWSTR type) -> BOOL {
        return h == s_holder && type == RT_MENU && name == MAKEINTRESOURCE(318);
    });
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(318), RT_MENU), s_holder);
    KySetResourceProbe(before);
}

TEST_F(ResourceTest, ExtensionModuleInitialisesOnceAndTermRemovesItsLinks)
{
    AFX_EXTENSION_MODULE state = {};
    EXPECT_FALSE(AfxInitExtensionModule(state, nullptr));
    const HINSTANCE self = KyModuleFromAddress(reinterpret_cast<const void*>(&Shown::Hook));
    ASSERT_TRUE(AfxInitExtensionModule(state, self));
    EXPECT_TRUE(state.bInitialized);
    EXPECT_EQ(state.hResource, self);
    EXPECT_TRUE(AfxInitExtensionModule(state, nullptr));
    new CDynLinkLibrary(state);
    new CDynLinkLibrary(state);
    AfxTermExtensionModule(state);
    // Both links are gone (LeakSanitizer would see them otherwise).
    CString s;
    EXPECT_TRUE(s.LoadString(5002));
}

TEST_F(ResourceTest, MessageBoxGoesThroughTheHook)
{
    const auto before = kywin32::SetMessageBoxHook(&Shown::Hook);
    EXPECT_EQ(AfxMessageBox(L"hello", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(Shown::text, L"hello");
    EXPECT_EQ(Shown::type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    AfxMessageBox(5002);
    EXPECT_EQ(Shown::text, L"program's text");
    EXPECT_EQ(Shown::type, static_cast<UINT>(MB_OK));
    CArchiveException e(CArchiveException::endOfFile, L"a.dat");
    EXPECT_EQ(e.ReportError(), IDNO);
    EXPECT_EQ(Shown::text, L"Unexpected end of file while reading a.dat.");
    CUserException quiet;
    quiet.ReportError(MB_OK, 5002);
    EXPECT_EQ(Shown::text, L"program's text");
    kywin32::SetMessageBoxHook(before);
}
