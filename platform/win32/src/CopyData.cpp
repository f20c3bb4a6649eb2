/*
 * Carries small binary messages between processes of one user over a Unix stream socket named
 * after a window class, in the manner of WM_COPYDATA. A request is an 8-byte header (code, then
 * payload length, both little-endian) followed by the payload; the reply is a 4-byte BOOL. Start
 * claims the socket under a file lock and hands it to Impl, whose single worker thread accepts
 * peers, gathers frames, runs the handler one message at a time and then closes that connection.
 * The worker alone touches the connection list and the byte budget, while the handler and the stop
 * flag sit in a shared block that posted tasks can outlive the server with. SendCopyData is the
 * blocking client side of the same format.
 */
#include "kywin32/CopyData.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "kywin32/SpecialFolder.h"
#include "kywin32/Utf16.h"
#include "kywin32/WinError.h"

namespace kywin32 {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kHeaderBytes = 8;

std::uint32_t ReadU32(const unsigned char* p)
{
    // The top byte is widened first, because shifting a value of 128 or more by 24 would overflow
    // a signed int. The bytes 2C 01 00 00 give 44 + 256 = 300.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

void WriteU32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // The length must stay below the array size so that the terminating null copied below still
    // fits. An empty path is how CopyDataSocketPath reports a refusal, so it ends here too.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The kernel supplies the uid, so the peer cannot choose it. The wider signed type leaves -1 free
// to mean "unknown" beside every possible uid.
long long PeerUid(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return -1;
    return credentials.uid;
}

// Holds the lock that serialises taking over a class's socket.
class SocketLock {
public:
    // The lock sits on a file of its own that is left in place, so it stays the same file while
    // the socket beside it is unlinked and bound anew.
    explicit SocketLock(const std::string& socketPath)
        : fd_(::open((socketPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~SocketLock()
    {
        // Closing the descriptor also releases the lock.
        if (fd_ >= 0) ::close(fd_);
    }
    SocketLock(const SocketLock&) = delete;
    SocketLock& operator=(const SocketLock&) = delete;

private:
    int fd_;
};

// Whether a server answers on the socket (a stale file from a dead one refuses).
bool SomeoneListens(const sockaddr_un& address)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const int rc = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    // EAGAIN means a listener exists but its queue is full, so a busy server still counts as live.
    const bool live = rc == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return live;
}

}  // namespace

class CopyDataServer::Impl {
public:
    Impl(std::string path, int listenFd, ino_t inode, CopyDataHandler handler, UiDispatcher dispatcher,
         CopyDataServerOptions options)
        : path_(std::move(path)),
          listenFd_(listenFd),
          inode_(inode),
          dispatcher_(std::move(dispatcher)),
          options_(options),
          shared_(std::make_shared<Shared>())
    {
        shared_->handler = std::move(handler);
        // A negative uid in the options stands for the process's own effective user. It is settled
        // before the thread starts, since Accept reads it there.
        if (options_.allowedUid < 0) options_.allowedUid = geteuid();
        if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
        // Started last, when the handler, options and wake pipe are in place for Run to use.
        thread_ = std::thread([this] { Run(); });
    }

    ~Impl()
    {
        // The flag is set before the pipe is written, so that the loop finds it set when poll
        // wakes. Handle looks at the same flag while it waits for an answer.
        shared_->stopping = true;
        if (wake_[1] >= 0) {
            const char c = 0;
            [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
        }
        // The descriptors are closed only after the join, since the worker polls them until it
        // ends. Without a dispatcher, a handler that is still running delays this until it
        // returns.
        thread_.join();
        {
            // The same lock as in Start, so no other instance can replace the socket between the
            // inode check and the unlink.
            SocketLock lock(path_);
            struct stat st {};
            // Remove the socket only while it is still ours (not a later owner's).
            if (::lstat(path_.c_str(), &st) == 0 && st.st_ino == inode_) ::unlink(path_.c_str());
        }
        ::close(listenFd_);
        for (int fd : wake_)
            if (fd >= 0) ::close(fd);
    }

    const std::string& Path() const { return path_; }

private:
    // What a posted task may still touch after the server is gone.
    struct Shared {
        std::atomic<bool> stopping{false};
        CopyDataHandler handler;
    };

    struct Connection {
        int fd;
        std::vector<unsigned char> bytes;
        // Set once at accept; arriving bytes move lastHeard but not this.
        Clock::time_point deadline;
        Clock::time_point lastHeard;  // its connection or its latest bytes
        bool dropped = false;         // closed already, to make room for a newcomer
    };

    void Run()
    {
        std::vector<Connection> connections;
        // Set when the descriptor table is full: the listening socket stays readable, so it is left out of
        // the poll until then (or until a connection of ours closes) instead of being polled in a spin.
        Clock::time_point acceptPausedUntil{};
        while (!shared_->stopping) {
            const auto now = Clock::now();
            const bool acceptPaused = now < acceptPausedUntil;
            // poll ignores a negative descriptor, so a paused listener keeps its slot. Slots 0 and
            // 1 are fixed and connection i is always at i + 2.
            std::vector<pollfd> fds{{acceptPaused ? -1 : listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            for (const auto& c : connections) fds.push_back({c.fd, POLLIN, 0});
            int timeout = -1;
            auto waitUntil = [&](Clock::time_point t) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - now).count();
                // The cast cuts off fractions, so one is added to avoid waking just before the
                // deadline: 2.7 ms left becomes 2, then 3.
                const int ms = static_cast<int>(std::max<long long>(0, left) + 1);
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            };
            for (const auto& c : connections) waitUntil(c.deadline);
            if (acceptPaused) waitUntil(acceptPausedUntil);
            if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
            if (shared_->stopping) break;
            // Accept appends connections that have no poll slot. With 3 polled and 2 accepted,
            // entries 3 and 4 get no events in this round and are polled in the next.
            const std::size_t polled = connections.size();
            if ((fds[0].revents & POLLIN) && !Accept(connections))
                acceptPausedUntil = Clock::now() + options_.acceptPause;
            // Read what arrived; a complete frame is handled, a bad or late one dropped. Each connection keeps
            // its own deadline: others' messages neither renew nor shorten it.
            std::vector<Connection> kept;
            for (std::size_t i = 0; i < connections.size(); ++i) {
                Connection& c = connections[i];
                if (c.dropped) continue;
                const short events = i < polled ? fds[i + 2].revents : 0;
                bool keep = true;
                if (events & (POLLIN | POLLHUP | POLLERR)) keep = Receive(c);
                // Late: only what already arrived (perhaps while another message was handled) counts.
                if (keep && !Complete(c) && Clock::now() >= c.deadline) keep = Receive(c) && Complete(c);
                if (keep && Complete(c)) {
                    // This blocks the loop until the handler has answered or the server stops;
                    // other peers' bytes wait in their sockets meanwhile. One connection carries
                    // one message.
                    Handle(c);
                    keep = false;
                }
                if (keep) {
                    kept.push_back(std::move(c));
                } else {
                    Release(c);
                    ::close(c.fd);
                    acceptPausedUntil = {};  // a descriptor is free again
                }
            }
            connections = std::move(kept);
        }
        for (auto& c : connections) ::close(c.fd);
    }

    // Takes the waiting connections; false when the descriptor table (or the kernel's memory) is full.
    bool Accept(std::vector<Connection>& connections)
    {
        for (;;) {
            const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                // EAGAIN, the ordinary end of the queue, falls through to true; only a shortage of
                // resources asks for a pause.
                return !(errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM);
            }
            if (!IsCopyDataPeerAllowed(PeerUid(fd), options_.allowedUid)) {
                ::close(fd);
                continue;
            }
            // At the cap the newcomer stays and the connection heard from longest ago goes: idle peers that hold
            // the cap would otherwise lock out every peer with a request.
            if (std::count_if(connections.begin(), connections.end(), [](const Connection& c) { return !c.dropped; }) >=
                static_cast<std::ptrdiff_t>(options_.maxConnections))
                DropIdlest(connections);
            // With a cap of 0 there was nothing to drop above, so the newcomer itself is closed.
            if (options_.maxConnections == 0) {
                ::close(fd);
                continue;
            }
            const auto now = Clock::now();
            connections.push_back({fd, {}, now + options_.frameTimeout, now});
        }
    }

    // Closes the live connection heard from longest ago; its entry stays (marked) until the loop passes it, so the
    // poll results still line up with the connections.
    void DropIdlest(std::vector<Connection>& connections)
    {
        // With a cap of 2, one peer last heard at 10 s and another at 12 s, a newcomer displaces
        // the first. On a tie the earlier entry goes.
        Connection* idlest = nullptr;
        for (Connection& c : connections)
            if (!c.dropped && (!idlest || c.lastHeard < idlest->lastHeard)) idlest = &c;
        if (!idlest) return;
        Release(*idlest);
        ::close(idlest->fd);
        // The kernel may give the old number to the next accepted peer, so it must not remain
        // here.
        idlest->fd = -1;
        idlest->dropped = true;
    }

    void Release(Connection& c)
    {
        // Subtracts exactly what Receive added. The swap really frees the storage, where clear()
        // would keep the capacity; a second call subtracts 0.
        pendingBytes_ -= c.bytes.capacity();
        std::vector<unsigned char>().swap(c.bytes);
    }

    // Reads what is there; false when the peer is gone or its frame is refused.
    bool Receive(Connection& c)
    {
        unsigned char buffer[1 << 16];
        for (;;) {
            // Never asks for bytes beyond the frame: first the rest of the header, then the rest
            // of the payload. For a payload of 300 bytes the requests are 8 and then 300, fewer if
            // data comes in pieces.
            std::size_t want = sizeof(buffer);
            std::size_t frameBytes = kHeaderBytes;
            if (c.bytes.size() >= kHeaderBytes) {
                const std::size_t length = ReadU32(c.bytes.data() + 4);
                // The announced length is checked before any of the payload is stored.
                if (length > options_.maxPayloadBytes) return false;
                frameBytes = kHeaderBytes + length;
                want = std::min(want, frameBytes - c.bytes.size());
            } else {
                want = kHeaderBytes - c.bytes.size();
            }
            // A whole frame returns before another recv could report the end of the stream, so a
            // peer that sends its request and closes at once is still handled.
            if (want == 0) return true;
            const ssize_t n = ::recv(c.fd, buffer, want, 0);
            if (n > 0) {
                // Room grows by doubling, never beyond the frame, and within the partial frames' budget.
                const std::size_t needed = c.bytes.size() + static_cast<std::size_t>(n);
                if (needed > c.bytes.capacity()) {
                    // For a frame of 100008 bytes arriving in pieces of 10000 after the header,
                    // the room asked for goes 8, 10008, 20016, 40032, 80064 and then 100008
                    // instead of 160128.
                    const std::size_t room =
                        std::max(needed, std::min(std::max(frameBytes, needed), 2 * c.bytes.capacity()));
                    // This connection's old capacity is replaced, not added to. With a budget of
                    // 1000, 900 in use and 200 of that its own, growing to 400 would make 1100, so
                    // this connection is refused and the others stay.
                    if (pendingBytes_ - c.bytes.capacity() + room > options_.maxPendingBytes) return false;
                    pendingBytes_ -= c.bytes.capacity();
                    c.bytes.reserve(room);
                    // The capacity is read back because reserve may give more than was asked, and
                    // Release subtracts the real figure.
                    pendingBytes_ += c.bytes.capacity();
                }
                c.bytes.insert(c.bytes.end(), buffer, buffer + n);
                c.lastHeard = Clock::now();
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            if (n < 0 && errno == EINTR) continue;
            return false;  // closed before the frame was whole
        }
    }

    bool Complete(const Connection& c) const
    {
        // The size test comes first so that the length field is there to be read. A length of 5
        // needs 13 bytes in all, and an empty payload is complete at 8.
        return c.bytes.size() >= kHeaderBytes && c.bytes.size() == kHeaderBytes + ReadU32(c.bytes.data() + 4) &&
               ReadU32(c.bytes.data() + 4) <= options_.maxPayloadBytes;
    }

    void Handle(Connection& c)
    {
        // Copied to shared storage because the task may still be queued when this function gives
        // up and the connection is gone.
        auto payload = std::make_shared<std::vector<unsigned char>>(c.bytes.begin() + kHeaderBytes, c.bytes.end());
        const std::uint32_t code = ReadU32(c.bytes.data());
        // Held by shared_ptr because std::function needs a copyable callable and a promise can
        // only be moved.
        auto answer = std::make_shared<std::promise<BOOL>>();
        std::future<BOOL> result = answer->get_future();
        // The task captures no pointer to the server, so it may run after the server is destroyed.
        std::function<void()> task = [shared = shared_, payload, code, answer] {
            BOOL value = FALSE;
            // A task that runs once the server is stopping skips the handler and answers FALSE.
            if (!shared->stopping) {
                COPYDATASTRUCT data{code, static_cast<DWORD>(payload->size()),
                                    payload->empty() ? nullptr : payload->data()};
                try {
                    value = shared->handler(data);
                } catch (...) {
                    // An exception counts as the answer FALSE, so it does not escape into the
                    // dispatcher or the worker thread.
                    value = FALSE;
                }
            }
            answer->set_value(value);
        };
        if (dispatcher_)
            dispatcher_(std::move(task));
        else
            task();
        BOOL value = FALSE;
        // The wait is cut into 50 ms steps to notice a stop. If the thread that should run the
        // task is the one destroying the server, it sits in join and the task cannot run, so
        // waiting without this check would never end.
        while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (shared_->stopping) break;
        if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) value = result.get();
        unsigned char reply[4];
        WriteU32(reply, static_cast<std::uint32_t>(value));
        // A peer that went away gets nothing; it must not stop the server.
        [[maybe_unused]] ssize_t n = ::send(c.fd, reply, sizeof(reply), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    std::string path_;
    int listenFd_;
    // Tells our socket file from one that a later instance bound at the same path.
    ino_t inode_;
    UiDispatcher dispatcher_;
    CopyDataServerOptions options_;
    std::shared_ptr<Shared> shared_;
    std::size_t pendingBytes_ = 0;  // the capacity of every connection's partial frame
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

std::string CopyDataSocketPath(std::wstring_view windowClass)
{
    // The class becomes a single file name, so separators, the dot names and embedded nulls are
    // refused with an empty result. A class Main gives Main.sock in the runtime folder.
    if (windowClass.empty() || windowClass == L"." || windowClass == L".." ||
        windowClass.find_first_of(L"/\\") != std::wstring_view::npos ||
        windowClass.find(L'\0') != std::wstring_view::npos)
        return {};
    const std::string folder = RuntimeFolder();
    return folder.empty() ? std::string() : folder + "/" + ToUtf8(windowClass) + ".sock";
}

bool IsCopyDataPeerAllowed(long long peerUid, long long allowedUid)
{
    // An unknown peer (-1) is refused even if the allowed uid is -1 as well.
    return peerUid >= 0 && peerUid == allowedUid;
}

CopyDataServer::CopyDataServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here, where Impl is a complete type, as the unique_ptr needs for deleting it.
CopyDataServer::~CopyDataServer() = default;

const std::string& CopyDataServer::SocketPath() const
{
    return impl_->Path();
}

std::unique_ptr<CopyDataServer> CopyDataServer::Start(std::wstring_view windowClass, CopyDataHandler handler,
                                                      UiDispatcher dispatcher, CopyDataServerOptions options)
{
    const std::string path = CopyDataSocketPath(windowClass);
    sockaddr_un address;
    if (!MakeAddress(path, address)) {
        std::fprintf(stderr, "window messages for \"%s\" cannot be received: no usable socket path\n",
                     ToUtf8(windowClass).c_str());
        return nullptr;
    }
    // Held until return, so it spans bind and listen. Between those two a socket refuses
    // connections, and without the lock a second instance would take it for a stale one and unlink
    // it.
    SocketLock lock(path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return nullptr;
    int rc = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    // A socket file outlives its process, so an address in use does not prove that a server is
    // running; only a connection attempt does.
    if (rc != 0 && errno == EADDRINUSE) {
        if (SomeoneListens(address)) {
            ::close(fd);
            std::fprintf(stderr, "another instance receives the window messages for \"%s\"; this one runs without\n",
                         ToUtf8(windowClass).c_str());
            return nullptr;
        }
        ::unlink(path.c_str());  // left by an instance that died
        rc = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    // chmod comes before listen, so no peer can connect until the mode is narrowed. The inode read
    // last is what the destructor compares before it unlinks.
    struct stat st {};
    // The runtime folder is ours alone (0700); the socket is made private as well.
    if (rc != 0 || ::chmod(path.c_str(), 0600) != 0 || listen(fd, 16) != 0 || ::lstat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "window messages for \"%s\" cannot be received: %s\n", ToUtf8(windowClass).c_str(),
                     std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<CopyDataServer>(new CopyDataServer(
        std::make_unique<Impl>(path, fd, st.st_ino, std::move(handler), std::move(dispatcher), options)));
}

// The return value tells whether the exchange worked, and answer holds what the handler returned.
// On false, answer is left untouched and the reason is in the last error.
bool SendCopyData(std::wstring_view windowClass, DWORD code, const void* bytes, DWORD byteCount, BOOL& answer,
                  DWORD timeoutMilliseconds)
{
    sockaddr_un address;
    if (!MakeAddress(CopyDataSocketPath(windowClass), address)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // Closes the socket before setting the error, so each early exit below leaves no descriptor
    // open.
    auto fail = [fd](DWORD error) {
        ::close(fd);
        SetLastError(error);
        return false;
    };
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return fail(ERROR_FILE_NOT_FOUND);
    // Only a server of our own user gets the text.
    if (PeerUid(fd) != static_cast<long long>(geteuid())) return fail(ERROR_ACCESS_DENIED);
    std::vector<unsigned char> frame(kHeaderBytes + byteCount);
    WriteU32(frame.data(), code);
    WriteU32(frame.data() + 4, byteCount);
    // With a count of 0 the pointer is not used and may be null.
    if (byteCount) std::memcpy(frame.data() + kHeaderBytes, bytes, byteCount);
    // send may take only part of the frame, so it goes on from where the last call ended.
    for (std::size_t done = 0; done < frame.size();) {
        const ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(ERROR_BROKEN_PIPE);
        done += static_cast<std::size_t>(n);
    }
    unsigned char reply[4];
    std::size_t got = 0;
    // The limit covers the wait for the reply and starts once the frame is sent. Being a fixed
    // moment, it is not extended by interrupted polls or a reply that comes in pieces.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (got < sizeof(reply)) {
        int wait = -1;
        // A timeout of 0 leaves wait at -1, which makes poll wait without limit.
        if (timeoutMilliseconds) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return fail(ERROR_TIMEOUT);
            wait = static_cast<int>(left);
        }
        pollfd p{fd, POLLIN, 0};
        const int rc = poll(&p, 1, wait);
        if (rc < 0 && errno == EINTR) continue;
        if (rc == 0) return fail(ERROR_TIMEOUT);
        const ssize_t n = ::recv(fd, reply + got, sizeof(reply) - got, 0);
        if (n < 0 && errno == EINTR) continue;
        // A server that refuses the frame closes without replying, which shows up here as an ended
        // stream.
        if (n <= 0) return fail(ERROR_BROKEN_PIPE);
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    answer = static_cast<BOOL>(ReadU32(reply));
    return true;
}

bool SendCopyDataText(std::wstring_view windowClass, DWORD code, std::wstring_view text, BOOL& answer,
                      DWORD timeoutMilliseconds)
{
    const std::string bytes = ToUtf16LE(text);
    // The count is in encoded bytes, not characters.
    return SendCopyData(windowClass, code, bytes.data(), static_cast<DWORD>(bytes.size()), answer, timeoutMilliseconds);
}

}  // namespace kywin32
