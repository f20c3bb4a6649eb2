#include "kyhlr/WindowQueryThreads.h"

#include "kyfoundation/ParallelPolicy.h"

#include <atomic>
#include <exception>
#include <system_error>
#include <vector>

namespace WindowQuery::Imple {

namespace {

std::thread startThread(std::function<void()> work)
{
    return std::thread(std::move(work));
}

}  // namespace

ThreadManager::ThreadStarter& ThreadManager::threadStarter()
{
    static ThreadStarter starter = &startThread;
    return starter;
}

std::shared_ptr<ThreadManager::Request> ThreadManager::request()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_availableThreads <= 0) return nullptr;
    --m_availableThreads;
    return std::make_shared<Request>(*this);
}

int ThreadManager::availableThreads()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_availableThreads;
}

void ThreadManager::release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_availableThreads;
}

void ThreadManager::runTeam(int extraThreads, std::function<void(int)> const& work)
{
    struct Member {
        std::shared_ptr<Request> granted;
        std::thread thread;
        std::exception_ptr error;
    };
    std::vector<Member> team(static_cast<std::size_t>(std::max(extraThreads, 0)));
    std::exception_ptr callerError;
    // Members wait until all are started: a started member's first work maps fresh pages, and every further start
    // (its stack mapped) would wait for those faults, so that the last members started many milliseconds late.
    std::atomic<bool> go{false};
    try {
        for (std::size_t k = 0; k < team.size(); ++k) {
            Member& m = team[k];
            m.granted = request();
            if (!m.granted) break;
            m.thread = threadStarter()([&work, &m, &go, k] {
                // A member of this team opens no OpenMP team of its own.
                const Ky::Parallel::WorkerThread worker;
                go.wait(false, std::memory_order_acquire);
                try {
                    work(static_cast<int>(k + 1));
                } catch (...) {
                    m.error = std::current_exception();
                }
            });
        }
    } catch (std::system_error const&) {
    }
    go.store(true, std::memory_order_release);
    go.notify_all();
    try {
        const Ky::Parallel::WorkerThread worker;
        work(0);
    } catch (...) {
        callerError = std::current_exception();
    }
    for (Member& m : team) {
        if (m.thread.joinable()) m.thread.join();
        m.granted.reset();
    }
    if (callerError) std::rethrow_exception(callerError);
    for (Member const& m : team)
        if (m.error) std::rethrow_exception(m.error);
}

}  // namespace WindowQuery::Imple
