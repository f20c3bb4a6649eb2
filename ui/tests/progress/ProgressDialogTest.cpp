/*
 * Checks the progress dialog both from outside and directly. In the tests with ExecThreadAndWait,
 * the work writes to a shared ProgressStatusBase while a DialogWatcher callback looks at the
 * dialog on the UI side, and the two sides take turns through atomic variables. The other tests
 * call ShowProgressDialog, the listener, ModelessWaitDialog and PumpProgressDialog without such
 * work. The runs with work also check that no dialog or owner window is left behind.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "ProgressTestApp.h"
#include "kyui/ExecThreadAndWait.h"
#include "kyui/ModelessWaitDialog.h"
#include "kyui/ProgressCtrlX.h"
#include "kyui/ProgressStatus.h"
#include "kyui/ShowProgressDialog.h"

namespace {

using namespace std::chrono_literals;
using KyUI::ProgressStatusBase;
using KyUI::ShowProgressDialog;
namespace PX = KyUI::ProgressX;

constexpr UINT IDD_WAIT_TEST = 9201;

// A small dialog with an edit field and the two buttons that ModelessWaitEnds presses in turn.
KyDialogTemplate WaitTestTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(Text(L"Wait test"), WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                            Column({Edit(1001), Buttons({IDOK, IDCANCEL})}));
}
KY_REGISTER_DIALOG_TEMPLATE(IDD_WAIT_TEST, WaitTestTemplate);

// Waits on the worker for a condition that the UI thread makes true; false after ten seconds.
template <class F>
bool WaitFor(F condition)
{
    // The limit keeps a failed handover from hanging the test run. The steady clock is used so
    // that a change of the system time cannot shorten or stretch it.
    const auto end = std::chrono::steady_clock::now() + 10s;
    // The condition is tested before the time, so one that already holds returns true without
    // sleeping.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A missing control gives an empty text, so a comparison fails instead of crashing.
CString TextOf(CWnd* wnd)
{
    CString text;
    if (wnd) wnd->GetWindowText(text);
    return text;
}

class ProgressDialogTest : public KyUITest::ProgressTest {};

// The worker's texts and steps reach the dialog; a pushed stop disables the button, keeps the aborting text
// over later texts and reaches the worker as a stop request.
TEST_F(ProgressDialogTest, TextsStepsAndStop)
{
    CreateMainWindow();
    ProgressStatusBase status;
    status.SetDialogTitle(L"Working");
    // Counts the handover: 1 when the work has written its text and steps, 2 when the watcher has
    // seen them, 3 when the stop may be pressed. It is atomic because both sides write it; the
    // plain variables are read only after ExecThreadAndWait has returned.
    std::atomic<int> phase{0};
    CString lastText, title;
    bool stopDisabledAfterClick = false;
    KyUITest::DialogWatcher watcher([&](ShowProgressDialog* dialog) {
        if (!dialog) return;
        const CString text = TextOf(dialog->GetDlgItem(ShowProgressDialog::IDC_STATUS));
        // Step 30 of 60 must appear as position 50. Until text and position have both arrived, the
        // watcher simply tries again on its next call.
        if (phase == 1 && text == L"Reading" && dialog->GetProgressCtrl()->GetPos() == 50) {
            title = TextOf(dialog);
            phase = 2;
        } else if (phase == 3 && !dialog->IsStopButtonPushed()) {
            static_cast<CButton*>(dialog->GetDlgItem(ShowProgressDialog::IDC_STOP))->Click();
            stopDisabledAfterClick = !dialog->GetDlgItem(ShowProgressDialog::IDC_STOP)->IsWindowEnabled();
        }
        // This is the text read at the start of the call, so the aborting text is stored one call
        // after the click.
        lastText = text;
    });
    bool sawStop = false;
    KyUI::ExecThreadAndWait(
        [&](void* p) {
            auto* s = static_cast<ProgressStatusBase*>(p);
            s->SetStatusText(L"Reading");
            s->SetTotalSteps(60);
            s->SetCurStep(30);
            phase = 1;
            if (WaitFor([&] { return phase == 2; })) {
                phase = 3;
                sawStop = WaitFor([&] { return s->IsRequestStop(); });
                // Written after the stop and given 60 ms to reach the dialog, so that the final
                // check of lastText shows that the aborting text was not replaced.
                s->SetStatusText(L"Later");
                std::this_thread::sleep_for(60ms);
            }
            s->SetFinished();
            return 0u;
        },
        &status, 1, true, false);
    // Ending at 3 shows that neither side ran into the time limit before the stop was allowed.
    EXPECT_EQ(phase, 3);
    EXPECT_EQ(title, CString(L"Working"));
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(status.IsRequestStop());
    EXPECT_TRUE(stopDisabledAfterClick);
    EXPECT_EQ(lastText, CString(L"Now, aborting..."));
    EXPECT_EQ(KyUITest::FindProgressDialog(), nullptr);
}

// The dialog itself: percent text and colours, a total of 0, disabled stop, ignored texts after a stop, snake.
TEST_F(ProgressDialogTest, DialogSteps)
{
    CreateMainWindow();
    {
        ShowProgressDialog dialog(m_pMain, true, false, false);
        ASSERT_TRUE(dialog.Create());
        PX::CProgressCtrlX* bar = dialog.GetProgressCtrl();
        EXPECT_NE(bar->GetStyle() & PX::PBS_SHOW_PERCENT, 0u);
        EXPECT_EQ(bar->GetStyle() & (PX::PBS_SNAKE | PX::PBS_RUBBER_BAR), 0u);
        ASSERT_EQ(bar->GetGradientColors().GetSize(), 2);
        EXPECT_EQ(bar->GetGradientColors()[0], RGB(166, 210, 255));
        EXPECT_EQ(bar->GetGradientColors()[1], RGB(0, 128, 255));
        // The position is the percentage rounded down, so 2 of 3 gives 66. A total of 0 leaves the
        // bar as it was: 3 of 0 keeps the 25 from the step before and 0 of 0 keeps 66, so the
        // order of the entries matters. The last entry shows that the bar can also go back.
        const struct {
            std::uint64_t current, total;
            int pos;
        } steps[] = {{1, 4, 25}, {3, 0, 25}, {2, 3, 66}, {0, 0, 66}, {7, 7, 100}, {0, 9, 0}};
        for (const auto& step : steps) {
            dialog.SetProgressParam(step.current, step.total);
            EXPECT_EQ(bar->GetPos(), step.pos) << step.current << "/" << step.total;
        }
        dialog.SetStatusText(L"Step one");
        EXPECT_EQ(TextOf(dialog.GetDlgItem(ShowProgressDialog::IDC_STATUS)), CString(L"Step one"));
        static_cast<CButton*>(dialog.GetDlgItem(ShowProgressDialog::IDC_STOP))->Click();
        EXPECT_TRUE(dialog.IsStopButtonPushed());
        EXPECT_FALSE(dialog.GetDlgItem(ShowProgressDialog::IDC_STOP)->IsWindowEnabled());
        dialog.SetStatusText(L"Step two");
        EXPECT_EQ(TextOf(dialog.GetDlgItem(ShowProgressDialog::IDC_STATUS)), CString(L"Now, aborting..."));
    }
    {
        // Only the third argument differs from the dialog above; it replaces the percent bar by
        // the snake.
        ShowProgressDialog dialog(m_pMain, true, true, false);
        ASSERT_TRUE(dialog.Create());
        PX::CProgressCtrlX* bar = dialog.GetProgressCtrl();
        // Both bits are compared with the whole mask, because a test for nonzero would pass with
        // just one of them set.
        EXPECT_EQ(bar->GetStyle() & (PX::PBS_SNAKE | PX::PBS_RUBBER_BAR), PX::PBS_SNAKE | PX::PBS_RUBBER_BAR);
        EXPECT_EQ(bar->GetSnakeLength(), 50);
        for (int i = 0; i < 3; ++i) dialog.StepIt();
        EXPECT_EQ(bar->GetPos(), 3);
        dialog.DisableStop();
        EXPECT_FALSE(dialog.GetDlgItem(ShowProgressDialog::IDC_STOP)->IsWindowEnabled());
    }
}

// A status with stop disabled shows a disabled button; an exception of the work reaches the caller after the
// dialog is gone.
TEST_F(ProgressDialogTest, DisabledStopAndWorkException)
{
    CreateMainWindow();
    ProgressStatusBase status;
    // Set before the run starts, so that the button is already disabled when the watcher first
    // sees the dialog.
    status.EnableStop(false);
    std::atomic<bool> seen{false};
    bool disabled = false;
    KyUITest::DialogWatcher watcher([&](ShowProgressDialog* dialog) {
        if (!dialog || seen) return;
        disabled = !dialog->GetDlgItem(ShowProgressDialog::IDC_STOP)->IsWindowEnabled();
        seen = true;
    });
    // The lambda only throws, so its return type is written out; it would otherwise be deduced as
    // void.
    EXPECT_THROW(KyUI::ExecThreadAndWait(
                     [&](void*) -> unsigned {
                         // Holds the exception back until the dialog has been seen; thrown at
                         // once, it could end the run before the watcher had looked.
                         WaitFor([&] { return seen.load(); });
                         throw std::runtime_error("work failed");
                     },
                     &status, 1, true, false),
                 std::runtime_error);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(disabled);
    EXPECT_EQ(KyUITest::FindProgressDialog(), nullptr);
}

// The other arrangement: its own owner window, the log template shows the text in a multi-line edit control, the
// end of the work ends the dialog.
TEST_F(ProgressDialogTest, LogModeArrangement)
{
    CreateMainWindow();
    ProgressStatusBase status;
    status.SetLogMode(true);
    std::atomic<bool> seen{false};
    DWORD editStyle = 0;
    bool ownerFound = false;
    KyUITest::DialogWatcher watcher([&](ShowProgressDialog* dialog) {
        if (!dialog || seen) return;
        CWnd* log = dialog->GetDlgItem(ShowProgressDialog::IDC_STATUS);
        if (TextOf(log) != L"Line one") return;
        // The cast gives null for anything but an edit control; the style then stays 0 and both
        // style checks below fail.
        editStyle = dynamic_cast<CEdit*>(log) ? log->GetStyle() : 0;
        ownerFound = ::FindWindowW(nullptr, L"Dummy window") != nullptr;
        // Set last, because the work returns as soon as it is true and the dialog and its owner
        // window go away with it.
        seen = true;
    });
    unsigned calls = 0;
    KyUI::ExecThreadAndWait(
        [&](void* p) {
            ++calls;
            static_cast<ProgressStatusBase*>(p)->SetStatusText(L"Line one");
            WaitFor([&] { return seen.load(); });
            return 0u;
        },
        &status, 1, false, true);
    EXPECT_EQ(calls, 1u);
    // The work here does not call SetFinished, so the finished state has to come from the run
    // itself.
    EXPECT_TRUE(status.IsFinished());
    EXPECT_TRUE(seen);
    EXPECT_NE(editStyle & ES_MULTILINE, 0u);
    EXPECT_NE(editStyle & ES_READONLY, 0u);
    EXPECT_TRUE(ownerFound);
    EXPECT_EQ(::FindWindowW(nullptr, L"Dummy window"), nullptr);
}

// The text id starts at 1 and goes up with SetStatusText, which lets a reader notice a new text
// without comparing strings. A copied listener writes to the same status as the original.
TEST_F(ProgressDialogTest, ListenerWritesSteps)
{
    ProgressStatusBase status;
    EXPECT_EQ(status.GetTotalSteps(), 100u);
    EXPECT_EQ(status.GetStatusTextID(), 1u);
    KyUI::ProgressListenerBase listener(status);
    KyUI::ProgressListenerBase copy = listener;
    EXPECT_TRUE(copy.OnProgress(3, 9));
    EXPECT_EQ(status.GetCurStep(), 3u);
    EXPECT_EQ(status.GetTotalSteps(), 9u);
    // The step is stored without being limited to the total: -1 becomes the largest unsigned
    // 64-bit value, and the call still returns true.
    EXPECT_TRUE(listener.OnProgress(-1, 9));
    EXPECT_EQ(status.GetCurStep(), static_cast<std::uint64_t>(-1));
    status.SetStatusText(L"a");
    EXPECT_EQ(status.GetStatusTextID(), 2u);
    status.RequestStop();
    // After a stop request the listener returns false, which is how code that reports progress
    // learns that it should end.
    EXPECT_FALSE(listener.OnProgress(4, 9));
}

TEST_F(ProgressDialogTest, ModelessWaitEnds)
{
    CreateMainWindow();
    for (const UINT button : {IDOK, IDCANCEL}) {
        KyUI::ModelessWaitDialog dialog(IDD_WAIT_TEST, m_pMain);
        // DoModelessWait does not return until a button ends it, so the click is scheduled
        // beforehand. The references stay valid because the dialog and the button id outlive the
        // wait.
        QTimer::singleShot(10, [&] { static_cast<CButton*>(dialog.GetDlgItem(static_cast<int>(button)))->Click(); });
        EXPECT_EQ(dialog.DoModelessWait(), static_cast<INT_PTR>(button));
        dialog.DestroyWindow();
    }
    KyUI::ModelessWaitDialog missing(9299, m_pMain);
    // The constructor accepts the unregistered id; only the wait fails. The exception is caught by
    // hand so that its message can be compared too.
    try {
        missing.DoModelessWait();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot create dialog!");
    }
}

// Counts the events of one type that reach an object.
class EventCount : public QObject {
public:
    // Counts in two ways: as a filter it sees events meant for another object, and as a receiver
    // it sees those posted to itself.
    explicit EventCount(QEvent::Type type) : m_type(type) {}
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 0 or 1. Returning false lets the event go on to the object, so that
        // watching paints does not stop them.
        count += event->type() == m_type;
        return false;
    }
    bool event(QEvent* event) override
    {
        count += event->type() == m_type;
        // The counted type is reported as handled; other events take the normal way through
        // QObject.
        return event->type() == m_type || QObject::event(event);
    }

private:
    QEvent::Type m_type;
};

// A pass of the polling loop runs the toolkit's events on the dialog's first pass (so it paints at once), then
// once in 10 ms; a pass in between leaves them for later but still takes the dialog's own messages.
TEST_F(ProgressDialogTest, PollingRunsTheToolkitOnceInTenMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    CreateMainWindow();
    ShowProgressDialog dialog(m_pMain, true, false, false);
    ASSERT_TRUE(dialog.Create());
    EventCount paints(QEvent::Paint);
    // Installed after Create and before the first pass, so that the paint caused by that pass is
    // counted.
    dialog.GetProgressCtrl()->KyWidget()->installEventFilter(&paints);
    KyUI::PumpProgressDialog(dialog);
    EXPECT_GE(paints.count, 1);

    EventCount posted(QEvent::User);
    bool told = false;
    // Two passes close together tell it; on a busy machine a pair may come too far apart, so a few are tried.
    for (int attempt = 0; attempt < 20 && !told; ++attempt) {
        // 11 ms is longer than the 10 ms interval, so the next pass runs the toolkit's events and
        // the interval starts again right before the pair is measured.
        std::this_thread::sleep_for(11ms);
        KyUI::PumpProgressDialog(dialog);
        const auto start = Clock::now();
        // An event left over from an earlier attempt may have arrived in the pass just made, so
        // the count starts again from 0.
        posted.count = 0;
        // One event goes to each queue: the second pass has to leave this one waiting and take the
        // window message posted next. Qt deletes the event after delivery.
        QCoreApplication::postEvent(&posted, new QEvent(QEvent::User));
        ::PostMessage(dialog.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(ShowProgressDialog::IDC_STOP, BN_CLICKED), 0);
        KyUI::PumpProgressDialog(dialog);
        // If more than 5 ms have gone by, the second pass may have been due to run the toolkit, so
        // the attempt proves nothing and is repeated.
        if (Clock::now() - start > 5ms) continue;
        EXPECT_EQ(posted.count, 0);
        EXPECT_TRUE(dialog.IsStopButtonPushed());
        told = true;
    }
    ASSERT_TRUE(told) << "no two passes within 5 ms";
    std::this_thread::sleep_for(11ms);
    KyUI::PumpProgressDialog(dialog);
    // The event held back in the successful attempt arrives now, exactly once: it was delayed and
    // not lost.
    EXPECT_EQ(posted.count, 1);
    dialog.DestroyWindow();
}

}  // namespace
