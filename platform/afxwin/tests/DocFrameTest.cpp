/*
 * Runs the document/view classes on a Qt main window with an MDI area: templates open documents in
 * child frames, commands pass from view to document, frame and application, and documents save,
 * load and close. Small test classes count the calls that reach them. Menu and accelerators are
 * registered once for the suite, and SetUp gives the application a new document template before
 * each test. A test calls MakeFrame before it opens a document or uses the frame. TearDown closes
 * the documents, then the frame, and removes the document manager last.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <thread>

#include "TestApp.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"

namespace {

// One id for the string, the menu, the accelerators and the document template; LoadFrame and the
// template find their resources by it.
constexpr UINT IDR_TEST = 128;
// ID_NOBODY must stay without a handler in any of the classes here, since tests use it for a
// command that nobody takes.
constexpr UINT ID_DOC_CMD = 32902, ID_VIEW_CMD = 32903, ID_VIEW_GREY = 32904, ID_FRAME_CMD = 32905, ID_NOBODY = 32999;

// The string is a single piece without the \n parts a document template string may have; new
// documents are expected to be called Untitled1, Untitled2 and so on.
const kywin32::StringResource kStrings[] = {{IDR_TEST, L"KyTest", L"KyTest"}};
KY_REGISTER_STRING_TABLE(kStrings);

// A document whose whole content is one int. It is created by the template through its runtime
// class, which is why it needs the DYNCREATE macros.
class CTestDoc : public CDocument {
    DECLARE_DYNCREATE(CTestDoc)
public:
    int value = 0;
    int docCommands = 0;
    // Used for both directions, so what is stored and what is loaded must stay in the same order
    // and of the same types. The test for saving expects a file of 4 bytes, which another field
    // would change.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
    afx_msg void OnDocCommand() { ++docCommands; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
ON_COMMAND(ID_DOC_CMD, &CTestDoc::OnDocCommand)
END_MESSAGE_MAP()

class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)
public:
    int viewCommands = 0, greyCommands = 0, initialUpdates = 0;
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        CView::OnInitialUpdate();
    }
    afx_msg void OnViewCommand() { ++viewCommands; }
    afx_msg void OnGrey() { ++greyCommands; }
    // Disables its command each time it is asked. OnGrey is mapped all the same, so a greyCommands
    // of 0 shows that the grey state, not the lack of a handler, stopped the command.
    afx_msg void OnUpdateGrey(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
ON_COMMAND(ID_VIEW_CMD, &CTestView::OnViewCommand)
ON_COMMAND(ID_VIEW_GREY, &CTestView::OnGrey)
ON_UPDATE_COMMAND_UI(ID_VIEW_GREY, &CTestView::OnUpdateGrey)
END_MESSAGE_MAP()

class CTestChild : public CMDIChildWnd {
    // Adds nothing but dynamic creation, so that the template can be given a child frame class of
    // the test's own.
    DECLARE_DYNCREATE(CTestChild)
};
IMPLEMENT_DYNCREATE(CTestChild, CMDIChildWnd)

class CTestMain : public CMDIFrameWnd {
public:
    int frameCommands = 0;
    std::vector<std::pair<ULONG_PTR, std::u16string>> copies;
    afx_msg void OnFrameCommand() { ++frameCommands; }
    // lpData is valid only while the message is handled, so the text is copied. cbData counts
    // bytes and a UTF-16 unit has 2, so 10 bytes give the 5 characters of "héllo". The TRUE is the
    // answer that goes back to the sending process.
    afx_msg BOOL OnCopyData(CWnd*, COPYDATASTRUCT* data)
    {
        copies.emplace_back(data->dwData, std::u16string(static_cast<const char16_t*>(data->lpData), data->cbData / 2));
        return TRUE;
    }
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        // The base class fills the structure first; a class name set before that call could be
        // overwritten by it.
        if (!CMDIFrameWnd::PreCreateWindow(cs)) return FALSE;
        cs.lpszClass = className;
        return TRUE;
    }
    // Read while the window is created, so it must be set before LoadFrame, and the text it points
    // to must live until then. Another process can find the window by this name.
    LPCWSTR className = L"AfxFrameOrView140u";
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestMain, CMDIFrameWnd)
ON_COMMAND(ID_FRAME_CMD, &CTestMain::OnFrameCommand)
ON_WM_COPYDATA()
END_MESSAGE_MAP()

class CStateCmdUI : public CCmdUI {
public:
    // -1 stands for not decided, which tells an Enable(FALSE) from no call at all.
    int enabled = -1;
    void Enable(BOOL bOn) override
    {
        enabled = bOn;
        // Tells DoUpdate that a handler has decided. Otherwise DoUpdate would go on to enable the
        // command just because a handler for it exists, and undo the FALSE from OnUpdateGrey.
        m_bEnableChanged = TRUE;
    }
};

class DocFrameTest : public WindowTest {
protected:
    CTestMain* frame = nullptr;
    // Kept apart from the pointer, because the frame object is deleted with its window; IsWindow
    // can still be asked about the handle afterwards.
    HWND hFrame = nullptr;
    CMultiDocTemplate* docTemplate = nullptr;

    // Runs once for all tests of the suite. The order of the popups and their items matters, as
    // tests address them by position: Edit is popup 1, its Doc item is 1, and the debug popup is
    // last.
    static void SetUpTestSuite()
    {
        KyRegisterMenuResource(
            nullptr, IDR_TEST,
            {{MF_POPUP,
              0,
              L"&File",
              {{MF_STRING, ID_FILE_NEW, L"&New"}, {MF_SEPARATOR}, {MF_STRING, ID_APP_EXIT, L"E&xit"}}},
             {MF_POPUP,
              0,
              L"&Edit",
              {{MF_STRING, ID_VIEW_GREY, L"Grey"},
               {MF_STRING, ID_DOC_CMD, L"Doc\tCtrl+Shift+D"},
               {MF_STRING, ID_NOBODY, L"Nobody"}}},
             {MF_POPUP, 0, L"debug", {{MF_STRING, 32779, L"OBJ"}}}});
        // Two shortcuts for the same command: a letter, and a digit whose character changes when
        // Shift is held.
        KyRegisterAcceleratorResource(nullptr, IDR_TEST,
                                      {{FVIRTKEY | FCONTROL | FSHIFT, 'D', static_cast<WORD>(ID_DOC_CMD)},
                                       {FVIRTKEY | FCONTROL | FSHIFT, '3', static_cast<WORD>(ID_DOC_CMD)}});
    }

    void SetUp() override
    {
        WindowTest::SetUp();
        docTemplate = new CMultiDocTemplate(IDR_TEST, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestChild),
                                            RUNTIME_CLASS(CTestView));
        // The application's document manager holds the template from here on, and TearDown deletes
        // that manager.
        TheApp().AddDocTemplate(docTemplate);
    }

    void MakeFrame(LPCWSTR className = nullptr)
    {
        frame = new CTestMain;
        // A window class of the test's own must be registered before LoadFrame creates a window of
        // that class.
        if (className) {
            WNDCLASS wc{};
            wc.lpszClassName = className;
            AfxRegisterClass(&wc);
            frame->className = className;
        }
        ASSERT_TRUE(frame->LoadFrame(IDR_TEST));
        hFrame = frame->m_hWnd;
        // Makes this frame the application's main window, which commands and new child frames go
        // through.
        TheApp().m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
    }

    // The order matters: the documents close while the frame and its child windows still exist,
    // then the frame goes, then the manager with the template.
    void TearDown() override
    {
        TheApp().CloseAllDocuments(TRUE);
        if (frame && IsWindow(hFrame)) frame->DestroyWindow();  // deletes the frame
        TheApp().m_pMainWnd = nullptr;
        delete TheApp().m_pDocManager;
        // Cleared so that the next AddDocTemplate makes a new manager and does not use the deleted
        // one.
        TheApp().m_pDocManager = nullptr;
        WindowTest::TearDown();
    }

    // Null when no view is active or the active one is of another class; needs a frame made by
    // MakeFrame.
    CTestView* ActiveView() { return dynamic_cast<CTestView*>(frame->GetActiveView()); }
};

TEST_F(DocFrameTest, TemplateOpensTwoDocumentsInTheMdiFrame)
{
    MakeFrame();
    CDocument* a = docTemplate->OpenDocumentFile(nullptr);
    CDocument* b = docTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetTitle(), CString(L"Untitled1"));
    EXPECT_EQ(b->GetTitle(), CString(L"Untitled2"));
    EXPECT_EQ(frame->KyMdiArea()->subWindowList().size(), 2);
    CMDIChildWnd* active = frame->MDIGetActive();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetActiveDocument(), b);
    EXPECT_EQ(frame->GetActiveDocument(), b);
    // GetNextView returns the view and moves pos on. A null pos after the first call therefore
    // means that the document has exactly one view.
    POSITION pos = b->GetFirstViewPosition();
    CView* view = b->GetNextView(pos);
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(view, frame->GetActiveView());
    EXPECT_EQ(dynamic_cast<CTestView*>(view)->initialUpdates, 1);
    EXPECT_EQ(view->GetParentFrame(), active);
    // The MDI client's children walk through the child frames.
    CWnd* client = CWnd::FromHandle(frame->m_hWndMDIClient);
    ASSERT_NE(client, nullptr);
    int children = 0;
    for (CWnd* c = client->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) ++children;
    EXPECT_EQ(children, 2);
    EXPECT_EQ(reinterpret_cast<HWND>(client->SendMessage(WM_MDIGETACTIVE)), active->m_hWnd);
    client->SendMessage(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(active->m_hWnd));
    BOOL maximized = FALSE;
    frame->MDIGetActive(&maximized);
    EXPECT_TRUE(maximized);
    // GetNextView changes the position it is given and so needs a variable; the assignment inside
    // the call sets pos anew and passes it on.
    frame->MDIActivate(a->GetNextView(pos = a->GetFirstViewPosition())->GetParentFrame());
    EXPECT_EQ(frame->GetActiveDocument(), a);
}

TEST_F(DocFrameTest, CommandsRouteFromViewToDocumentToFrameToApplication)
{
    MakeFrame();
    auto* doc = dynamic_cast<CTestDoc*>(docTemplate->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    CTestView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    // Each id is mapped in a different class, so the four counts show that a command nobody nearer
    // takes travels on. 32901 is in none of the maps here and ends in the application's own list.
    frame->SendMessage(WM_COMMAND, ID_VIEW_CMD);
    frame->SendMessage(WM_COMMAND, ID_DOC_CMD);
    frame->SendMessage(WM_COMMAND, ID_FRAME_CMD);
    frame->SendMessage(WM_COMMAND, 32901);
    EXPECT_EQ(view->viewCommands, 1);
    EXPECT_EQ(doc->docCommands, 1);
    EXPECT_EQ(frame->frameCommands, 1);
    EXPECT_EQ(TheApp().commands, std::vector<UINT>{32901});
    // FALSE means that the whole chain was asked and nobody had a handler.
    EXPECT_FALSE(frame->OnCmdMsg(ID_NOBODY, CN_COMMAND, nullptr, nullptr));
    // A greyed command is not carried out, also when it comes as WM_COMMAND.
    frame->SendMessage(WM_COMMAND, ID_VIEW_GREY);
    EXPECT_EQ(view->greyCommands, 0);
}

TEST_F(DocFrameTest, CommandUiIsSetByHandlersOrByWhetherAHandlerExists)
{
    MakeFrame();
    ASSERT_NE(docTemplate->OpenDocumentFile(nullptr), nullptr);
    struct Case {
        UINT id;
        int enabled;
    };
    // The first command has an update handler that disables it, the second has only a command
    // handler and is enabled for that reason, and the third has neither and is disabled.
    for (const Case& c : {Case{ID_VIEW_GREY, FALSE}, Case{ID_DOC_CMD, TRUE}, Case{ID_NOBODY, FALSE}}) {
        CStateCmdUI ui;
        ui.m_nID = c.id;
        // The TRUE asks for commands without a handler to be disabled; it is what makes ID_NOBODY
        // come out as FALSE and not undecided.
        ui.DoUpdate(frame, TRUE);
        EXPECT_EQ(ui.enabled, c.enabled) << c.id;
    }
}

TEST_F(DocFrameTest, IdleTimeUpdateGreysMenuItemsAndMenusLoadFromResources)
{
    MakeFrame();
    ASSERT_NE(docTemplate->OpenDocumentFile(nullptr), nullptr);
    CMenu* menu = frame->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuItemCount(), 3u);
    CMenu* edit = menu->GetSubMenu(1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetMenuItemID(1), ID_DOC_CMD);
    // Menu items get their state in idle time, so the test runs one idle step itself before it
    // looks.
    TheApp().OnIdle(0);
    EXPECT_TRUE(menu->GetMenuState(ID_VIEW_GREY, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(menu->GetMenuState(ID_DOC_CMD, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(menu->GetMenuState(ID_NOBODY, MF_BYCOMMAND) & MF_GRAYED);
    // Removing the last top-level item by position, as the program does with its debug menu.
    EXPECT_TRUE(menu->RemoveMenu(menu->GetMenuItemCount() - 1, MF_BYPOSITION));
    EXPECT_EQ(menu->GetMenuItemCount(), 2u);
    // The removal has to reach the Qt menu bar too, which is checked next.
    frame->DrawMenuBar();
    EXPECT_EQ(frame->KyMainWindow()->menuBar()->actions().size(), 2);
    // CheckMenuItem returns the state before the call: the first call finds the item unchecked,
    // the second finds the tick set by the first. EnableMenuItem answers an id that is not in the
    // menu with -1.
    EXPECT_EQ(edit->CheckMenuItem(ID_DOC_CMD, MF_CHECKED), static_cast<UINT>(MF_UNCHECKED));
    EXPECT_EQ(edit->CheckMenuItem(ID_DOC_CMD, MF_UNCHECKED), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(edit->EnableMenuItem(4242, MF_GRAYED), static_cast<UINT>(-1));
}

TEST_F(DocFrameTest, AcceleratorOfTheFrameRunsTheCommand)
{
    MakeFrame();
    auto* doc = dynamic_cast<CTestDoc*>(docTemplate->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    // Sent to the view's widget, where keys arrive while a document is open. The accelerator
    // belongs to the frame and its command to the document, so the key has to travel up and the
    // command down again.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(ActiveView()->KyWidget(), &key);
    EXPECT_EQ(doc->docCommands, 1);
    // GetKeyState returns a negative value while a key is down. The state follows the modifiers of
    // the key events, so the plain D further on brings Control back up.
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
    QApplication::sendEvent(ActiveView()->KyWidget(), &plain);
    EXPECT_EQ(doc->docCommands, 1);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    // Ctrl+Shift+3 from an X keyboard: Qt names the sign the layout's Shift gives, the key code names the key.
    QKeyEvent sign(QEvent::KeyPress, Qt::Key_NumberSign, Qt::ControlModifier | Qt::ShiftModifier, 12, 0x23, 0, "#");
    // The table knows '3' but not '#', so the command runs only if the key is taken from the scan
    // code 12 and not from Qt's key name.
    QApplication::sendEvent(ActiveView()->KyWidget(), &sign);
    EXPECT_EQ(doc->docCommands, 2);
}

TEST_F(DocFrameTest, TrackPopupMenuReturnsTheChosenCommand)
{
    MakeFrame();
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 501, L"one");
    popup.AppendMenu(MF_STRING, 502, L"two");
    // TrackPopupMenu does not return while the menu is open, so the choice is made by a timer
    // started beforehand. The action's data holds the command id.
    QTimer::singleShot(50, [] {
        if (QMenu* m = KyWin::TrackedPopup())
            for (QAction* a : m->actions())
                if (a->data().toUInt() == 502) {
                    a->trigger();
                    m->close();
                }
    });
    // With TPM_RETURNCMD the chosen id is the return value and not a command sent to the frame.
    EXPECT_EQ(popup.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, frame), 502);
}

TEST_F(DocFrameTest, ClosingAModifiedDocumentAsksAndCancelKeepsIt)
{
    MakeFrame();
    CDocument* doc = docTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(TRUE);
    CMDIChildWnd* child = frame->MDIGetActive();
    // The child frame object goes with its window, so the handle is kept for the check after the
    // second close.
    const HWND hChild = child->m_hWnd;
    // Must be set before the close, because the question is asked and answered while WM_CLOSE is
    // being handled.
    MessageBoxes().answer = IDCANCEL;
    child->SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(hChild));
    ASSERT_EQ(MessageBoxes().texts.size(), 1u);
    EXPECT_NE(MessageBoxes().texts[0].find(L"Untitled1"), std::wstring::npos);
    MessageBoxes().answer = IDNO;
    child->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(hChild));
    // Closing the last frame of a document closes the document too, so the template's list is
    // empty again.
    EXPECT_EQ(docTemplate->GetFirstDocPosition(), nullptr);
}

TEST_F(DocFrameTest, ClosingTheMainFrameClosesItsDocumentsAndThenItself)
{
    MakeFrame();
    ASSERT_NE(docTemplate->OpenDocumentFile(nullptr), nullptr);
    ASSERT_NE(docTemplate->OpenDocumentFile(nullptr), nullptr);
    ASSERT_NE(frame->GetActiveDocument(), nullptr);
    // The active document is among those closed: the frame goes on without it.
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(docTemplate->GetFirstDocPosition(), nullptr);
    EXPECT_FALSE(IsWindow(hFrame));
    // The frame object was deleted together with its window, so the pointer must not be used
    // again; TearDown skips a null frame.
    frame = nullptr;
}

TEST_F(DocFrameTest, DocumentSavesAndOpensThroughItsSerialize)
{
    KyTest::TempDir dir;
    MakeFrame();
    auto* doc = dynamic_cast<CTestDoc*>(docTemplate->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    doc->value = 1234;
    doc->SetModifiedFlag(TRUE);
    const std::wstring path = (dir.Path() / "a.dat").wstring();
    EXPECT_TRUE(doc->OnSaveDocument(path.c_str()));
    EXPECT_FALSE(doc->IsModified());
    // The int and nothing else: the archive adds no header of its own.
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "a.dat"), 4u);
    auto* opened = dynamic_cast<CTestDoc*>(TheApp().OpenDocumentFile(path.c_str()));
    ASSERT_NE(opened, nullptr);
    // A file that is not open yet gets a new document. The first one was written to this path by
    // OnSaveDocument, which did not make it the document of that path.
    EXPECT_NE(opened, doc);
    EXPECT_EQ(opened->value, 1234);
    EXPECT_EQ(opened->GetTitle(), CString(L"a.dat"));
    EXPECT_EQ(TheApp().OpenDocumentFile(path.c_str()), opened);  // already open: the same document
}

TEST_F(DocFrameTest, SavingIntoAMissingFolderReportsAndFails)
{
    KyTest::TempDir dir;
    MakeFrame();
    CDocument* doc = docTemplate->OpenDocumentFile(nullptr);
    doc->SetModifiedFlag(TRUE);
    // The folder is left out on purpose: saving must fail with one message, keep the document
    // modified and not create the folder.
    const std::wstring path = (dir.Path() / "missing" / "a.dat").wstring();
    EXPECT_FALSE(doc->OnSaveDocument(path.c_str()));
    EXPECT_EQ(MessageBoxes().texts.size(), 1u);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
}

TEST_F(DocFrameTest, StatusBarPanesAndDockingPalettes)
{
    MakeFrame();
    // The status bar and the two palettes are locals, so they are destroyed at the end of the
    // test, before TearDown destroys the frame.
    CStatusBar status;
    ASSERT_TRUE(status.Create(frame));
    const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    ASSERT_TRUE(status.SetIndicators(indicators, 4));
    // The index is the place in the array above: separator 0, CAPS 1, NUM 2. The frame's message
    // text goes to pane 0, the separator.
    EXPECT_EQ(status.CommandToIndex(ID_INDICATOR_NUM), 2);
    frame->SetMessageText(L"ready");
    EXPECT_EQ(status.GetPaneText(0), CString(L"ready"));
    EXPECT_EQ(frame->KyMainWindow()->statusBar(), status.KyWidget());

    CControlBar camera, assembly;
    ASSERT_TRUE(camera.Create(frame, L"Camera", WS_CHILD | WS_VISIBLE, 32773));
    ASSERT_TRUE(assembly.Create(frame, L"Assembly", WS_CHILD | WS_VISIBLE, 32774));
    camera.EnableDocking(CBRS_ALIGN_ANY);
    assembly.EnableDocking(CBRS_ALIGN_ANY);
    frame->EnableDocking(CBRS_ALIGN_ANY);
    // Both palettes are docked on the left before one is put as a tab on the other.
    frame->DockControlBar(&camera, AFX_IDW_DOCKBAR_LEFT);
    frame->DockControlBar(&assembly, AFX_IDW_DOCKBAR_LEFT);
    frame->KyDockTabbed(&assembly, &camera);
    auto* cameraDock = qobject_cast<QDockWidget*>(camera.KyWidget());
    EXPECT_EQ(frame->KyMainWindow()->dockWidgetArea(cameraDock), Qt::LeftDockWidgetArea);
    // Qt lists the other docks in the tab group, without the one asked about, so two tabbed
    // palettes give 1.
    EXPECT_EQ(frame->KyMainWindow()->tabifiedDockWidgets(cameraDock).size(), 1);
    EXPECT_EQ(frame->GetControlBar(32774), &assembly);
    frame->ShowControlBar(&camera, FALSE, FALSE);
    EXPECT_FALSE(camera.IsVisible());
    frame->ShowControlBar(&camera, TRUE, FALSE);
    EXPECT_TRUE(camera.IsVisible());
    frame->FloatControlBar(&assembly, CPoint(50, 50));
    EXPECT_TRUE(assembly.IsFloating());
}

TEST_F(DocFrameTest, CommandLineTextAndShellCommand)
{
    char prog[] = "prog", v[] = "/v", file[] = "my file.dat";
    char* argv[] = {prog, v, file};
    TheApp().KySetCommandLine(3, argv);
    // The program name is dropped, and an argument with a blank is quoted, so that it stays one
    // argument when the text is read again.
    EXPECT_STREQ(TheApp().m_lpCmdLine, L"/v \"my file.dat\"");
    CCommandLineInfo info;
    TheApp().ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_EQ(info.m_strFileName, CString(L"my file.dat"));
    CCommandLineInfo none;
    char* only[] = {prog};
    TheApp().KySetCommandLine(1, only);
    TheApp().ParseCommandLine(none);
    // Without arguments the result is FileNew, and carrying that out opens an empty document in
    // the frame made next.
    EXPECT_EQ(none.m_nShellCommand, CCommandLineInfo::FileNew);
    MakeFrame();
    EXPECT_TRUE(TheApp().ProcessShellCommand(none));
    EXPECT_NE(frame->MDIGetActive(), nullptr);
}

TEST_F(DocFrameTest, SlashStartsAFlagOnlyWithoutAFurtherSlash)
{
    struct Recorder : CCommandLineInfo {
        std::vector<std::pair<CString, BOOL>> params;
        // Notes each argument and passes it on; without the base call the shell command and the
        // file name would stay unset.
        void ParseParam(const wchar_t* pszParam, BOOL bFlag, BOOL bLast) override
        {
            params.emplace_back(pszParam, bFlag);
            CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
        }
    } info;
    char prog[] = "prog", v[] = "/V", minus[] = "-v", print[] = "/p", file[] = "/home/u/a.dat",
         vault[] = "-vault/a.dat";
    char* argv[] = {prog, v, minus, print, file, vault};
    TheApp().KySetCommandLine(6, argv);
    TheApp().ParseCommandLine(info);
    // A leading slash is cut off as a flag sign only if no other slash follows: "/V" becomes the
    // flag V, while "/home/u/a.dat" stays a whole path. A minus makes a flag in either case, so
    // "-vault/a.dat" becomes the flag "vault/a.dat".
    const std::vector<std::pair<CString, BOOL>> expected = {
        {L"V", TRUE}, {L"v", TRUE}, {L"p", TRUE}, {L"/home/u/a.dat", FALSE}, {L"vault/a.dat", TRUE}};
    EXPECT_EQ(info.params, expected);
    // The file name that follows "/p" is stored but does not turn the printing back into opening.
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FilePrint);
    EXPECT_EQ(info.m_strFileName, CString(L"/home/u/a.dat"));
    char* only[] = {prog};
    TheApp().KySetCommandLine(1, only);
}

TEST_F(DocFrameTest, ProfileAndRecentFilesLiveUnderTheRegistryKey)
{
    TheApp().SetRegistryKey(L"Orvane");
    // Nothing is stored under this name yet, so the default 7 comes back; after the write the
    // stored 3 wins over the same default.
    EXPECT_EQ(TheApp().GetProfileInt(L"Settings", L"Count", 7), 7u);
    EXPECT_TRUE(TheApp().WriteProfileInt(L"Settings", L"Count", 3));
    EXPECT_EQ(TheApp().GetProfileInt(L"Settings", L"Count", 7), 3u);
    EXPECT_TRUE(TheApp().WriteProfileString(L"Settings", L"Name", L"abc"));
    EXPECT_EQ(TheApp().GetProfileString(L"Settings", L"Name"), CString(L"abc"));
    TheApp().LoadStdProfileSettings(2);
    // With room for two entries the list goes /a, then /b /a, then /a /b, since a repeated name
    // moves to the front and is not added twice. /c then pushes out /b and leaves /c /a.
    TheApp().AddToRecentFileList(L"/a");
    TheApp().AddToRecentFileList(L"/b");
    TheApp().AddToRecentFileList(L"/a");
    TheApp().AddToRecentFileList(L"/c");
    EXPECT_EQ(TheApp().KyRecentFiles(), (std::vector<CString>{L"/c", L"/a"}));
    // ExitInstance writes the list to the registry, and loading it again shows that it survived in
    // the same order.
    TheApp().ExitInstance();
    TheApp().LoadStdProfileSettings(2);
    EXPECT_EQ(TheApp().KyRecentFiles(), (std::vector<CString>{L"/c", L"/a"}));
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvane\\KyTest\\Recent File List", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(DocFrameTest, CopyDataFromAnotherProcessIsAnsweredAfterItsHandlerRan)
{
    // The class name must be the same as the one given to the sending program below, which finds
    // the window by it.
    MakeFrame(L"KyTestTarvik");
    KyTest::ProcessResult result;
    std::atomic<bool> done{false};
    // The sender runs in a second thread because this one has to keep handling messages: the other
    // process waits for its answer until the frame's handler has run.
    std::thread sender([&] {
        result = KyTest::RunProcess({KY_MEROVANT_SEND, "--class", "KyTestTarvik", "12345", "héllo"});
        // Set after result has been written. The main thread reads result only after join.
        done = true;
    });
    MSG msg;
    while (!done) {
        // PeekMessageW also lets messages sent from outside reach their window, even when it finds
        // nothing to return; the short sleep keeps the loop from using a whole processor.
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sender.join();
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    // The sending program prints the answer it got, here the TRUE returned by OnCopyData.
    EXPECT_EQ(result.output, "1\n");
    ASSERT_EQ(frame->copies.size(), 1u);
    EXPECT_EQ(frame->copies[0].first, 12345u);
    EXPECT_EQ(frame->copies[0].second, u"héllo");
}

}  // namespace
