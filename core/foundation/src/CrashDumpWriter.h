#pragma once
// The writer behind the crash file dumper. A process crashing on a corrupt heap cannot allocate, lock or
// name its frames: a helper forked while the program is sound does that. The crashing side only takes the
// frames' addresses and sends them, with calls that are safe in a signal handler.
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "windows.h"

namespace Ky::detail {

class CrashDumpWriter {
public:
    static constexpr std::size_t kMaxFrames = 128;

    // Starts the helper; without one (fork refused) Write returns false.
    explicit CrashDumpWriter(std::wstring path);
    // Ends the helper once it has written what it was sent.
    ~CrashDumpWriter();
    CrashDumpWriter(const CrashDumpWriter&) = delete;
    CrashDumpWriter& operator=(const CrashDumpWriter&) = delete;

    // Appends the time stamp and the stack from `context` (the caller's for null) to the file, creating its
    // missing folders. Safe in a signal handler. Waits for the helper at most `timeLimitMs` milliseconds;
    // false when there is no helper or it did not answer in time (it still writes the block).
    bool Write(const CONTEXT* context, int timeLimitMs);

    bool HasHelper() const { return m_helper > 0; }

private:
    struct Request {
        std::size_t count;
        void* frames[kMaxFrames];
    };

    [[noreturn]] static void RunHelper(const std::wstring& path, int socket);

    std::wstring m_path;
    pid_t m_helper = -1;
    int m_socket = -1;
    Request m_request{};  // ready before any crash: the handler fills it in place
};

}  // namespace Ky::detail
