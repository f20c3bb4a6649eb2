#pragma once
// Contiguous blocks of items, one per thread of the OpenMP team, in thread order: the blocks of a
// static schedule with chunk ceil(count / blocks).
#include <omp.h>

#include <algorithm>
#include <cstddef>

#include "kyfoundation/ParallelPolicy.h"

namespace Ky::detail {

struct Block {
    std::size_t begin, end;
};

inline Block ThreadBlock(std::size_t count, int block, int blocks)
{
    const std::size_t chunk = (count + blocks - 1) / blocks;
    const std::size_t begin = std::min(count, chunk * static_cast<std::size_t>(block));
    return {begin, std::min(count, begin + chunk)};
}

// The number of blocks for `work` units of a loop whose measured threshold is `threshold`: one per thread of the
// next parallel region, or a single block where a team does not pay (see Ky::Parallel::Worth).
inline int BlockCount(std::size_t work, std::size_t threshold)
{
    return Parallel::Worth(work, threshold) ? std::max(1, omp_get_max_threads()) : 1;
}

// Calls f(b, block) for every block b, in parallel when there are several. f must not throw.
template <class F>
void ForEachBlock(std::size_t count, int blocks, F f)
{
#pragma omp parallel for schedule(static, 1) if (Parallel::Worth(static_cast <std::size_t>(blocks), 2))
    for (int b = 0; b < blocks; ++b) f(b, ThreadBlock(count, b, blocks));
}

}  // namespace Ky::detail
