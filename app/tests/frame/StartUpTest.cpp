// The program's start-up and shut-down: the frame, its bars and palettes, the empty document, the viewer switch,
// the developer menu, the question on closing and the settings written at exit.
#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>

#include <afxwin.h>
#include <kyfoundation/CrushDumper.h>
#include <kyfoundation/RegistryUtil.h>
#include <kywin32/StringTable.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <locale>
#include <sstream>

#include "AppChild.h"
#include "kyui/AssemblyDialog.h"
#include "kyui/CameraDialog.h"
#include "merovant/CMainFrame.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"

using namespace AppTest;

namespace {

CMainFrame* Frame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

bool Shown(CControlBar& bar)
{
    return bar.IsVisible() != FALSE;
}

std::vector<std::wstring> TopMenuTexts()
{
    std::vector<std::wstring> texts;
    CMenu* menu = Frame()->GetMenuBar().GetMenu();
    if (!menu) return texts;
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        CString text;
        menu->GetMenuString(i, text, MF_BYPOSITION);
        texts.push_back(text.GetString());
    }
    return texts;
}

}  // namespace

TEST(ViewerSwitch, OnlyAWholeArgumentSwitchesViewerModeOn)
{
    const struct {
        std::vector<std::string> args;
        bool viewer;
    } cases[] = {
        {{"/V"}, true},
        {{"/v"}, true},
        {{"-V"}, true},
        {{"-v"}, true},
        {{"/home/u/a.dat", "-v"}, true},
        {{}, false},
        {{"v"}, false},
        {{"/var/a.dat"}, false},
        {{"/tmp/-vault/a.dat"}, false},
        {{"C:\\work\\-vault\\a.dat"}, false},
        {{"-vault"}, false},
        {{"/vv"}, false},
        {{"a /v b"}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> all = {"merovant"};
        all.insert(all.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        App().KySetCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(HasCommandLineViewerSwitch(App()), c.viewer) << (c.args.empty() ? "" : c.args.back());
    }
}

APP_X_TEST(StartUp, FrameBarsPalettesAndAnEmptyMaximisedDocument)
{
    ASSERT_TRUE(StartApp({}));
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    wchar_t className[64] = {};
    ASSERT_GT(::GetClassNameW(frame->m_hWnd, className, 64), 0);
    EXPECT_STREQ(className, L"Tarvik");
    EXPECT_FALSE(App().IsViewerMode());

    QMainWindow* main = frame->KyMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(Shown(frame->GetMenuBar()));
    EXPECT_TRUE(Shown(frame->GetStatusBar()));
    EXPECT_EQ(frame->GetStatusBar().KyPaneCount(), 4);
    // Both palettes share one tabbed group at the left.
    auto* camera = qobject_cast<QDockWidget*>(frame->GetCameraBar().KyWidget());
    auto* assembly = qobject_cast<QDockWidget*>(frame->GetAssemblyBar().KyWidget());
    ASSERT_TRUE(camera && assembly);
    EXPECT_TRUE(Shown(frame->GetCameraBar()));
    EXPECT_TRUE(Shown(frame->GetAssemblyBar()));
    EXPECT_EQ(main->dockWidgetArea(camera), Qt::LeftDockWidgetArea);
    EXPECT_EQ(main->dockWidgetArea(assembly), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(main->tabifiedDockWidgets(camera).contains(assembly));
    // The camera list lives in its bar.
    ASSERT_NE(frame->GetCameraDialog(), nullptr);
    EXPECT_EQ(frame->GetCameraDialog()->GetParent(), &frame->GetCameraBar());
    EXPECT_TRUE(frame->GetCameraDialog()->KyWidget()->isVisibleTo(camera));
    EXPECT_NE(frame->GetCameraDialog()->GetCameraTree(), nullptr);
    ASSERT_NE(frame->GetAssemblyDialog(), nullptr);
    EXPECT_EQ(frame->GetAssemblyDialog()->GetParent(), &frame->GetAssemblyBar());
    EXPECT_TRUE(frame->GetAssemblyDialog()->KyWidget()->isVisibleTo(assembly));
    EXPECT_NE(frame->GetAssemblyDialog()->GetTreeCtrl(), nullptr);
    // The about box shows the program's icon.
    EXPECT_NE(::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(128)), nullptr);

    // One empty document, maximised, with the program's view.
    BOOL maximised = FALSE;
    CMDIChildWnd* child = frame->MDIGetActive(&maximised);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(dynamic_cast<CChildFrame*>(child));
    Ky::KyvView* view = GetActiveKyvView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CTarvikView)));
    EXPECT_EQ(::GetParent(view->m_hWnd), child->m_hWnd);
    auto* doc = dynamic_cast<CTarvikDoc*>(view->GetDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->GetPlaceData().empty());
    EXPECT_TRUE(doc->GetPartsListPath().empty());
    ASSERT_TRUE(doc->GetKymModel());
    EXPECT_TRUE(doc->GetKymModel()->GetRootInstance()->GetChildAssembly()->GetChildInstances().size() <= 1u);
    std::vector<Ky::KyvView*> views;
    EXPECT_TRUE(CollectKyvViews(views));
    EXPECT_EQ(views.size(), 1u);

    // Not a developer: the debug menu is gone, the others stay.
    const std::vector<std::wstring> menus = TopMenuTexts();
    ASSERT_EQ(menus.size(), 5u);
    EXPECT_EQ(menus.front(), L"ファイル(&F)");
    EXPECT_EQ(menus.back(), L"ヘルプ(&H)");

    // The bar commands hide and show their bars.
    for (UINT id : {155u, 59393u, 32773u, 32774u}) {
        CControlBar* bar = frame->GetControlBar(id);
        ASSERT_NE(bar, nullptr) << id;
        frame->SendMessage(WM_COMMAND, id, 0);
        EXPECT_FALSE(Shown(*bar)) << id;
        frame->SendMessage(WM_COMMAND, id, 0);
        EXPECT_TRUE(Shown(*bar)) << id;
    }
    EXPECT_STREQ(AfxGetAppName(), L"Merovant");
    // A crash from here on leaves its call stack in the settings folder.
    const auto dumper = Ky::KywCrushDumper::GetCrushDumpHandler();
    ASSERT_TRUE(dynamic_cast<Ky::KywCrushFileDumper*>(dumper.get()));
    dumper->OnDump(nullptr);
    EXPECT_GT(std::filesystem::file_size(GetSettingsFolder() + L"dump.txt"), 0u);
    StopApp();
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_TRUE(MessageBoxes().texts.empty());
    // The frame kept the product version of the program's file (this test binary has none).
    std::wstring version = L"unset";
    EXPECT_TRUE(Ky::RegistryUtil::Load(L"ProfUIS300", L"Version", version));
    EXPECT_EQ(version, CMainFrame::GetProductVersion().GetString());
    // The settings are written at exit.
    EXPECT_TRUE(std::filesystem::exists(GetSettingsFolder() + L"AppSetting.xml"));
}

APP_X_TEST(StartUp, ViewerModeHidesTheFourBars)
{
    ASSERT_TRUE(StartApp({"/V"}));
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(App().IsViewerMode());
    for (UINT id : {155u, 59393u, 32773u, 32774u}) {
        CControlBar* bar = frame->GetControlBar(id);
        ASSERT_NE(bar, nullptr) << id;
        EXPECT_FALSE(Shown(*bar)) << id;
        // Their commands show them again.
        frame->SendMessage(WM_COMMAND, id, 0);
        EXPECT_TRUE(Shown(*bar)) << id;
    }
    ASSERT_NE(GetActiveKyvView(), nullptr);
    // The view alone, as the bars: the child has no caption of its own (nor its buttons) above the view.
    Pump(200);
    CMDIChildWnd* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(child->KyWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(GetActiveKyvView()->KyWidget()->mapTo(sub, QPoint(0, 0)), QPoint(0, 0));
    StopApp();
}

// The title names the document once: the MDI area adds a maximised child's own (" - [title]"), as Windows does, and
// the frame adds it while the child is restored.
APP_X_TEST(StartUp, TheTitleNamesTheDocumentOnce)
{
    ASSERT_TRUE(StartApp({}));
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(GetActiveKyvView(), nullptr);
    GetActiveKyvView()->GetDocument()->SetTitle(L"/data/PlaceInfo.csv");
    Pump(100);
    EXPECT_EQ(frame->KyMainWindow()->windowTitle().toStdWString(), L"Merovant - [/data/PlaceInfo.csv]");
    frame->MDIRestore(frame->MDIGetActive());
    Pump(100);
    EXPECT_EQ(frame->KyMainWindow()->windowTitle().toStdWString(), L"Merovant - /data/PlaceInfo.csv");
    frame->MDIMaximize(frame->MDIGetActive());
    Pump(100);
    EXPECT_EQ(frame->KyMainWindow()->windowTitle().toStdWString(), L"Merovant - [/data/PlaceInfo.csv]");
    StopApp();
}

APP_CHILD_TEST(StartUpChild, DebugMenuStaysOnlyForDeveloper)
{
    const std::string mode = std::getenv("KY_PROGRAM_MODE");
    AppSetting settings;
    settings.m_program_mode = std::wstring(mode.begin(), mode.end());
    ASSERT_TRUE(settings.Save());
    ASSERT_TRUE(StartApp({}));
    EXPECT_EQ(App().GetSettings().m_program_mode, settings.m_program_mode);
    const std::vector<std::wstring> menus = TopMenuTexts();
    ASSERT_FALSE(menus.empty());
    if (mode == "developer") {
        EXPECT_EQ(menus.size(), 6u);
        EXPECT_EQ(menus.back(), L"debug");
    } else {
        EXPECT_EQ(menus.size(), 5u);
        EXPECT_EQ(menus.back(), L"ヘルプ(&H)");
    }
    StopApp();
}

TEST(StartUp, DebugMenuStaysOnlyForDeveloper)
{
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X server";
    for (const char* mode : {"developer", "Developer", "developer ", "default"}) {
        SCOPED_TRACE(mode);
        RunChild("StartUpChild.DebugMenuStaysOnlyForDeveloper", {{"KY_PROGRAM_MODE", mode}});
    }
}

APP_X_TEST(StartUp, ModifiedDocumentAsksBeforeClosing)
{
    ASSERT_TRUE(StartApp({}));
    Ky::KyvView* view = GetActiveKyvView();
    ASSERT_NE(view, nullptr);
    view->GetDocument()->SetModifiedFlag(TRUE);
    ::SetThreadUILanguage(kywin32::kLangJapanese);
    // Cancel: the program goes on.
    MessageBoxes().answer = IDCANCEL;
    AfxGetMainWnd()->SendMessage(WM_CLOSE);
    Pump(50);
    ASSERT_EQ(MessageBoxes().texts.size(), 1u);
    EXPECT_EQ(MessageBoxes().texts[0], L"変更が保存されていません。終了しますか？");
    ASSERT_NE(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(GetActiveKyvView(), view);
    // OK: closed without saving and without MFC's own question.
    MessageBoxes().answer = IDOK;
    AfxGetMainWnd()->SendMessage(WM_CLOSE);
    Pump(50);
    EXPECT_EQ(MessageBoxes().texts.size(), 2u);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    App().ExitInstance();
}

APP_CHILD_TEST(StartUpChild, StreamsKeepClassicNumbersInTheUsersLocale)
{
    const std::locale before;
    ASSERT_TRUE(StartApp({}));
    // Streams: a full stop and no grouping; the C run time: the user's comma.
    std::wostringstream stream;
    stream << 12345.5;
    EXPECT_EQ(stream.str(), L"12345.5");
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", 2.5);
    EXPECT_STREQ(text, "2,5");
    EXPECT_NE(std::locale().name(), "C");
    StopApp();
    // The stream locale of before comes back; the C run time's stays.
    EXPECT_EQ(std::locale().name(), before.name());
}

TEST(StartUp, StreamsKeepClassicNumbersInTheUsersLocale)
{
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X server";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
    std::setlocale(LC_ALL, "C");
    RunChild("StartUpChild.StreamsKeepClassicNumbersInTheUsersLocale", {{"LC_ALL", "de_DE.UTF-8"}});
}
