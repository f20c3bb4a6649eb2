#include <gtest/gtest.h>

#include <sched.h>

#include "kyrender/WindowsHelpers.h"

TEST(WindowsHelpers, NumberOfProcessorsIsTheLogicalCount)
{
    // The processors this process may run on.
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(Ky::GetNumberOfProcessors(), static_cast<DWORD>(CPU_COUNT(&set)));
    EXPECT_GE(Ky::GetNumberOfProcessors(), 1u);
}

// Device contexts, encoders, PNG resources, input methods and menus, on real Qt widgets.
#include <QWidget>

#include <filesystem>

#include "afxwin.h"
#include "kyrender/CoreModule.h"
#include "kyrender/MenuSearch.h"
#include "kytest/QtTest.h"
#include "kytest/TempDir.h"

namespace {

class WindowsHelpersUi : public KyTest::QtTest {
protected:
    void TearDown() override
    {
        if (m_wnd.GetSafeHwnd()) m_wnd.DestroyWindow();
    }
    CWnd& Window()
    {
        EXPECT_TRUE(
            m_wnd.CreateEx(0, AfxRegisterWndClass(0), L"helpers", WS_OVERLAPPED, CRect(0, 0, 40, 30), nullptr, 0));
        return m_wnd;
    }
    CWnd m_wnd;
};

}  // namespace

TEST_F(WindowsHelpersUi, ImageContextIsReleasedWithItsLastHolder)
{
    CImage image;
    ASSERT_TRUE(image.Create(4, 4, 24));
    auto first = Ky::GetAutoReleaseDC(image);
    HDC dc = first.get();
    ASSERT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    auto second = first;
    auto other = Ky::GetAutoReleaseDC(image);  // the image's one context, counted twice
    EXPECT_EQ(other.get(), dc);
    first.reset();
    other.reset();
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    // The context draws into the image while held.
    EXPECT_TRUE(::PatBlt(second.get(), 0, 0, 4, 4, WHITENESS));
    second.reset();
    EXPECT_EQ(GetObjectType(dc), 0u);
    EXPECT_EQ(image.GetPixel(3, 3), RGB(255, 255, 255));
}

TEST_F(WindowsHelpersUi, WindowContextIsReleasedWithItsLastHolder)
{
    CWnd& wnd = Window();
    auto dc = Ky::GetAutoReleaseDC(&wnd);
    ASSERT_TRUE(dc);
    const HDC h = dc->GetSafeHdc();
    EXPECT_EQ(WindowFromDC(h), wnd.GetSafeHwnd());
    auto copy = dc;
    dc.reset();
    EXPECT_EQ(WindowFromDC(h), wnd.GetSafeHwnd());
    copy.reset();
    EXPECT_EQ(GetObjectType(h), 0u);
}

TEST_F(WindowsHelpersUi, EncoderLookupIsCaseSensitive)
{
    UINT count = 0, size = 0;
    ASSERT_EQ(Gdiplus::GetImageEncodersSize(&count, &size), Gdiplus::Ok);
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    ASSERT_EQ(Gdiplus::GetImageEncoders(count, size, encoders), Gdiplus::Ok);
    struct Case {
        const wchar_t* mime;
        bool found;
    } cases[] = {{L"image/png", true},   {L"image/jpeg", true}, {L"image/PNG", false}, {L"Image/png", false},
                 {L"image/png ", false}, {L"image/tga", false}, {L"", false}};
    for (const Case& c : cases) {
        CLSID clsid{};
        const int index = Ky::GetEncoderClsid(c.mime, &clsid);
        if (!c.found) {
            EXPECT_EQ(index, -1) << c.mime;
            continue;
        }
        ASSERT_GE(index, 0) << c.mime;
        EXPECT_STREQ(encoders[index].MimeType, c.mime);
        EXPECT_EQ(std::memcmp(&clsid, &encoders[index].Clsid, sizeof clsid), 0);
    }
}

TEST_F(WindowsHelpersUi, GdiplusSaveWaitsAndRecordsAFailure)
{
    KyTest::TempDir tmp;
    CLSID png{};
    ASSERT_GE(Ky::GetEncoderClsid(L"image/png", &png), 0);
    Gdiplus::Bitmap bitmap(3, 2, Gdiplus::PixelFormat24bppRGB);
    bitmap.SetPixel(2, 1, Gdiplus::Color(10, 20, 30));
    const auto path = tmp / "saved.png";
    ASSERT_EQ(Ky::SaveGdiplusImageAndWaitUntilComplete(bitmap, path.wstring(), &png, nullptr), Gdiplus::Ok);
    CImage back;
    ASSERT_TRUE(SUCCEEDED(back.Load(path.wstring().c_str())));
    EXPECT_EQ(back.GetPixel(2, 1), RGB(10, 20, 30));
    const Gdiplus::Status failed =
        Ky::SaveGdiplusImageAndWaitUntilComplete(bitmap, (tmp / "no" / "x.png").wstring(), &png, nullptr);
    EXPECT_NE(failed, Gdiplus::Ok);
    EXPECT_EQ(bitmap.GetLastStatus(), failed);
}

TEST_F(WindowsHelpersUi, PngResourceIsTakenOverByTheImage)
{
    const HINSTANCE module = Ky::GetKyrandelCoreInstanceHandle();
    CImage picture;
    ASSERT_TRUE(picture.Create(2, 2, 32, CImage::createAlphaChannel));
    picture.SetPixel(1, 0, RGB(1, 2, 3));
    KyRegisterBitmapResource(module, 64001, static_cast<HBITMAP>(picture));
    CImage image;
    ASSERT_TRUE(Ky::LoadResorucePNG(64001, module, image));
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetPixel(1, 0), RGB(1, 2, 3));
    EXPECT_FALSE(Ky::LoadResorucePNG(64002, module, image));
    EXPECT_EQ(image.GetWidth(), 2);  // kept
}

TEST_F(WindowsHelpersUi, InputMethodStateRoundTrips)
{
    CWnd& wnd = Window();
    QWidget* widget = wnd.KyWidget();
    widget->setAttribute(Qt::WA_InputMethodEnabled, false);
    EXPECT_EQ(Ky::SetImmOpenStatus(wnd.GetSafeHwnd(), TRUE), FALSE);
    EXPECT_TRUE(widget->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(Ky::SetImmOpenStatus(wnd.GetSafeHwnd(), TRUE), TRUE);
    EXPECT_EQ(Ky::SetImmOpenStatus(wnd.GetSafeHwnd(), FALSE), TRUE);
    EXPECT_FALSE(widget->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(Ky::SetImmOpenStatus(wnd.GetSafeHwnd(), FALSE), FALSE);
    // No window, no context.
    EXPECT_EQ(Ky::SetImmOpenStatus(nullptr, TRUE), 0);
    EXPECT_EQ(ImmGetContext(nullptr), nullptr);
    HIMC context = ImmGetContext(wnd.GetSafeHwnd());
    ASSERT_TRUE(context);
    EXPECT_FALSE(ImmReleaseContext(nullptr, context));
    EXPECT_TRUE(ImmReleaseContext(wnd.GetSafeHwnd(), context));
    EXPECT_FALSE(ImmGetOpenStatus(context));  // released
}

TEST_F(WindowsHelpersUi, MenuSearchFindsTheMenuThatHoldsTheItem)
{
    CMenu top, sub, deeper, later;
    ASSERT_TRUE(top.CreateMenu() && sub.CreatePopupMenu() && deeper.CreatePopupMenu() && later.CreatePopupMenu());
    deeper.AppendMenu(MF_STRING, 300, L"deep");
    deeper.AppendMenu(MF_STRING, 500, L"first 500");
    sub.AppendMenu(MF_STRING, 200, L"two");
    sub.AppendMenu(MF_SEPARATOR);
    sub.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(deeper.GetSafeHmenu()), L"deeper");
    later.AppendMenu(MF_STRING, 600, L"six");
    top.AppendMenu(MF_STRING, 100, L"one");
    top.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), L"sub");
    top.AppendMenu(MF_STRING, 500, L"second 500");
    top.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(later.GetSafeHmenu()), L"later");
    const HMENU hSub = sub.GetSafeHmenu(), hDeeper = deeper.GetSafeHmenu(), hLater = later.GetSafeHmenu();
    sub.Detach();
    deeper.Detach();
    later.Detach();
    struct Case {
        UINT id;
        HMENU menu;
    } cases[] = {{100, top.GetSafeHmenu()}, {200, hSub}, {300, hDeeper}, {500, hDeeper}, {600, hLater}, {999, nullptr}};
    for (const Case& c : cases) EXPECT_EQ(Ky::FindMenuIncludingItem(&top, c.id), c.menu) << c.id;
    EXPECT_EQ(Ky::FindMenuIncludingItem(nullptr, 100), nullptr);

    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_SUBMENU;
    ASSERT_TRUE(GetMenuItemInfoW(top.GetSafeHmenu(), 1, TRUE, &info));
    EXPECT_EQ(info.hSubMenu, hSub);
    ASSERT_TRUE(GetMenuItemInfoW(top.GetSafeHmenu(), 2, TRUE, &info));
    EXPECT_EQ(info.wID, 500u);
    EXPECT_EQ(info.hSubMenu, nullptr);
    EXPECT_FALSE(GetMenuItemInfoW(top.GetSafeHmenu(), 4, TRUE, &info));
}

TEST_F(WindowsHelpersUi, CommonAppIsTheModulesApplication)
{
    CWinThread* const thread = AfxGetThreadState()->m_pCurrentWinThread;
    ASSERT_EQ(AfxGetApp(), nullptr);  // these tests make no application object
    EXPECT_EQ(Ky::GetKyCommonApp(), nullptr);
    {
        CWinApp app(L"helpers");
        EXPECT_EQ(Ky::GetKyCommonApp(), &app);
    }
    EXPECT_EQ(Ky::GetKyCommonApp(), nullptr);
    AfxGetThreadState()->m_pCurrentWinThread = thread;
}
