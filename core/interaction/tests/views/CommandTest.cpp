// Commands under the framework's main frame (offscreen platform): one message box per failure, answered through
// the MessageBox hook, the frame's counters back on every way out, and greyed updates while a command runs.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "ViewFixture.h"
#include "kygl/Wgl.h"
#include "kyinteraction/KycCommand.h"
#include "kyinteraction/KywMDIFrameWnd.h"
#include "kyrender/KyvGLException.h"
#include "kytest/MessageBoxes.h"
#include "kywin32/MessageBox.h"

namespace {

using namespace KyInteractionTest;

using KyTest::Boxes;
using KyTest::RecordBox;

// Counts the calls of its two handlers and hands each on to an optional callable, so a test
// supplies the behaviour as a lambda. An empty callable is skipped: a default TestCommand only
// counts.
class TestCommand : public Ky::KycUninterruptCommand {
public:
    explicit TestCommand(std::function<void()> action = {}, std::function<void(CCmdUI*)> update = {},
                         bool checkStatus = true)
        : action(std::move(action)), update(std::move(update)), checkStatus(checkStatus)
    {
    }
    std::function<void()> action;
    std::function<void(CCmdUI*)> update;
    bool checkStatus;
    int runs = 0, updates = 0;

protected:
    void OnCommand() override
    {
        // Counted before the action, so runs is 1 even when the action throws.
        ++runs;
        if (action) action();
    }
    void OnUpdateCommand(CCmdUI* ui) override
    {
        ++updates;
        if (update) update(ui);
    }
    // Decides what an update does while another command runs: with true the handler still runs and
    // the item is disabled afterwards, with false the handler is skipped and the item is only
    // disabled.
    bool HasCheckStatus() const override { return checkStatus; }
};

// The calls an update makes on its item, in order.
class RecordingCmdUI : public CCmdUI {
public:
    std::vector<std::string> calls;
    void Enable(BOOL on) override { calls.push_back(on ? "enable" : "disable"); }
    void SetCheck(int check) override { calls.push_back("check " + std::to_string(check)); }
};

class CommandTest : public ::testing::Test {
protected:
    // The box list is shared by all tests, so it is emptied here; the earlier hook is kept for
    // TearDown to put back.
    void SetUp() override
    {
        previous = kywin32::SetMessageBoxHook(&RecordBox);
        Boxes().clear();
    }
    void TearDown() override { kywin32::SetMessageBoxHook(previous); }
    kywin32::MessageBoxHook previous = nullptr;
};

// Reads the style from the frame anew on each call, so it can be sampled before, inside and after
// a command.
bool AcceptsFiles()
{
    return (Frame()->GetExStyle() & WS_EX_ACCEPTFILES) != 0;
}

// One way to fail and the text expected in the box. An empty box means the exact wording is left
// open and only has to be non-empty.
struct FailureRow {
    const char* what;
    std::function<void()> thrower;
    std::wstring box;
};

TEST_F(CommandTest, EveryFailureEndsInOneBoxAndTheCountersComeBack)
{
    ViewFixture fx(ViewFixture::KY_FRAMES, false);
    ASSERT_NE(Frame(), nullptr);
    // The rows cover standard, foreign and MFC exceptions. An exception without text falls back to
    // the unknown-error message, and a GL code is written as four hex digits, so 0x502 becomes
    // 0x0502.
    const FailureRow rows[] = {
        {"runtime_error", [] { throw std::runtime_error("x"); }, L"x"},
        {"int", [] { throw 7; }, L"Unknown error occurred."},
        {"empty what()", [] { throw std::runtime_error(""); }, L"Unknown error occurred."},
        {"GLSL", [] { throw Ky::KyvGLSLException("link failed"); }, L"link failed"},
        {"GL", [] { throw Ky::KyvGLException(0x502, "here"); }, L"GLError here 0x0502"},
        {"CException by pointer", [] { throw new CNotSupportedException; }, L""},
        {"CException by value, no text", [] { throw CUserException(); }, L"Unknown error occurred."},
    };
    for (const FailureRow& row : rows) {
        Boxes().clear();
        // Both flags start at the opposite of what is expected, so an action that never ran fails
        // the checks below.
        bool runningInside = false, filesInside = true;
        TestCommand command([&] {
            runningInside = Frame()->IsCommandRunning();
            filesInside = AcceptsFiles();
            // Thrown last, after both samples are taken. DoCommand has to catch it, since an
            // exception that got out would end the test before its checks.
            row.thrower();
        });
        command.DoCommand();
        EXPECT_TRUE(runningInside) << row.what;
        EXPECT_FALSE(filesInside) << row.what << ": no dropped files while it runs";
        // An assertion rather than an expectation, because the lines below index the first box.
        ASSERT_EQ(Boxes().size(), 1u) << row.what;
        if (!row.box.empty()) {
            EXPECT_EQ(Boxes()[0], row.box) << row.what;
        }
        EXPECT_FALSE(Boxes()[0].empty()) << row.what;
        // The command keeps the same text that the box showed, so a caller can read it after
        // DoCommand has returned.
        EXPECT_EQ(command.GetError(), Boxes()[0]) << row.what;
        EXPECT_FALSE(Frame()->IsCommandRunning()) << row.what;
        EXPECT_TRUE(AcceptsFiles()) << row.what;
    }

    // A normal return shows nothing; nested commands count up, and files come back after both.
    Boxes().clear();
    std::vector<bool> files;
    TestCommand outer([&] {
        TestCommand inner([&] { files.push_back(AcceptsFiles()); });
        inner.DoCommand();
        // The inner command has ended here but the outer one still counts, so files stay refused:
        // the count goes 1, 2, 1, and only 0 brings them back.
        files.push_back(AcceptsFiles());
    });
    outer.DoCommand();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(outer.GetError().empty());
    EXPECT_EQ(files, (std::vector<bool>{false, false}));
    EXPECT_TRUE(AcceptsFiles());
}

// The state an update meets and the exact sequence of calls it must make on the item.
struct UpdateRow {
    const char* what;
    bool running, checkStatus;
    std::vector<std::string> calls;
};

TEST_F(CommandTest, UpdatesAreGreyedWhileACommandRuns)
{
    ViewFixture fx(ViewFixture::KY_FRAMES, false);
    const auto update = [](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(1);
    };
    // With a command running and checkStatus true, the handler enables and checks the item and the
    // frame's disable comes last and wins: enable, check 1, disable. The check mark stays current
    // although the item is grey.
    const UpdateRow rows[] = {
        {"idle", false, true, {"enable", "check 1"}},
        {"idle without check status", false, false, {"enable", "check 1"}},
        {"running", true, true, {"enable", "check 1", "disable"}},
        {"running without check status", true, false, {"disable"}},
    };
    for (const UpdateRow& row : rows) {
        RecordingCmdUI ui;
        bool updatingInside = false;
        // Kept as a lambda so the same update can run on its own or as the action of an outer
        // command, which is what makes a command run during it.
        auto run = [&] {
            TestCommand command(
                {},
                [&](CCmdUI* item) {
                    updatingInside = Frame()->IsCommandUpdating();
                    update(item);
                },
                row.checkStatus);
            command.DoUpdateCommand(&ui);
            // An update must not execute the command itself.
            EXPECT_EQ(command.runs, 0);
        };
        if (row.running) {
            TestCommand outer(run);
            outer.DoCommand();
        } else {
            run();
        }
        EXPECT_EQ(ui.calls, row.calls) << row.what;
        // More than one call means the handler ran and could sample the flag. In the row with a
        // lone disable it never ran, so there is nothing to check.
        if (ui.calls.size() > 1) {
            EXPECT_TRUE(updatingInside) << row.what;
        }
        EXPECT_FALSE(Frame()->IsCommandUpdating()) << row.what;
    }
    // A plain command forwards the update only.
    RecordingCmdUI ui;
    struct Plain : Ky::KycCommand {
        void OnUpdateCommand(CCmdUI* item) override { item->SetCheck(0); }
    } plain;
    plain.DoUpdateCommand(&ui);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"check 0"}));
}

TEST_F(CommandTest, NothingRunsUnderAForeignMainFrame)
{
    {
        ViewFixture fx(ViewFixture::PLAIN, false);
        // The action would throw, so running it by mistake would show up as a box as well as in
        // the count.
        TestCommand command([] { throw 1; });
        command.DoCommand();
        EXPECT_EQ(command.runs, 0);
        RecordingCmdUI ui;
        command.DoUpdateCommand(&ui);
        EXPECT_EQ(command.updates, 0);
        EXPECT_TRUE(ui.calls.empty());
    }
    // The fixture went out of scope above, so this command meets no main window.
    TestCommand command;
    command.DoCommand();
    EXPECT_EQ(command.runs, 0) << "no main window at all";
    // Nothing clears the list between the two halves, so this covers both.
    EXPECT_TRUE(Boxes().empty());
}

// Derives from the render fixture and not from CommandTest, so the test sets and restores the
// message box hook itself.
class CommandGLTest : public KyRenderTest::RenderTest {};

TEST_F(CommandGLTest, AGLFailureLeavesNoContextCurrent)
{
    const kywin32::MessageBoxHook previous = kywin32::SetMessageBoxHook(&RecordBox);
    Boxes().clear();
    ASSERT_TRUE(BeginFrame());
    // Makes sure a context is current beforehand; otherwise the null check after the failure would
    // prove nothing.
    ASSERT_NE(wglGetCurrentContext(), nullptr);
    struct Failing : Ky::KycCommand {
        void OnCommand() override { throw Ky::KyvGLException(0x500, "draw"); }
    } failing;
    failing.DoCommand();
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], L"GLError draw 0x0500");
    // The frame that the failure left open ends with its context current again.
    wglMakeCurrent(m_target->Handle(), m_context->GetGLRC());
    EndFrame();
    kywin32::SetMessageBoxHook(previous);
}

}  // namespace
