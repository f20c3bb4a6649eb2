#pragma once
// The hidden-line removal's large vectors: the shared huge-page allocator, whose blocks are reused within one
// request (LargeBlockCache) where a request is open.
#include <cstddef>
#include <vector>

#include "kyfoundation/HugePages.h"
#include "kyhlr/LargeBlockCache.h"

namespace WindowQuery::Imple {

// A kept block serves any large request: all start on a huge page, so they are freed alike.
struct RequestLargeBlocks {
    static bool reusable(std::size_t bytes, std::size_t align)
    {
        return bytes >= LargeBlockCache::kSmallestBlock && align <= Ky::kHugePageSize;
    }
    static void* allocate(std::size_t bytes, std::size_t align)
    {
        if (reusable(bytes, align)) {
            if (void* p = LargeBlockCache::take(bytes)) return p;
            LargeBlockCache::noteFresh(bytes);
        }
        return Ky::AllocateLargeBlock(bytes, align);
    }
    static void release(void* p, std::size_t bytes, std::size_t align)
    {
        if (!reusable(bytes, align) || !LargeBlockCache::keep(p, bytes)) Ky::ReleaseLargeBlock(p, bytes, align);
    }
};

template <class T>
using LargePageAllocator = Ky::LargePageAllocator<T, RequestLargeBlocks>;

template <class T>
using LargeVector = std::vector<T, LargePageAllocator<T>>;

}  // namespace WindowQuery::Imple
