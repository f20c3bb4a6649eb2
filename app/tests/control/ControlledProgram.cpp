/*
 * Runs the tested program as a child process and follows it from start to exit status. The
 * constructor spawns it with standard output on a pipe and standard error in a file of the
 * temporary folder. WaitForReady must come first where a test needs the program ready, as it alone
 * drains the pipe. Send and SharedMemoryText each run a separate helper process instead of using
 * the pipe. The process id is the shared state: it is positive until Wait has collected the child,
 * and the destructor kills and collects whatever is left.
 */
#include "ControlledProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "kytest/Process.h"

extern char** environ;

ControlledProgram::ControlledProgram(std::vector<std::string> args)
{
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the copy that adddup2 makes as descriptor 1
    // does not inherit the flag and stays open there.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    const std::string errors = (m_dir / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    args.insert(args.begin(), KY_MEROVANT_PATH);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here until the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, KY_MEROVANT_PATH, &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // With the parent's write end closed, read reports the end of the output once the child's side
    // is closed too.
    m_out = fds[0];
}

ControlledProgram::~ControlledProgram()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) ::close(m_out);
}

bool ControlledProgram::WaitForReady(int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
        if (m_output.find("ready\n") != std::string::npos) return true;
        pollfd p{m_out, POLLIN, 0};
        // A poll of at most 100 ms lets the loop look at the deadline again while the program
        // prints nothing.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(m_out, buffer, sizeof buffer);
        if (n <= 0) return false;
        m_output.append(buffer, static_cast<std::size_t>(n));
    }
    return false;
}

std::string ControlledProgram::Send(unsigned code, const std::string& text)
{
    const auto sent = KyTest::RunProcess({KY_MEROVANT_SEND_PATH, "--timeout", "30000", std::to_string(code), text});
    return sent.exitCode == 0 ? sent.output : "failed: " + sent.errors;
}

std::string ControlledProgram::SharedMemoryText()
{
    const auto read = KyTest::RunProcess({KY_MEROVANT_SEND_PATH, "--shared-memory", "SharedMemory"});
    return read.exitCode == 0 ? read.output : "failed: " + read.errors;
}

std::string ControlledProgram::Errors() const
{
    std::ifstream in(m_dir / "stderr.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ControlledProgram::Terminate(int seconds)
{
    // True needs a normal exit with code 0: a program that SIGTERM itself ends gives 128 + 15 =
    // 143, hence false.
    if (m_pid <= 0 || ::kill(m_pid, SIGTERM) != 0) return false;
    return Wait(seconds) == 0;
}

int ControlledProgram::Wait(int seconds)
{
    for (int i = 0; m_pid > 0 && i < seconds * 10; ++i) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // The id is given up once collected, so that the destructor cannot signal a process
            // that later gets the same number.
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
}
