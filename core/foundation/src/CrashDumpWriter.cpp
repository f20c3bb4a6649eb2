#include "CrashDumpWriter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "kyfoundation/DumpText.h"
#include "kyfoundation/Path.h"

namespace Ky::detail {

namespace {

long long MonotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Every descriptor but the standard ones (on /dev/null) and `keep`: the helper holds no file, socket or
// pipe end of the program's open.
void KeepOnly(int keep)
{
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (int fd = 0; fd < 3; ++fd)
            if (fd != null) dup2(null, fd);
    }
    if (keep > 3) close_range(3, static_cast<unsigned>(keep) - 1, 0);
    close_range(static_cast<unsigned>(keep) + 1, ~0u, 0);
}

}  // namespace

CrashDumpWriter::CrashDumpWriter(std::wstring path) : m_path(std::move(path))
{
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
        close(sockets[0]);
        // The helper's own faults end it the ordinary way.
        SetUnhandledExceptionFilter(nullptr);
        KeepOnly(sockets[1]);
        RunHelper(m_path, sockets[1]);
    }
    close(sockets[1]);
    if (pid < 0) {
        close(sockets[0]);
        return;
    }
    m_helper = pid;
    m_socket = sockets[0];
}

CrashDumpWriter::~CrashDumpWriter()
{
    if (m_helper <= 0) return;
    close(m_socket);
    int status = 0;
    while (waitpid(m_helper, &status, 0) < 0 && errno == EINTR) {
    }
}

bool CrashDumpWriter::Write(const CONTEXT* context, int timeLimitMs)
{
    if (m_helper <= 0) return false;
    m_request.count = kywin32::CaptureFrames(context, m_request.frames, kMaxFrames);
    if (send(m_socket, &m_request, sizeof m_request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof m_request))
        return false;
    const long long end = MonotonicMilliseconds() + timeLimitMs;
    for (;;) {
        const long long left = end - MonotonicMilliseconds();
        if (left <= 0) return false;
        pollfd answer{m_socket, POLLIN, 0};
        const int ready = poll(&answer, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char done = 0;
        return recv(m_socket, &done, 1, 0) == 1;
    }
}

void CrashDumpWriter::RunHelper(const std::wstring& path, int socket)
{
    for (;;) {
        Request request{};
        const ssize_t got = recv(socket, &request, sizeof request, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got != static_cast<ssize_t>(sizeof request)) _exit(0);  // the program has closed its end
        try {
            std::wstring folder, name;
            if (GetParentDir(path, folder, name) && !folder.empty()) CreateDirectories(folder);
            // Opened before the frames are named: a file that cannot be opened gets nothing.
            if (AppendTextModeFile(path, std::string())) {
                std::ostringstream text;
                WriteLocalTimeStamp(text);
                const std::size_t count = request.count < kMaxFrames ? request.count : kMaxFrames;
                WriteFrames(text, kywin32::DescribeFrames(request.frames, count));
                AppendTextModeFile(path, text.str());
            }
        } catch (...) {
        }
        const char done = 1;
        send(socket, &done, 1, MSG_NOSIGNAL);
    }
}

}  // namespace Ky::detail
