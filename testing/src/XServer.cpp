#include "kytest/XServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace KyTest {

namespace {

bool Taken(int n)
{
    const std::string id = std::to_string(n);
    return std::filesystem::exists("/tmp/.X" + id + "-lock") || std::filesystem::exists("/tmp/.X11-unix/X" + id);
}

}  // namespace

PrivateXServer::PrivateXServer()
{
    // Far above the displays of the test run and of the users' sessions; a display another test takes between the
    // look and the start makes Xvfb end at once, and the next number is tried.
    for (int n = 300 + int(getpid() % 500); n < 1300 && m_display.empty(); ++n) {
        if (Taken(n)) continue;
        const std::string display = ":" + std::to_string(n);
        std::vector<std::string> args = {"Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool up = false, ended = false;
        while (!up && !ended && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            up = std::filesystem::exists(socket);
            ended = waitpid(pid, nullptr, WNOHANG) == pid;
        }
        if (up) {
            m_pid = pid;
            m_display = display;
        } else if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
}

PrivateXServer::~PrivateXServer()
{
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}

}  // namespace KyTest
