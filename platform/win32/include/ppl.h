#pragma once
// The parts of the Concurrency Runtime's parallel algorithms that the framework uses, over oneTBB.
#include <tbb/global_control.h>
#include <tbb/parallel_sort.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>

namespace concurrency {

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
