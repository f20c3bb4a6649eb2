#pragma once
// Starting programs: an argument vector searched on PATH (posix_spawnp), never through a shell.
#include <cstdint>
#include <string>
#include <vector>

#include "kywin32/WinTypes.h"

#define _P_WAIT 0
#define _P_NOWAIT 1
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// _P_WAIT: the exit code; _P_NOWAIT: the process id (wait with kywin32::WaitForProcess). -1 with errno on failure.
std::intptr_t _wspawnvp(int mode, const wchar_t* command, const wchar_t* const* argv);
// "open" (or no verb) opens a file or URL with its default program (xdg-open); > 32 when started, SE_ERR_FNF for a
// missing file, SE_ERR_NOASSOC for other verbs, for a file whose type has no default program (xdg-mime query
// default) or when no opener could be started.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT showCommand);

namespace kywin32 {

struct SpawnOptions {
    std::wstring errorFile;  // standard error goes to this file (truncated) when set
    bool wait = true;
};

struct SpawnResult {
    bool started = false;
    int error = 0;                         // errno of a failed start
    long long processId = 0;               // of a process not waited for
    DWORD exitCode = 0xFFFFFFFF;           // the exit status, or 128 + the signal that ended it
    unsigned long long peakMemoryKiB = 0;  // the child's peak resident size
};

// argv[0] is the program (looked up on PATH when it has no '/').
SpawnResult SpawnProcess(const std::vector<std::wstring>& argv, const SpawnOptions& options = {});
SpawnResult WaitForProcess(long long processId);
// Standard output of a program that exited with 0, without its trailing line end; empty otherwise.
std::string ProgramOutput(const std::vector<std::wstring>& argv);
// Whether a desktop entry is registered as the default program of the file's type (xdg-mime).
bool HasDefaultProgram(const std::wstring& path);
// xdg-open on the path, not waited for (reaped in the background).
SpawnResult OpenWithDefaultProgram(const std::wstring& path);

}  // namespace kywin32
