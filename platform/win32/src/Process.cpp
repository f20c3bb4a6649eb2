#include "kywin32/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "kywin32/Utf16.h"

extern char** environ;

namespace kywin32 {

SpawnResult WaitForProcess(long long processId)
{
    SpawnResult result;
    result.started = true;
    int status = 0;
    rusage usage{};
    pid_t rc;
    while ((rc = wait4(static_cast<pid_t>(processId), &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    if (rc < 0) {
        result.error = errno;
        return result;
    }
    result.exitCode = WIFEXITED(status)     ? static_cast<DWORD>(WEXITSTATUS(status))
                      : WIFSIGNALED(status) ? static_cast<DWORD>(128 + WTERMSIG(status))
                                            : 0xFFFFFFFF;
    result.peakMemoryKiB = static_cast<unsigned long long>(usage.ru_maxrss);
    return result;
}

SpawnResult SpawnProcess(const std::vector<std::wstring>& argv, const SpawnOptions& options)
{
    SpawnResult result;
    if (argv.empty() || argv[0].empty()) {
        result.error = EINVAL;
        return result;
    }
    std::vector<std::string> args;
    for (const auto& a : argv) args.push_back(ToUtf8(a));
    std::vector<char*> pointers;
    for (auto& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string errorFile = ToUtf8(options.errorFile);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.error = rc;
        return result;
    }
    if (!options.wait) {
        result.started = true;
        result.processId = pid;
        return result;
    }
    return WaitForProcess(pid);
}

std::string ProgramOutput(const std::vector<std::wstring>& argv)
{
    int fds[2];
    if (argv.empty() || ::pipe2(fds, O_CLOEXEC) != 0) return {};
    std::vector<std::string> args;
    for (const auto& a : argv) args.push_back(ToUtf8(a));
    std::vector<char*> pointers;
    for (auto& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buffer[512];
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (rc != 0) return {};
    const SpawnResult done = WaitForProcess(pid);
    if (done.exitCode != 0) return {};
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return out;
}

bool HasDefaultProgram(const std::wstring& path)
{
    // What xdg-open would use: the desktop entry registered for the file's type.
    const std::string type = ProgramOutput({L"xdg-mime", L"query", L"filetype", path});
    if (type.empty()) return false;
    return !ProgramOutput({L"xdg-mime", L"query", L"default", FromUtf8(type.substr(0, type.find(';')))}).empty();
}

SpawnResult OpenWithDefaultProgram(const std::wstring& path)
{
    SpawnResult result = SpawnProcess({L"xdg-open", path}, {{}, false});
    if (result.started) std::thread([pid = result.processId] { WaitForProcess(pid); }).detach();
    return result;
}

}  // namespace kywin32

std::intptr_t _wspawnvp(int mode, const wchar_t* command, const wchar_t* const* argv)
{
    if (!command || !argv || !argv[0] || (mode != _P_WAIT && mode != _P_NOWAIT)) {
        errno = EINVAL;
        return -1;
    }
    std::vector<std::wstring> args;
    for (const wchar_t* const* p = argv; *p; ++p) args.emplace_back(*p);
    // The program is `command`; argv[0] is only what it sees as its name, which posix_spawnp takes from the path.
    args[0] = command;
    const kywin32::SpawnResult result = kywin32::SpawnProcess(args, {{}, mode == _P_WAIT});
    if (!result.started) {
        errno = result.error;
        return -1;
    }
    return mode == _P_WAIT ? static_cast<std::intptr_t>(result.exitCode) : static_cast<std::intptr_t>(result.processId);
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, INT)
{
    auto code = [](std::intptr_t value) { return reinterpret_cast<HINSTANCE>(value); };
    if (verb && *verb && std::wstring(verb) != L"open") return code(SE_ERR_NOASSOC);
    if (!file || !*file) return code(SE_ERR_FNF);
    const std::wstring target = file;
    if (target.find(L"://") == std::wstring::npos) {
        struct stat st {};
        if (::stat(kywin32::ToUtf8(target).c_str(), &st) != 0) return code(SE_ERR_FNF);
        // xdg-open starts even when nothing is registered for the type, then fails on its own.
        if (!kywin32::HasDefaultProgram(target)) return code(SE_ERR_NOASSOC);
    }
    return kywin32::OpenWithDefaultProgram(target).started ? code(42) : code(SE_ERR_NOASSOC);
}
