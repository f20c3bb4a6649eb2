#pragma once
// When a loop opens an OpenMP team. Waking a team and joining it costs tens of microseconds on a quiet machine and
// far more on a busy one, where each woken thread waits for a core; a team opened inside another team, or on a
// oneTBB worker or a worker thread of our own, stacks threads on cores already busy. So a loop runs in parallel
//   - only above the work that its own measurement showed to pay (the threshold at the loop, in its own units);
//   - only at the outermost level: inside a team, a oneTBB task or a marked worker thread it runs serially;
//   - only when more than one thread is allowed (OMP_NUM_THREADS, omp_set_num_threads).
// Every OpenMP team opens through this policy, in one form: the region's own `if` clause asks Worth, static schedules
// and results combined in a fixed order keep the result the same whether it opens or not.
//   #pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(n, kThreshold))
// A loop whose speed stops growing after a few threads (a copy bound by memory) sizes its team by its work instead,
// and its clause asks whether Team gave it more than one thread:
//   const int team = Ky::Parallel::Team(n, kShare, kMostThreads);
//   #pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
// A worksharing loop of its own (`omp for` in a function called inside a region) runs in its caller's team, or on one
// thread outside any. tools/parallel-check fails on a region in the project's sources that takes neither form.
// oneTBB's loops are task-level work in its own arena, not regions of this policy.
// Waiting threads sleep (see WaitPolicy.cpp), so an idle team costs nothing on a busy machine.
#include <omp.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>

namespace Ky::Parallel {

// Thresholds of loops with no measurement of their own, in units of work by what one unit costs. A loop of each cost
// timed serial against 2, 4, 8 and 15 threads, on a machine already running other builds and beside 8 more spinning
// threads: every count paid from these sizes on (a copy-and-scale of points: 262144; a triangle's normal: 16384 quiet,
// 32768 busy; 64 square roots: 4096).
inline constexpr std::size_t kCopyUnits = std::size_t{1} << 18;   // a copy or a few operations (~1 ns)
inline constexpr std::size_t kLightUnits = std::size_t{1} << 15;  // tens of operations (~10 ns)
inline constexpr std::size_t kHeavyUnits = std::size_t{1} << 12;  // a short search or inner loop (~200 ns)

namespace detail {
inline int& WorkerDepth()
{
    thread_local int depth = 0;
    return depth;
}
}  // namespace detail

// Marks the current thread as a worker of another scheduler (a std::thread pool) while alive.
class WorkerThread {
public:
    WorkerThread() { ++detail::WorkerDepth(); }
    ~WorkerThread() { --detail::WorkerDepth(); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
};

// Inside a oneTBB task (on a worker, or on a thread waiting for its group) or on a marked worker thread.
inline bool InsideOtherScheduler()
{
    if (detail::WorkerDepth() > 0) return true;
    // A thread that never met oneTBB runs no task of it; otherwise ask for the running task's context, which is
    // what this_task_arena::is_inside_task() asks (a preview name in this oneTBB).
    if (tbb::this_task_arena::current_thread_index() == tbb::task_arena::not_initialized) return false;
    return tbb::detail::r1::current_context() != nullptr;
}

// Whether a loop of `work` units, whose measured threshold is `threshold` units, opens a team here.
inline bool Worth(std::size_t work, std::size_t threshold)
{
    return work >= threshold && !omp_in_parallel() && omp_get_max_threads() > 1 && !InsideOtherScheduler();
}

// The team for a loop of `work` units where each thread pays only for `share` units or more: one thread per whole
// share, at most `most` and the threads allowed; 1 (no team) where Worth says no to two shares. Every thread past
// the first is one more wake-up to wait for at the loop's end, and one more thread to start on the first such loop;
// on a busy machine each costs more than a small share saves.
inline int Team(std::size_t work, std::size_t share, int most = std::numeric_limits<int>::max())
{
    if (share == 0 || most < 2 || !Worth(work, 2 * share)) return 1;
    return static_cast<int>(
        std::min({work / share, static_cast<std::size_t>(omp_get_max_threads()), static_cast<std::size_t>(most)}));
}

// The threads of a team of our own (std::thread, not OpenMP's): `processors`, or fewer where the user's
// OMP_NUM_THREADS (its first level) asks for fewer; never more, and `processors` where it is unset or unreadable.
inline int Threads(int processors)
{
    const char* text = std::getenv("OMP_NUM_THREADS");
    if (!text) return processors;
    char* end = nullptr;
    const long wanted = std::strtol(text, &end, 10);
    if (end == text || (*end != '\0' && *end != ',') || wanted < 1) return processors;
    return static_cast<int>(std::min<long>(wanted, processors));
}

}  // namespace Ky::Parallel
