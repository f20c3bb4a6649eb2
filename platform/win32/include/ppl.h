#pragma once
// The part of the Parallel Patterns Library the system uses, over oneTBB: tasks, task groups and the buffered
// parallel sort. Header-only; the user links TBB::tbb.
#include <tbb/global_control.h>
#include <tbb/parallel_sort.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace concurrency {

// Runs work items on the scheduler's threads; wait() rethrows the first exception an item threw.
class task_group {
public:
    task_group() = default;
    task_group(const task_group&) = delete;
    task_group& operator=(const task_group&) = delete;
    // Work still running is waited for (its exceptions are dropped), as a group must not outlive its items.
    ~task_group()
    {
        try {
            m_group.wait();
        } catch (...) {
        }
    }
    template <class F>
    void run(F&& f)
    {
        m_group.run(std::forward<F>(f));
    }
    void wait() { m_group.wait(); }

private:
    tbb::task_group m_group;
};

namespace detail {

template <class T>
struct TaskState {
    tbb::task_group group;
    std::optional<std::conditional_t<std::is_void_v<T>, char, T>> value;
    std::exception_ptr error;
    ~TaskState()
    {
        try {
            group.wait();
        } catch (...) {
        }
    }
    void wait()
    {
        group.wait();
        if (error) std::rethrow_exception(error);
    }
};

}  // namespace detail

// One asynchronous computation; copies share it. wait() and get() block until it ends and rethrow what it threw,
// every time they are called.
template <class T>
class task {
public:
    task() = default;
    // Not for a task: a copy shares the computation.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, task>>>
    explicit task(F&& f) : m_state(std::make_shared<detail::TaskState<T>>())
    {
        detail::TaskState<T>* state = m_state.get();
        // oneTBB calls the work item as const; the callable itself may change.
        auto callable = std::make_shared<std::decay_t<F>>(std::forward<F>(f));
        state->group.run([state, callable] {
            try {
                if constexpr (std::is_void_v<T>) {
                    (*callable)();
                    state->value.emplace('\0');
                } else {
                    state->value.emplace((*callable)());
                }
            } catch (...) {
                state->error = std::current_exception();
            }
        });
    }
    bool valid() const { return m_state != nullptr; }
    void wait() const
    {
        if (m_state) m_state->wait();
    }
    decltype(auto) get() const
    {
        m_state->wait();
        if constexpr (!std::is_void_v<T>) return static_cast<const T&>(*m_state->value);
    }

private:
    std::shared_ptr<detail::TaskState<T>> m_state;
};

template <class F>
auto create_task(F&& f)
{
    using T = std::invoke_result_t<std::decay_t<F>&>;
    return task<T>(std::forward<F>(f));
}

// Sorts [first, last) with pred; ranges of chunkSize or fewer, or a single allowed thread, sort serially.
// Equal elements may come out in any order.
template <class RandomIt, class Pred>
void parallel_buffered_sort(RandomIt first, RandomIt last, Pred const& pred, std::size_t chunkSize = 2048)
{
    const auto n = static_cast<std::size_t>(std::distance(first, last));
    if (n <= chunkSize || tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) < 2) {
        std::sort(first, last, pred);
        return;
    }
    tbb::parallel_sort(first, last, pred);
}

template <class RandomIt>
void parallel_buffered_sort(RandomIt first, RandomIt last)
{
    parallel_buffered_sort(first, last, std::less<>());
}

}  // namespace concurrency

namespace Concurrency = concurrency;
