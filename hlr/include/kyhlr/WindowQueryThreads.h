#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace WindowQuery::Imple {

// Hands out worker threads from a fixed number of slots; a refused requester does the work itself.
class ThreadManager {
public:
    class Request {
    public:
        explicit Request(ThreadManager& manager) : m_manager(manager) {}
        Request(Request const&) = delete;
        Request& operator=(Request const&) = delete;
        ~Request() { m_manager.release(); }

    private:
        ThreadManager& m_manager;
    };

    using ThreadStarter = std::thread (*)(std::function<void()>);

    explicit ThreadManager(int availableThreads) : m_availableThreads(availableThreads) {}
    ThreadManager(ThreadManager const&) = delete;
    ThreadManager& operator=(ThreadManager const&) = delete;

    // A granted request, or null when no slot is free.
    std::shared_ptr<Request> request();
    int availableThreads();

    // Runs work(0) on the calling thread and work(1), work(2), ... on up to extraThreads new threads, one per granted
    // request; a start that fails ends the starting, and every started thread is joined before an error is passed on.
    void runTeam(int extraThreads, std::function<void(int)> const& work);

    // How threads are started; tests replace it to make starts fail.
    static ThreadStarter& threadStarter();

private:
    void release();

    int m_availableThreads;
    std::mutex m_mutex;
};

}  // namespace WindowQuery::Imple
