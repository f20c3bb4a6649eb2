/*
 * Runs a window class's message server inside the test process and sends to it through the send
 * function, through the separate send program and over raw sockets. A message travels from the
 * sender through the server to the recorder's handler, whose return value goes back as the answer,
 * while the test reads the record afterwards. The handler runs on another thread than the test, so
 * a mutex guards that record. In each test the record, and the UI thread where there is one, is
 * declared before the server, so that the server is destroyed first.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "CopyDataPeer.h"
#include "kytest/Process.h"
#include "windows.h"

#ifndef KY_MEROVANT_SEND
#error "the path of merovant-send is set by the build"
#endif

namespace {

using namespace std::chrono_literals;

// The handler locks `mutex` for each message, so a test must not hold it while it sends: the
// handler would block and the answer would not come. `thread` keeps only the thread of the latest
// message.
struct Received {
    std::mutex mutex;
    std::vector<std::pair<ULONG_PTR, std::wstring>> messages;
    std::thread::id thread;
};

// The handler keeps a reference to `received`, which must outlive the server, but its own copy of
// `answer`.
kywin32::CopyDataHandler Recorder(Received& received, BOOL answer = TRUE)
{
    return [&received, answer](const COPYDATASTRUCT& data) {
        std::lock_guard lock(received.mutex);
        received.messages.emplace_back(data.dwData, kywin32::FromUtf16LE(data.lpData, data.cbData));
        received.thread = std::this_thread::get_id();
        return answer;
    };
}

using CopyDataPeer::Connect;
using CopyDataPeer::Header;

// True when the server closes the connection without an answer.
bool ClosedWithoutAnswer(int fd)
{
    // The timeout bounds the wait: if the connection is still open after 5 seconds, recv gives -1
    // and the result is false instead of a hang. An answer byte gives 1 and is false as well; only
    // an orderly close gives 0.
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    char c;
    return recv(fd, &c, 1, 0) == 0;
}

// A UI thread that runs posted tasks in order.
class UiThread {
public:
    UiThread() : thread_([this] { Loop(); }) {}
    // Tasks already queued still run before the join returns, because the loop ends only once the
    // queue is empty.
    ~UiThread()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void Post(std::function<void()> task)
    {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        cv_.notify_all();
    }
    std::thread::id Id() const { return thread_.get_id(); }

private:
    void Loop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            cv_.wait(lock, [this] { return done_ || !tasks_.empty(); });
            // Waking with an empty queue can only mean that `done_` is set.
            if (tasks_.empty()) return;
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            // The task runs without the lock, so that it or another thread can post meanwhile;
            // holding it would deadlock a task that posts.
            lock.unlock();
            task();
            lock.lock();
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    bool done_ = false;
    // Declared last because members are initialised in this order: the loop starts at once and
    // uses the mutex, the condition variable, the queue and the flag.
    std::thread thread_;
};

}  // namespace

TEST(CopyData, AnotherProgramSendsAndGetsTheAnswer)
{
    Received received;
    auto server = kywin32::CopyDataServer::Start(L"KyTestWindow", Recorder(received));
    ASSERT_NE(server, nullptr);
    // The text is passed as UTF-8. Its last character, F0 9F 98 80, is U+1F600, which takes two
    // UTF-16 units, so the round trip also covers a surrogate pair.
    const auto result = KyTest::RunProcess({KY_MEROVANT_SEND, "--class", "KyTestWindow", "12345",
                                            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, "1\n");
    std::lock_guard lock(received.mutex);
    ASSERT_EQ(received.messages.size(), 1u);
    EXPECT_EQ(received.messages[0].first, 12345u);
    EXPECT_EQ(received.messages[0].second, L"\u65E5\u672C\u8A9E \U0001F600");
}

TEST(CopyData, HandlerRunsOnTheUiThreadBeforeTheAnswer)
{
    Received received;
    UiThread ui;
    auto server = kywin32::CopyDataServer::Start(L"KyTestUi", Recorder(received, FALSE),
                                                 [&ui](std::function<void()> task) { ui.Post(std::move(task)); });
    ASSERT_NE(server, nullptr);
    // Starts as the opposite of the handler's FALSE, so the check below proves that the answer was
    // written. The return value tells of delivery, separately from the answer.
    BOOL answer = TRUE;
    ASSERT_TRUE(kywin32::SendCopyDataText(L"KyTestUi", 12347, L"", answer));
    EXPECT_EQ(answer, FALSE);
    std::lock_guard lock(received.mutex);
    ASSERT_EQ(received.messages.size(), 1u);  // already handled when the answer came
    EXPECT_EQ(received.thread, ui.Id());
    EXPECT_EQ(received.messages[0].second, L"");
}

TEST(CopyData, TheFirstInstanceOwnsTheClass)
{
    Received received;
    auto first = kywin32::CopyDataServer::Start(L"KyTestOwner", Recorder(received));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(kywin32::CopyDataServer::Start(L"KyTestOwner", Recorder(received)), nullptr);
    const std::string path = first->SocketPath();
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
    BOOL answer = FALSE;
    EXPECT_FALSE(kywin32::SendCopyDataText(L"KyTestOwner", 1, L"x", answer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // A socket left by a dead instance is taken over.
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        // Closing a bound Unix socket leaves its file in place, so the path now exists with nobody
        // listening.
        close(fd);
    }
    auto second = kywin32::CopyDataServer::Start(L"KyTestOwner", Recorder(received));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(kywin32::SendCopyDataText(L"KyTestOwner", 1, L"x", answer));
    EXPECT_EQ(kywin32::CopyDataSocketPath(L"../escape"), "");
}

TEST(CopyData, PeersOfAnotherUserAreRefused)
{
    EXPECT_TRUE(kywin32::IsCopyDataPeerAllowed(getuid(), getuid()));
    EXPECT_FALSE(kywin32::IsCopyDataPeerAllowed(getuid() + 1, getuid()));
    EXPECT_FALSE(kywin32::IsCopyDataPeerAllowed(-1, getuid()));
    Received received;
    kywin32::CopyDataServerOptions options;
    // Widened before the addition, so that the largest uid cannot wrap to 0.
    options.allowedUid = static_cast<long long>(getuid()) + 1;  // as if this process were someone else
    auto server = kywin32::CopyDataServer::Start(L"KyTestOther", Recorder(received), {}, options);
    ASSERT_NE(server, nullptr);
    BOOL answer = FALSE;
    EXPECT_FALSE(kywin32::SendCopyDataText(L"KyTestOther", 12345, L"secret", answer));
    // The socket exists and is reached, but the connection ends without an answer; a class with no
    // server gives ERROR_FILE_NOT_FOUND instead.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    std::lock_guard lock(received.mutex);
    EXPECT_TRUE(received.messages.empty());
}

TEST(CopyData, BadFramesAreDroppedWithoutBlockingOthers)
{
    Received received;
    kywin32::CopyDataServerOptions options;
    options.maxPayloadBytes = 1024;
    options.frameTimeout = 300ms;
    auto server = kywin32::CopyDataServer::Start(L"KyTestBad", Recorder(received), {}, options);
    ASSERT_NE(server, nullptr);
    const std::string path = server->SocketPath();

    const int oversize = Connect(path);
    // Only the 8 header bytes are sent; they announce 1025 bytes, one more than the limit of 1024.
    const std::string big = Header(1, 1025);
    ASSERT_EQ(send(oversize, big.data(), big.size(), 0), 8);
    EXPECT_TRUE(ClosedWithoutAnswer(oversize));
    close(oversize);

    const int garbage = Connect(path);
    ASSERT_EQ(send(garbage, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8, 0), 8);
    EXPECT_TRUE(ClosedWithoutAnswer(garbage));
    close(garbage);

    // A stalled peer (half a frame) and a silent one do not hold up a good message.
    const int stalled = Connect(path);
    // 18 bytes go out where the header announces 108 in all, so the server is left waiting for 90
    // more.
    const std::string half = Header(2, 100) + std::string(10, 'a');
    ASSERT_EQ(send(stalled, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
    const int silent = Connect(path);
    BOOL answer = FALSE;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(kywin32::SendCopyDataText(L"KyTestBad", 12349, L"a,b", answer, 5000));
    // Less than the 300 ms frame timeout, so the message cannot have waited for the stalled peers
    // to be dropped.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 250ms);
    EXPECT_TRUE(answer);
    EXPECT_TRUE(ClosedWithoutAnswer(stalled));  // dropped after the frame timeout
    EXPECT_TRUE(ClosedWithoutAnswer(silent));
    close(stalled);
    close(silent);

    // A peer that leaves before its answer does not stop the server.
    const int leaver = Connect(path);
    // The explicit count of 2 keeps the zero byte, at which a plain C string would end; the two
    // bytes are "1" in UTF-16LE.
    const std::string frame = Header(12351, 2) + std::string("1\0", 2);
    ASSERT_EQ(send(leaver, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
    close(leaver);
    ASSERT_TRUE(kywin32::SendCopyDataText(L"KyTestBad", 12350, L"", answer, 5000));
    std::lock_guard lock(received.mutex);
    ASSERT_EQ(received.messages.size(), 3u);
    EXPECT_EQ(received.messages[0].first, 12349u);
    EXPECT_EQ(received.messages[1].first, 12351u);
    EXPECT_EQ(received.messages[2].first, 12350u);
}

TEST(CopyData, SendToolPrintsTheSharedMemoryText)
{
    const std::wstring name = L"KyTestShared" + std::to_wstring(getpid());
    // The process id in the name keeps parallel runs apart. The block starts zeroed, and stays
    // mapped until the program that opens it by name has ended.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 32768, name.c_str());
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::strcpy(view, "1,2;3");
    const auto result = KyTest::RunProcess({KY_MEROVANT_SEND, "--shared-memory", kywin32::ToUtf8(name)});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, "1,2;3\n");
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    const auto missing = KyTest::RunProcess({KY_MEROVANT_SEND, "--shared-memory", "NoSuchBlock"});
    EXPECT_EQ(missing.exitCode, 2);
    // A code that is not a number exits with 64, distinct from the 2 for a missing block.
    const auto usage = KyTest::RunProcess({KY_MEROVANT_SEND, "notanumber", "x"});
    EXPECT_EQ(usage.exitCode, 64);
}
