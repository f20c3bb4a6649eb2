// The message socket of a window class under load: many peers at once, bad frames and early hang-ups.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CopyDataPeer.h"
#include "windows.h"

namespace {

using namespace std::chrono_literals;

int CountEntries(const char* folder)
{
    int n = 0;
    if (DIR* dir = opendir(folder)) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') ++n;
        closedir(dir);
    }
    return n;
}
// Less the descriptor of the listing itself.
int OpenFds()
{
    return CountEntries("/proc/self/fd") - 1;
}
int Threads()
{
    return CountEntries("/proc/self/task");
}

// Waits until `count()` comes back to `expected`; the server closes dropped peers on its own thread.
template <typename F>
bool Settles(F count, int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (count() != expected) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

using CopyDataPeer::Connect;

// A frame whose header claims `length` bytes, whatever the payload holds.
std::string Frame(std::uint32_t code, const std::string& payload, std::uint32_t length)
{
    return CopyDataPeer::Header(code, length) + payload;
}

void SendAll(int fd, const std::string& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// The server's answer: 1 or 0, or -1 when it hung up without one.
int Answer(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) return -2;
    unsigned char reply[4];
    std::size_t got = 0;
    while (got < 4) {
        const ssize_t n = recv(fd, reply + got, 4 - got, 0);
        if (n <= 0) return -1;
        got += static_cast<std::size_t>(n);
    }
    return reply[0];
}

constexpr std::size_t kMaxPayload = 256;

// What the handler saw: each message's code is its payload's length, so a misframed message shows.
struct Tally {
    std::atomic<int> handled{0};
    std::atomic<int> misframed{0};
};

std::unique_ptr<kywin32::CopyDataServer> StartServer(const std::wstring& windowClass, Tally& tally,
                                                     kywin32::CopyDataServerOptions options = {})
{
    options.maxPayloadBytes = kMaxPayload;
    if (options.frameTimeout == kywin32::CopyDataServerOptions{}.frameTimeout) options.frameTimeout = 400ms;
    return kywin32::CopyDataServer::Start(
        windowClass,
        [&tally](const COPYDATASTRUCT& data) {
            if (data.dwData != data.cbData) ++tally.misframed;
            ++tally.handled;
            return TRUE;
        },
        {}, options);
}

TEST(CopyDataLoad, SixtyFourPeersAtOnceWithBadFramesAndHangUps)
{
    const int fdsBefore = OpenFds();
    const int threadsBefore = Threads();
    Tally tally;
    const std::wstring windowClass = L"KyLoad-" + std::to_wstring(getpid());
    auto server = StartServer(windowClass, tally);
    ASSERT_NE(server, nullptr);
    const int fdsServing = OpenFds();
    const std::string path = server->SocketPath();

    const std::string payload = "0123456789abcdefghij";
    const std::string good =
        Frame(static_cast<std::uint32_t>(payload.size()), payload, static_cast<std::uint32_t>(payload.size()));
    constexpr int kPeers = 64;
    // Peer i: 0..good.size()-1 hang up after that many bytes; then a whole frame left before its answer; then
    // whole frames that wait for it; oversized, garbage and stalled frames.
    enum Kind { kCut, kLeave, kGood, kOversized, kGarbage, kStalled };
    auto kindOf = [&](int i) {
        if (i < static_cast<int>(good.size())) return kCut;
        if (i == static_cast<int>(good.size())) return kLeave;
        switch (i % 4) {
            case 0:
                return kGood;
            case 1:
                return kOversized;
            case 2:
                return kGarbage;
            default:
                return i % 8 == 3 ? kStalled : kGood;
        }
    };
    std::vector<int> fds(kPeers);
    for (int i = 0; i < kPeers; ++i) {
        fds[i] = Connect(path);
        ASSERT_GE(fds[i], 0) << "peer " << i;
    }
    std::vector<int> answers(kPeers, -3);
    std::vector<std::thread> peers;
    for (int i = 0; i < kPeers; ++i)
        peers.emplace_back([&, i] {
            const int fd = fds[i];
            std::mt19937 random(static_cast<unsigned>(i));
            switch (kindOf(i)) {
                case kCut:
                    SendAll(fd, good.substr(0, static_cast<std::size_t>(i)));
                    break;
                case kLeave:
                    SendAll(fd, good);
                    break;
                case kGood:
                    SendAll(fd, good.substr(0, 5));
                    std::this_thread::sleep_for(1ms);
                    SendAll(fd, good.substr(5));
                    answers[i] = Answer(fd);
                    break;
                case kOversized:
                    SendAll(fd, Frame(kMaxPayload + 1, std::string(kMaxPayload + 1, 'x'), kMaxPayload + 1));
                    answers[i] = Answer(fd);
                    break;
                case kGarbage: {
                    std::string bytes(64, '\0');
                    for (char& c : bytes) c = static_cast<char>(random());
                    bytes[7] = '\x7F';  // a length far beyond the limit
                    SendAll(fd, bytes);
                    answers[i] = Answer(fd);
                    break;
                }
                case kStalled:
                    SendAll(fd, Frame(50, std::string(10, 's'), 50));
                    answers[i] = Answer(fd);  // dropped after the frame timeout
                    break;
            }
            close(fd);
        });
    for (auto& t : peers) t.join();

    int goods = 0;
    for (int i = 0; i < kPeers; ++i) {
        switch (kindOf(i)) {
            case kGood:
                EXPECT_EQ(answers[i], 1) << "peer " << i;
                ++goods;
                break;
            case kOversized:
            case kGarbage:
            case kStalled:
                EXPECT_EQ(answers[i], -1) << "peer " << i << " was not dropped";
                break;
            default:
                break;
        }
    }
    // The owner still answers, and handled every whole frame (the one left before its answer included) once.
    BOOL answer = FALSE;
    ASSERT_TRUE(kywin32::SendCopyData(windowClass, 3, "abc", 3, answer, 5000));
    EXPECT_TRUE(answer);
    EXPECT_EQ(tally.handled.load(), goods + 2);
    EXPECT_EQ(tally.misframed.load(), 0);

    // Idle peers while good requests keep coming every 50 ms: each idle one is dropped at its own deadline
    // (400 ms after it connected), not kept open by the others' messages.
    constexpr int kIdle = 8;
    std::vector<int> idle(kIdle);
    const auto idleSince = std::chrono::steady_clock::now();
    for (int& fd : idle) {
        fd = Connect(path);
        ASSERT_GE(fd, 0);
    }
    std::atomic<bool> requesting{true};
    std::atomic<int> stream{0};
    std::thread requests([&] {
        while (requesting) {
            BOOL streamed = FALSE;
            if (kywin32::SendCopyData(windowClass, 3, "abc", 3, streamed, 5000) && streamed) ++stream;
            std::this_thread::sleep_for(50ms);
        }
    });
    for (int fd : idle) {
        EXPECT_EQ(Answer(fd), -1);
        close(fd);
    }
    const auto idleFor = std::chrono::steady_clock::now() - idleSince;
    requesting = false;
    requests.join();
    EXPECT_LT(idleFor, 1200ms) << "idle peers kept for "
                               << std::chrono::duration_cast<std::chrono::milliseconds>(idleFor).count() << " ms";
    EXPECT_GE(stream.load(), 4);
    EXPECT_EQ(tally.handled.load(), goods + 2 + stream.load());
    EXPECT_TRUE(Settles(OpenFds, fdsServing)) << OpenFds() << " descriptors open, " << fdsServing << " expected";
    server.reset();
    EXPECT_EQ(OpenFds(), fdsBefore);
    EXPECT_TRUE(Settles(Threads, threadsBefore));
}

// Whether the server has closed the connection (it never answers these peers, so readable means closed).
bool Dropped(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 1000) > 0;
}

// A partial frame that would pass the budget of all partial frames drops its peer at once; the others are served.
TEST(CopyDataLoad, APartialFrameBeyondTheBudgetIsDroppedAtOnce)
{
    Tally tally;
    const std::wstring windowClass = L"KyLoadBudget-" + std::to_wstring(getpid());
    kywin32::CopyDataServerOptions options;
    // Four partial frames of 208 bytes (216 if their room doubled), and one of them completed, fit; five do not.
    options.maxPendingBytes = 1000;
    options.frameTimeout = 3s;
    auto server = StartServer(windowClass, tally, options);
    ASSERT_NE(server, nullptr);
    const std::string path = server->SocketPath();
    const std::string payload(250, 'p');
    const std::string frame = Frame(250, payload, 250);
    std::vector<int> partial;
    for (int i = 0; i < 5; ++i) {
        partial.push_back(Connect(path));
        ASSERT_GE(partial.back(), 0);
        SendAll(partial.back(), frame.substr(0, 208));
        std::this_thread::sleep_for(30ms);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Answer(partial[4]), -1) << "the fifth partial frame was kept";
    close(partial[4]);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << "the refusal waited for the frame timeout";
    for (int i = 0; i < 4; ++i) {
        SendAll(partial[i], frame.substr(208));
        EXPECT_EQ(Answer(partial[i]), 1) << "peer " << i;
        close(partial[i]);
    }
    EXPECT_EQ(tally.handled.load(), 4);
    EXPECT_EQ(tally.misframed.load(), 0);
}

// At the connection cap a newcomer is taken and the connection heard from longest ago is closed, whether it sent
// nothing or part of a frame; the others keep their place and are served.
TEST(CopyDataLoad, AtTheCapTheConnectionIdleLongestMakesRoom)
{
    Tally tally;
    const std::wstring windowClass = L"KyLoadCap-" + std::to_wstring(getpid());
    kywin32::CopyDataServerOptions options;
    options.maxConnections = 4;
    options.frameTimeout = 3s;
    auto server = StartServer(windowClass, tally, options);
    ASSERT_NE(server, nullptr);
    const std::string path = server->SocketPath();
    const std::string frame = Frame(3, "abc", 3);
    // Heard from in the order b, c, d, a: a connected first but sent the start of its frame last.
    std::vector<int> peers;
    for (int i = 0; i < 4; ++i) {
        peers.push_back(Connect(path));
        ASSERT_GE(peers.back(), 0);
        if (i == 3) SendAll(peers.back(), frame.substr(0, 4));
        std::this_thread::sleep_for(30ms);
    }
    SendAll(peers[0], frame.substr(0, 2));
    std::this_thread::sleep_for(30ms);
    const int a = peers[0], b = peers[1], c = peers[2], d = peers[3];
    const auto start = std::chrono::steady_clock::now();
    std::vector<int> fresh;
    for (const int dropped : {b, c}) {
        BOOL answer = FALSE;
        EXPECT_TRUE(kywin32::SendCopyData(windowClass, 3, "abc", 3, answer, 2000)) << "the newcomer was refused";
        EXPECT_TRUE(answer);
        EXPECT_TRUE(Dropped(dropped)) << "the connection idle longest was kept";
        close(dropped);
        // The cap full again, with a connection heard from last.
        fresh.push_back(Connect(path));
        ASSERT_GE(fresh.back(), 0);
        std::this_thread::sleep_for(30ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << "the newcomers waited for the frame timeout";
    SendAll(d, frame.substr(4));
    EXPECT_EQ(Answer(d), 1);
    SendAll(a, frame.substr(2));
    EXPECT_EQ(Answer(a), 1);
    close(a);
    close(d);
    for (const int fd : fresh) close(fd);
    EXPECT_EQ(tally.handled.load(), 4);
    EXPECT_EQ(tally.misframed.load(), 0);
}

// 128 idle connections of the peers' own user, each held for the whole frame timeout, fill the default cap: every
// peer with a request is still heard, at once.
TEST(CopyDataLoad, IdleConnectionsAtTheDefaultCapLockOutNoPeer)
{
    Tally tally;
    const std::wstring windowClass = L"KyLoadIdle-" + std::to_wstring(getpid());
    kywin32::CopyDataServerOptions options;
    options.frameTimeout = 10s;
    auto server = StartServer(windowClass, tally, options);
    ASSERT_NE(server, nullptr);
    const std::string path = server->SocketPath();
    std::vector<int> idle;
    for (std::size_t i = 0; i < options.maxConnections; ++i) {
        idle.push_back(Connect(path));
        ASSERT_GE(idle.back(), 0);
    }
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 6; ++i) {
        BOOL answer = FALSE;
        EXPECT_TRUE(kywin32::SendCopyData(windowClass, 3, "abc", 3, answer, 2000)) << "request " << i;
        EXPECT_TRUE(answer);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(tally.handled.load(), 6);
    // The first request's room was made by the connection idle longest; each later one found the room the one
    // before it left. The others are still open.
    for (std::size_t i = 0; i < idle.size(); ++i) {
        pollfd p{idle[i], POLLIN, 0};
        EXPECT_EQ(poll(&p, 1, 0) > 0, i == 0) << "idle connection " << i;
        close(idle[i]);
    }
}

// Connections waiting while the descriptor table is full: the server thread waits instead of spinning on
// the readable listening socket, and takes them once descriptors are free again. In a child process, whose
// descriptor limit may be lowered.
TEST(CopyDataLoad, AFullDescriptorTableMakesTheServerWaitNotSpin)
{
    const pid_t child = fork();
    if (child == 0) {
        Tally tally;
        const std::wstring windowClass = L"KyLoadFull-" + std::to_wstring(getpid());
        auto server = StartServer(windowClass, tally);
        if (!server) _exit(10);
        const std::string path = server->SocketPath();
        // Two messages served first: every path of the server has run once before descriptors run out (the
        // undefined-behaviour checker, too, needs descriptors when it first meets a type). The server ends its
        // handling of a message after the answer is sent, so only the second answer says the first is done.
        for (int i = 0; i < 2; ++i) {
            BOOL first = FALSE;
            if (!kywin32::SendCopyData(windowClass, 3, "abc", 3, first, 5000) || !first) _exit(10);
        }
        // The limit leaves room for four peers of our own: their server ends find no descriptor.
        int highest = 0;
        if (DIR* dir = opendir("/proc/self/fd")) {
            while (dirent* e = readdir(dir))
                if (e->d_name[0] != '.') highest = std::max(highest, std::atoi(e->d_name));
            closedir(dir);
        }
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(highest + 1 + 4);
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(11);
        // Exactly four free descriptors (the holes below the highest one filled), taken by the peers' sockets
        // before any of them connects, so that the server finds none for any of the four.
        std::vector<int> filler;
        for (int fd; (fd = dup(0)) >= 0;) filler.push_back(fd);
        if (filler.size() < 4) _exit(11);
        for (int i = 0; i < 4; ++i) {
            close(filler.back());
            filler.pop_back();
        }
        std::vector<int> peers;
        for (int i = 0; i < 4; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) _exit(12);
            peers.push_back(fd);
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        for (int fd : peers)
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) _exit(12);
        timespec before{}, after{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
        std::this_thread::sleep_for(600ms);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
        const double cpu = double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) * 1e-9;
        if (cpu > 0.15) _exit(13);
        // Two peers leave: the server takes the waiting connections (seeing two hang-ups), then serves a frame.
        close(peers[0]);
        close(peers[1]);
        SendAll(peers[2], Frame(3, "abc", 3));
        if (Answer(peers[2]) != 1) _exit(14);
        close(peers[2]);
        close(peers[3]);
        _exit(tally.handled.load() == 3 ? 0 : 15);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no server, 11: no limit, 12: no peer, 13: the thread spun, "
                                         "14: no answer, 15: miscounted";
}

TEST(CopyDataLoad, APeerOfAnotherUserIsRefused)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    Tally tally;
    const std::wstring windowClass = L"KyLoadUid-" + std::to_wstring(getpid());
    auto server = StartServer(windowClass, tally);
    ASSERT_NE(server, nullptr);
    const std::string path = server->SocketPath();
    const std::string frame = Frame(3, "abc", 3);
    const pid_t child = fork();
    if (child == 0) {
        // Another user as the peer's credentials, root's file access so that the private socket can be reached.
        if (seteuid(65534) != 0) _exit(10);
        setfsuid(0);
        const int fd = Connect(path);
        if (fd < 0) _exit(11);
        SendAll(fd, frame);
        _exit(Answer(fd) == -1 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no seteuid, 11: no connection, 12: answered";
    EXPECT_EQ(tally.handled.load(), 0);
    // The owner's own user is still served.
    BOOL answer = FALSE;
    ASSERT_TRUE(kywin32::SendCopyData(windowClass, 3, "abc", 3, answer, 5000));
    EXPECT_EQ(tally.handled.load(), 1);
}

}  // namespace
