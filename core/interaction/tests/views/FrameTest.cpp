// The framework's MDI frames and its modal message pump: the pump's loop and endings and the deferred close of
// the main frame on the offscreen platform; child frames with 3D views under an X server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "ViewFixture.h"
#include "kyinteraction/KycCommand.h"
#include "kyinteraction/KywMDIChildWnd.h"
#include "kyinteraction/KywMDIFrameWnd.h"
#include "kyinteraction/KywModalMessagePump.h"
#include "kyrender/WindowsHelpers.h"
#include "kytest/MessageBoxes.h"
#include "kytest/ScopedLanguage.h"
#include "kywin32/MessageBox.h"
#include "kywin32/StringTable.h"

namespace {

using namespace KyInteractionTest;
using Ky::KywModalMessagePump;
using Status = KywModalMessagePump;

using KyTest::Boxes;
using KyTest::RecordBox;

// A window whose keys and messages drive the pump of a test.
class CPumpWnd : public CWnd {
public:
    KywModalMessagePump* pump = nullptr;
    KywModalMessagePump* inner = nullptr;
    // Receives the status of the inner loop and then the marker 100, in the order in which the
    // nested call gets there.
    std::vector<int> order;
    bool runningInside = false;
    afx_msg void OnKeyDown(UINT nChar, UINT, UINT)
    {
        // Sampled before either End call, while the loop that dispatched the key is still running.
        runningInside = pump->IsRunning();
        if (nChar == VK_RETURN) pump->EndNormaly();
        if (nChar == VK_ESCAPE) pump->EndByCancel();
    }
    afx_msg LRESULT OnQuit(WPARAM code, LPARAM)
    {
        // The message's wParam becomes the exit code of the quit, so the test can recognise its
        // own quit later.
        PostQuitMessage(static_cast<int>(code));
        return 0;
    }
    afx_msg LRESULT OnNest(WPARAM, LPARAM)
    {
        // Posted before DoModal because that call does not return until its loop ends; the inner
        // loop then dispatches the message that ends it.
        PostMessage(WM_APP + 3);
        order.push_back(inner->DoModal());
        order.push_back(100);
        return 0;
    }
    afx_msg LRESULT OnEndInner(WPARAM, LPARAM)
    {
        inner->EndNormaly();
        // Posted only once the inner loop has been told to end, so the outer loop is never ended
        // before the inner one.
        PostMessage(WM_APP + 4);
        return 0;
    }
    afx_msg LRESULT OnEndOuter(WPARAM, LPARAM)
    {
        pump->EndByCancel();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPumpWnd, CWnd)
ON_WM_KEYDOWN()
ON_MESSAGE(WM_APP + 1, &CPumpWnd::OnQuit)
ON_MESSAGE(WM_APP + 2, &CPumpWnd::OnNest)
ON_MESSAGE(WM_APP + 3, &CPumpWnd::OnEndInner)
ON_MESSAGE(WM_APP + 4, &CPumpWnd::OnEndOuter)
END_MESSAGE_MAP()

class PumpTest : public ::testing::Test {
public:
    CPumpWnd wnd;
    KywModalMessagePump pump;
    void SetUp() override
    {
        previous = kywin32::SetMessageBoxHook(&RecordBox);
        Boxes().clear();
        // The fixture supplies the main frame whose command count and file flag the tests read, so
        // it is created before the window and released after it.
        fx = std::make_unique<ViewFixture>(ViewFixture::KY_FRAMES, false);
        ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), L"pump", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 100, 100),
                                 nullptr, 0));
        wnd.pump = &pump;
        // Handles the messages left from creating the window, so that the loop under test starts
        // with what the test itself posts.
        KyInteractionTest::Pump(20);
    }
    void TearDown() override
    {
        // The window was created without a parent, so destroying the frame would not take it
        // along.
        if (IsWindow(wnd.m_hWnd)) wnd.DestroyWindow();
        fx.reset();
        MSG msg;
        // Empties the queue, including a WM_QUIT, so that nothing posted by one test ends a loop
        // in the next.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        kywin32::SetMessageBoxHook(previous);
    }
    // Posts the key instead of sending it: the event waits in Qt's queue until a loop runs, so Key
    // is called before DoModal. Qt owns and deletes the event. Return and Escape reach OnKeyDown
    // as VK_RETURN and VK_ESCAPE.
    void Key(int qtKey)
    {
        QCoreApplication::postEvent(wnd.KyWidget(), new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier));
    }
    std::unique_ptr<ViewFixture> fx;
    kywin32::MessageBoxHook previous = nullptr;
};

TEST_F(PumpTest, KeysEndTheLoopWithTheirStatusAndTheLoopCountsAsACommand)
{
    // A pump that never ran reports ABORT, so that status also stands for a loop that nobody ended
    // explicitly.
    KywModalMessagePump fresh;
    EXPECT_EQ(fresh.GetEndStatus(), Status::MESSAGE_PUMP_END_ABORT);
    EXPECT_FALSE(fresh.IsRunning());
    struct Row {
        int key;
        Status::MESSAGE_PUMP_END_STATUS status;
    };
    // Both rows use the same pump, so DoModal must be repeatable: the second run has to return
    // CANCEL and not the NORMAL left by the first.
    for (const Row& row :
         {Row{Qt::Key_Return, Status::MESSAGE_PUMP_END_NORMAL}, Row{Qt::Key_Escape, Status::MESSAGE_PUMP_END_CANCEL}}) {
        Key(row.key);
        // Cleared for each row, or the second would pass on the value of the first.
        wnd.runningInside = false;
        EXPECT_EQ(pump.DoModal(), row.status);
        EXPECT_TRUE(wnd.runningInside);
        EXPECT_FALSE(pump.IsRunning());
        EXPECT_EQ(pump.GetEndStatus(), row.status);
    }
    EXPECT_FALSE(Frame()->IsCommandRunning());
    EXPECT_TRUE(Frame()->GetExStyle() & WS_EX_ACCEPTFILES);

    // Inside a command the loop is a second running command: files are refused until both end.
    struct Waiting : Ky::KycUninterruptCommand {
        PumpTest* test;
        std::vector<bool> files;
        void OnCommand() override
        {
            test->Key(Qt::Key_Return);
            test->wnd.runningInside = false;
            test->pump.DoModal();
            // Sampled after the loop has ended but inside the command: the count has dropped from
            // 2 to 1, so files are still refused.
            files.push_back((Frame()->GetExStyle() & WS_EX_ACCEPTFILES) != 0);
        }
    } command;
    command.test = this;
    command.DoCommand();
    EXPECT_EQ(command.files, std::vector<bool>{false});
    EXPECT_TRUE(Frame()->GetExStyle() & WS_EX_ACCEPTFILES);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PumpTest, QuitAbortsTheLoopAndReachesTheOuterLoop)
{
    // The 4 travels as wParam through OnQuit into the exit code checked at the end.
    wnd.PostMessage(WM_APP + 1, 4);
    EXPECT_EQ(pump.DoModal(), Status::MESSAGE_PUMP_END_ABORT);
    EXPECT_FALSE(pump.IsRunning());
    EXPECT_FALSE(Frame()->IsCommandRunning());
    MSG msg;
    // GetMessageW returns FALSE only for WM_QUIT. The modal loop has already ended on that quit,
    // yet an outer loop must still find it with its exit code 4, or the application would go on
    // running.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 4u);
}

// The course is: WM_APP + 2 enters the inner loop, + 3 ends it normally and posts + 4, the inner
// DoModal returns and both order entries are written, and + 4 cancels the outer loop.
TEST_F(PumpTest, NestedLoopEndsFirst)
{
    KywModalMessagePump inner;
    // Has to be set before DoModal, because OnNest and OnEndInner use the pointer as soon as the
    // loop dispatches their messages.
    wnd.inner = &inner;
    wnd.PostMessage(WM_APP + 2);
    EXPECT_EQ(pump.DoModal(), Status::MESSAGE_PUMP_END_CANCEL);
    EXPECT_EQ(wnd.order, (std::vector<int>{Status::MESSAGE_PUMP_END_NORMAL, 100}));
}

TEST_F(PumpTest, CloseOfTheMainFrameWaitsForTheLoop)
{
    // The handle is kept because IsWindow can still be asked about it after the frame object is
    // gone.
    const HWND frame = Frame()->m_hWnd;
    // Ended beforehand: only the status is recorded, the loop still runs.
    pump.EndNormaly();
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    // EndNormaly does not stop a loop that starts later, so it is the posted WM_CLOSE that ends
    // this one. The NORMAL recorded earlier is not replaced by ABORT.
    EXPECT_EQ(pump.DoModal(), Status::MESSAGE_PUMP_END_NORMAL) << "the status of the earlier end";
    EXPECT_TRUE(IsWindow(frame));
    // Inside a command: the loop ends aborted, the command completes, and only then does the frame close.
    struct Waiting : Ky::KycUninterruptCommand {
        HWND frame = nullptr;
        // Starts as NORMAL, the opposite of the expected ABORT, so a command that never ran fails
        // the check.
        Status::MESSAGE_PUMP_END_STATUS status = Status::MESSAGE_PUMP_END_NORMAL;
        bool frameAliveAtTheEnd = false;
        void OnCommand() override
        {
            // A pump of its own, without the end status recorded on the fixture's pump above, so
            // the close shows as ABORT.
            KywModalMessagePump second;
            ::PostMessageW(frame, WM_CLOSE, 0, 0);
            status = second.DoModal();
            frameAliveAtTheEnd = IsWindow(frame) != FALSE;
        }
    } command;
    command.frame = frame;
    command.DoCommand();
    EXPECT_EQ(command.status, Status::MESSAGE_PUMP_END_ABORT);
    EXPECT_TRUE(command.frameAliveAtTheEnd);
    // The frame outlives DoCommand itself: the close is only posted by then and needs a further
    // message loop to happen.
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_FALSE(Frame()->IsCommandRunning());
    EXPECT_TRUE(Boxes().empty());
    // Back in the outer loop the posted close goes through.
    KyInteractionTest::Pump(100);
    EXPECT_FALSE(IsWindow(frame));
}

TEST_F(PumpTest, AcceleratorsOffAndBackOn)
{
    ACCEL accel{FVIRTKEY, 'A', 100};
    // One entry is enough, since the test compares only the table's handle and translates no key.
    const HACCEL table = CreateAcceleratorTable(&accel, 1);
    ASSERT_NE(table, nullptr);
    Frame()->m_hAccelTable = table;
    Frame()->EnableAccelerators(false);
    // Switching off empties the frame's own handle, so the frame must remember the table elsewhere
    // to be able to bring it back.
    EXPECT_EQ(Frame()->m_hAccelTable, nullptr);
    Frame()->EnableAccelerators(true);
    EXPECT_EQ(Frame()->m_hAccelTable, table);
    // Enabling twice must be harmless: the second call may not overwrite the restored table with
    // an empty remembered one.
    Frame()->EnableAccelerators(true);
    EXPECT_EQ(Frame()->m_hAccelTable, table);
}

// A command that asks a child frame to close while it runs.
struct ClosingCommand : Ky::KycUninterruptCommand {
    CWnd* child = nullptr;
    // SendMessage returns only after the child has dealt with the close, so the request is handled
    // while this command still counts as running.
    void OnCommand() override { child->SendMessage(WM_SYSCOMMAND, SC_CLOSE); }
};

TEST(FrameChild, ChildCloseRefusedWhileACommandRunsAndNeverWhenNotEnabled)
{
    // Needs a real window system for the 3D view, so it runs only when FrameTest starts it in a
    // process of its own.
    if (!KyRenderTest::IsChild()) GTEST_SKIP() << "runs in a child process";
    const kywin32::MessageBoxHook previous = kywin32::SetMessageBoxHook(&RecordBox);
    {
        ViewFixture fx(ViewFixture::KY_FRAMES);
        ASSERT_NE(fx.view, nullptr);
        CFrameWnd* child = fx.view->GetParentFrame();
        // A frame window deletes its object when it is destroyed, so after a successful close only
        // the handle may be used.
        const HWND hChild = child->m_hWnd;
        struct Language {
            LANGID id;
            std::wstring text;
        };
        // The same refusal in US English (0x0409) and Japanese (0x0411), which shows that the text
        // is chosen by the language in force when the box appears.
        for (const Language& language : {Language{0x0409, L"Cannot close. Command is runnning."},
                                         Language{0x0411, L"コマンド実行中のため閉じることができません"}}) {
            {
                // Covers only the command. The text is recorded by the time the scope ends, so the
                // checks need no particular language.
                KyTest::ScopedLanguage scoped(language.id);
                Boxes().clear();
                ClosingCommand command;
                command.child = child;
                command.DoCommand();
            }
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0], language.text);
            EXPECT_TRUE(IsWindow(hChild));
        }
        // The refusals must leave the Close item of the system menu usable, since the next step
        // closes the child through the same command.
        EXPECT_EQ(child->GetSystemMenu(FALSE)->GetMenuState(SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
        // No command: the close goes through.
        Boxes().clear();
        child->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        KyInteractionTest::Pump(50);
        EXPECT_FALSE(IsWindow(hChild));
        EXPECT_TRUE(Boxes().empty());
    }
    {
        // This frame's Close item is grey from the start, and no command is needed for the
        // refusal.
        ViewFixture fx(ViewFixture::KY_FRAMES_CLOSE_NEVER_ENABLED);
        ASSERT_NE(fx.view, nullptr);
        CFrameWnd* child = fx.view->GetParentFrame();
        const HWND hChild = child->m_hWnd;
        EXPECT_NE(child->GetSystemMenu(FALSE)->GetMenuState(SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
        // Sending SC_CLOSE directly goes past the grey menu item, so the frame has to ignore the
        // request itself, and silently: no box appears here, unlike the refusal during a command.
        child->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        KyInteractionTest::Pump(50);
        EXPECT_TRUE(IsWindow(hChild));
        EXPECT_TRUE(Boxes().empty());
    }
    kywin32::SetMessageBoxHook(previous);
}

TEST(FrameChild, ActiveChildAndViewFollowMDIActivate)
{
    if (!KyRenderTest::IsChild()) GTEST_SKIP() << "runs in a child process";
    {
        ViewFixture fx(ViewFixture::KY_FRAMES, false);
        TestView* first = fx.Open();
        TestView* second = fx.Open();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_TRUE(fx.Exposed(first));
        ASSERT_TRUE(fx.Exposed(second));
        auto* mdi = static_cast<CMDIFrameWnd*>(fx.frame);
        // Returning to the first view at the end shows that the answer follows each activation and
        // is not simply the view opened last.
        for (TestView* view : {first, second, first}) {
            mdi->MDIActivate(view->GetParentFrame());
            KyInteractionTest::Pump(30);
            EXPECT_EQ(Ky::GetActiveKyChildFrame(), view->GetParentFrame());
            EXPECT_EQ(Ky::GetActiveKyView(), view);
        }
        // Closing one child leaves the other drawing.
        const QRgb before = fx.Grab(second).pixel(50, 50);
        CFrameWnd* firstChild = first->GetParentFrame();
        const HWND hFirst = firstChild->m_hWnd;
        // The first child is the active one after the loop above, so closing it must also hand
        // activation to the second.
        firstChild->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        KyInteractionTest::Pump(80);
        ASSERT_FALSE(IsWindow(hFirst));
        EXPECT_EQ(Ky::GetActiveKyView(), second);
        // All four colours are the same red, which leaves no gradient: the sampled pixel must be
        // pure red wherever it lies.
        second->SetBGColor(
            {Ky::vector4(1, 0, 0, 1), Ky::vector4(1, 0, 0, 1), Ky::vector4(1, 0, 0, 1), Ky::vector4(1, 0, 0, 1)});
        const QImage after = fx.Grab(second);
        EXPECT_NE(after.pixel(50, 50), before);
        // The mask removes the alpha byte of the QRgb value and leaves red, green and blue, so
        // full red reads 0xFF0000.
        EXPECT_EQ(after.pixel(50, 50) & 0xFFFFFF, 0xFF0000u) << "the other view draws its new background";
        EXPECT_TRUE(second->GetErrorText().empty());
    }
    {
        // A plain MDI child is not the framework's: no active child or view.
        ViewFixture fx(ViewFixture::PLAIN);
        ASSERT_NE(fx.view, nullptr);
        EXPECT_EQ(Ky::GetActiveKyChildFrame(), nullptr);
        EXPECT_EQ(Ky::GetActiveKyView(), nullptr);
    }
    // A main window that is no MDI frame.
    auto* plain = new CFrameWnd;
    ASSERT_TRUE(plain->Create(nullptr, L"plain"));
    TheApp().m_pMainWnd = plain;
    EXPECT_EQ(Ky::GetActiveKyChildFrame(), nullptr);
    EXPECT_EQ(Ky::GetActiveKyView(), nullptr);
    plain->DestroyWindow();
    // DestroyWindow has deleted the frame, so the application must not keep pointing at it. This
    // also sets up the last case, a lookup without a main window.
    TheApp().m_pMainWnd = nullptr;
    EXPECT_EQ(Ky::GetActiveKyView(), nullptr) << "no main window";
}

// The parameter is the name of a FrameChild test, which UnderX runs in a child process.
class FrameTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FrameTest, UnderX)
{
    // The child process skips this test, so that it never starts children of its own.
    if (KyRenderTest::IsChild()) GTEST_SKIP();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    KyTest::ProcessResult result;
    // Qt picks its platform when the application starts, so switching from offscreen to xcb takes
    // a new process with the variable set. The child's output is shown only on failure.
    EXPECT_TRUE(
        KyRenderTest::RunChildTest(std::string("FrameChild.") + GetParam(), {{"QT_QPA_PLATFORM", "xcb"}}, &result))
        << result.output << result.errors;
}

// The names are plain strings that must match the FrameChild tests exactly. A FrameChild test that
// is not listed here is merely skipped in a normal run.
INSTANTIATE_TEST_SUITE_P(Cases, FrameTest,
                         ::testing::Values("ChildCloseRefusedWhileACommandRunsAndNeverWhenNotEnabled",
                                           "ActiveChildAndViewFollowMDIActivate"));

}  // namespace
