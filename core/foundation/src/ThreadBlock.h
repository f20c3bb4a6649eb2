#pragma once
// The contiguous block of `count` items that thread `thread` of `threads` takes, in thread order:
// the blocks of a static schedule with chunk ceil(count / threads).
#include <algorithm>
#include <cstddef>

namespace Ky::Detail {

struct Block {
    std::size_t begin, end;
};

inline Block ThreadBlock(std::size_t count, int thread, int threads)
{
    const std::size_t chunk = (count + threads - 1) / threads;
    const std::size_t begin = std::min(count, chunk * static_cast<std::size_t>(thread));
    return {begin, std::min(count, begin + chunk)};
}

}  // namespace Ky::Detail
