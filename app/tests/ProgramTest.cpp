// The program as a script runs it: the screenshot switch, the batch switch, SIGTERM and the window class by which
// peers reach it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kytest/Process.h"
#include "kytest/TempDir.h"

extern char** environ;

namespace {

// Lets the started programs run on a machine without a display. It sets the variable in the test
// process, so it has to be called before the program is started.
void UseAnyPlatform()
{
    // The last argument overwrites a platform chosen earlier. With DISPLAY set, nothing is
    // changed.
    if (!std::getenv("DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// XDG_CONFIG_HOME must be set, as its value goes straight into the path.
std::filesystem::path SettingsFile()
{
    return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Orvane" / "Tarvik" / "AppSetting.xml";
}

// The program running in the background, its standard output read line by line.
class Running {
public:
    // If the pipe or the start fails, m_pid stays or becomes -1, which the tests detect through
    // Pid().
    explicit Running(std::vector<std::string> args)
    {
        int fds[2];
        // Close-on-exec keeps both pipe ends out of the started program. The duplicate made as
        // descriptor 1 does not carry the flag, so it alone survives there.
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        args.insert(args.begin(), KY_MEROVANT_PATH);
        // The pointers refer to the strings in args, so args must not change after this loop; the
        // program's path is inserted before it for that reason.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns its error number directly. After a failure the pid it left is not
        // usable, hence the reset.
        if (posix_spawn(&m_pid, KY_MEROVANT_PATH, &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The parent has just closed its own write end. While that stayed open, a read would never
        // report the end of output after the program exits.
        m_out = fds[0];
    }
    // Ends a program that a failed assertion left running, and reaps it so no zombie remains.
    ~Running()
    {
        // The check matters: kill with pid -1 would signal every process the user may signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
    }
    // Waits for a line of standard output; false at its end or after the time limit.
    bool WaitForLine(const std::string& line, int seconds)
    {
        // The steady clock keeps the limit correct when the system time is changed.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            // Searches the text gathered so far before reading more, so a line that came in with
            // an earlier one is found without waiting. The newline keeps a half-received line from
            // matching.
            if (m_text.find(line + "\n") != std::string::npos) return true;
            pollfd p{m_out, POLLIN, 0};
            // Waits 100 ms at most, so the time limit is looked at again even when the program
            // prints nothing.
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(m_out, buffer, sizeof(buffer));
            // Zero means the program closed its output, a negative value a read error; neither
            // will bring the line.
            if (n <= 0) return false;
            m_text.append(buffer, static_cast<std::size_t>(n));
        }
        return false;
    }
    // The exit code, or -1 when it did not end by itself in time.
    int Wait(int seconds)
    {
        // Ten polls a second: Wait(30) makes up to 300 of them, 100 ms apart.
        for (int i = 0; i < seconds * 10; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // Once reaped, the pid may be given to another process, so it is forgotten and the
                // destructor leaves it alone.
                m_pid = -1;
                // A program killed by a signal gives -1 too, the same as a timeout; Pid() tells
                // them apart, as it is -1 only after the end.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(100000);
        }
        // The pid is kept here, so the caller can still send a signal and wait again.
        return -1;
    }
    pid_t Pid() const { return m_pid; }
    const std::string& Output() const { return m_text; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_text;
};

}  // namespace

TEST(Program, ShowsItsMainWindowAndSavesAScreenshot)
{
    KyTest::TempDir tmp;
    const auto shot = tmp / "screenshot.png";
    UseAnyPlatform();
    const auto run = KyTest::RunProcess({KY_MEROVANT_PATH, "--screenshot", shot.string()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_TRUE(std::filesystem::exists(shot));
    // A file of a few bytes would exist as well; the size rules out an empty picture.
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    EXPECT_NE(run.output.find("ready\n"), std::string::npos);
    // Ended as its close box ends it: the settings are written.
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
}

TEST(Program, ScreenshotIntoAMissingFolderFails)
{
    KyTest::TempDir tmp;
    UseAnyPlatform();
    const auto run = KyTest::RunProcess({KY_MEROVANT_PATH, "--screenshot", (tmp / "missing" / "shot.png").string()});
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("cannot save"), std::string::npos) << run.errors;
    // The failed save must not create the folder on its way.
    EXPECT_FALSE(std::filesystem::exists(tmp / "missing"));
}

TEST(Program, BatchRunIsReadyAnswersPeersAndEndsOnSigterm)
{
    UseAnyPlatform();
    // Removes what an earlier run wrote, so that the file found at the end comes from this
    // program.
    std::filesystem::remove(SettingsFile());
    Running program({"--batch"});
    ASSERT_GT(program.Pid(), 0);
    // The frame has to exist before a peer looks for it, so the message is sent after this line
    // has appeared.
    ASSERT_TRUE(program.WaitForLine("ready", 60)) << program.Output();
    // Peers reach the frame by its class; its messages are not handled yet.
    const auto sent = KyTest::RunProcess({KY_MEROVANT_SEND_PATH, "--class", "Tarvik", "12345", "x"});
    EXPECT_EQ(sent.exitCode, 0) << sent.errors;
    EXPECT_EQ(sent.output, "0\n");
    ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
    // Zero shows that SIGTERM led to an orderly end; death by the signal itself would give -1.
    EXPECT_EQ(program.Wait(30), 0);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
    // The socket went with the frame: nobody answers now.
    const auto late =
        KyTest::RunProcess({KY_MEROVANT_SEND_PATH, "--class", "Tarvik", "--timeout", "500", "12345", "x"});
    EXPECT_NE(late.exitCode, 0);
}

TEST(Program, SigintEndsItLikeTheCloseBox)
{
    UseAnyPlatform();
    Running program({"--batch"});
    ASSERT_TRUE(program.WaitForLine("ready", 60)) << program.Output();
    ASSERT_EQ(::kill(program.Pid(), SIGINT), 0);
    // As with SIGTERM, an unhandled signal would show up as -1 here.
    EXPECT_EQ(program.Wait(30), 0);
}

TEST(Program, ALocaleThatIsNotInstalledFallsBackToTheClassicOne)
{
    KyTest::TempDir tmp;
    UseAnyPlatform();
    ::setenv("LC_ALL", "xx_XX.UTF-8", 1);
    const auto run = KyTest::RunProcess({KY_MEROVANT_PATH, "--screenshot", (tmp / "shot.png").string()});
    ::unsetenv("LC_ALL");
    // The missing locale costs a warning, not the run: the exit code is 0 and the picture is still
    // written.
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("warning: the user's locale is not available"), std::string::npos) << run.errors;
    EXPECT_TRUE(std::filesystem::exists(tmp / "shot.png"));
}

TEST(Program, BatchImportAndOpenEndWhenTheirCommandsAreDone)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server";
    ASSERT_TRUE(std::filesystem::exists(KY_SAMPLE_3DM));
    KyTest::TempDir tmp;
    // Shared by the blocks below: the import writes the two lists here and the later runs open
    // them, so the order of the blocks matters.
    const auto out = tmp / "gearbox";
    {
        Running program({"--batch", "--import", KY_SAMPLE_3DM, out.string()});
        ASSERT_GT(program.Pid(), 0);
        EXPECT_EQ(program.Wait(240), 0) << "a script's import ends by itself";
        EXPECT_TRUE(std::filesystem::exists(out / "PartsList.csv"));
        EXPECT_TRUE(std::filesystem::exists(out / "PlaceInfo.csv"));
    }
    {
        Running program({"--batch", "--open", (out / "PartsList.csv").string(), (out / "PlaceInfo.csv").string()});
        EXPECT_EQ(program.Wait(240), 0);
    }
    {
        // One missing file is enough: the second argument exists, yet the run has to fail.
        Running program({"--batch", "--open", (tmp / "missing.csv").string(), (out / "PlaceInfo.csv").string()});
        EXPECT_EQ(program.Wait(120), 1) << "a failed command ends it with 1";
    }
    {
        SCOPED_TRACE("a peer's viewer stays up once its commands are done");
        Running program(
            {"/V", "--batch", "--open", (out / "PartsList.csv").string(), (out / "PlaceInfo.csv").string()});
        ASSERT_TRUE(program.WaitForLine("ready", 240)) << program.Output();
        // Here -1 is the wanted result, still running after two seconds. The pid is kept, so the
        // SIGTERM below reaches the program.
        EXPECT_EQ(program.Wait(2), -1);
        ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
        EXPECT_EQ(program.Wait(30), 0);
    }
}

TEST(Program, ImportAloneIsTheUsersProgramWithItsMessages)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server";
    // Declared before the program, so it is destroyed after it: the process is killed first and
    // the folder removed next.
    KyTest::TempDir tmp;
    // The reader's message waits for the user in a box of its own: the program neither ends nor writes to the
    // script's standard error.
    Running program({"--import", (tmp / "missing.3dm").string(), (tmp / "OUT").string()});
    ASSERT_GT(program.Pid(), 0);
    EXPECT_EQ(program.Wait(8), -1) << "not ended: the message box waits";
    // "ready" may not appear while the box is open. The program is still running at the end of the
    // test, and the destructor kills it.
    EXPECT_FALSE(program.WaitForLine("ready", 1));
}
