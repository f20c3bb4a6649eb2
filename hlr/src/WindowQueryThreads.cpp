#include "kyhlr/WindowQueryThreads.h"

#include <exception>
#include <system_error>

namespace WindowQuery::Imple {

namespace {

std::thread startThread(std::function<void()> work) { return std::thread(std::move(work)); }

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

void ThreadManager::runPair(std::function<void()> const& first, std::function<void()> const& second)
{
    std::shared_ptr<Request> const granted = request();
    if (!granted) {
        first();
        second();
        return;
    }
    std::exception_ptr errors[2];
    std::function<void()> const guarded[2] = {
        [&] {
            try {
                first();
            } catch (...) {
                errors[0] = std::current_exception();
            }
        },
        [&] {
            try {
                second();
            } catch (...) {
                errors[1] = std::current_exception();
            }
        }};
    std::thread threads[2];
    bool startFailed = false;
    for (int k = 0; k < 2; ++k) {
        if (!startFailed) {
            try {
                threads[k] = threadStarter()(guarded[k]);
                continue;
            } catch (std::system_error const&) {
                startFailed = true;
            }
        }
        guarded[k]();
    }
    for (std::thread& t : threads)
        if (t.joinable()) t.join();
    for (std::exception_ptr const& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace WindowQuery::Imple
