#pragma once
// The program's start-up runs once per process: each case that starts it runs in a child process of this test
// binary, on the X server of the test run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kytest/Process.h"
#include "kytest/XServer.h"
#include "merovant/CTarvikApp.h"

namespace AppTest {

CTarvikApp& App();

// Runs the named test of this binary in a child with the variables set; true when it ran and passed.
bool RunChild(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env = {},
              KyTest::ProcessResult* result = nullptr);
bool IsChild();
// Whether an X server is there for the children.
bool HaveDisplay();

// Starts the program in this process with the arguments (program name left out); false when InitInstance failed.
bool StartApp(const std::vector<std::string>& args);
// Closes the main frame as its close box does and runs the shut-down; the frame's handle is gone afterwards.
void StopApp();
// Runs the event loop for a while.
void Pump(int milliseconds);
// Runs the event loop until done answers true, at most for the time given (generous: a busy machine is slow to
// deliver made-up input); done's last answer.
bool PumpUntil(const std::function<bool()>& done, int milliseconds);

// Message boxes of the child: recorded and answered.
struct MessageBoxLog {
    std::vector<std::wstring> texts;
    int answer = 1;
};
MessageBoxLog& MessageBoxes();

// Records the items of every popup menu that opens, and closes it.
class PopupWatcher {
public:
    PopupWatcher();
    ~PopupWatcher();
    std::vector<std::vector<std::wstring>> opened;

private:
    struct Timer;
    std::unique_ptr<Timer> m_timer;
};

}  // namespace AppTest

#define APP_CHILD_TEST(suite, name)                                         \
    static void suite##_##name##_Body();                                    \
    TEST(suite, name)                                                       \
    {                                                                       \
        if (!AppTest::IsChild()) GTEST_SKIP() << "runs in a child process"; \
        suite##_##name##_Body();                                            \
    }                                                                       \
    static void suite##_##name##_Body()

// A test of the program under the X server: the test suite.name runs the child test suite##Child.name,
// whose body follows, in a program of its own.
#define APP_X_TEST(suite, name)                                           \
    TEST(suite, name)                                                     \
    {                                                                     \
        if (!AppTest::HaveDisplay()) GTEST_SKIP() << "needs an X server"; \
        AppTest::RunChild(#suite "Child." #name);                         \
    }                                                                     \
    APP_CHILD_TEST(suite##Child, name)

// The same on an X server of the test's own, for cases that give real mouse and keyboard input: no other test's window
// can take their clicks.
#define APP_X_INPUT_TEST(suite, name)                                                  \
    TEST(suite, name)                                                                  \
    {                                                                                  \
        if (!AppTest::HaveDisplay()) GTEST_SKIP() << "needs an X server";              \
        KyTest::PrivateXServer server;                                                 \
        if (server.Display().empty()) GTEST_SKIP() << "no X server of its own (Xvfb)"; \
        AppTest::RunChild(#suite "Child." #name, {{"DISPLAY", server.Display()}});     \
    }                                                                                  \
    APP_CHILD_TEST(suite##Child, name)
