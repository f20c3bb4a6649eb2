#pragma once
// The hidden-line removal's large vectors: the shared huge-page allocator, whose large blocks are mapped and reused
// within one request (LargeBlockCache) where a request is open.
#include <cstddef>
#include <vector>

#include "kyfoundation/HugePages.h"
#include "kyhlr/LargeBlockCache.h"

namespace WindowQuery::Imple {

// Blocks of a huge page or more are mapped through the request's cache, which keeps them for reuse; smaller ones
// come from the heap.
struct RequestLargeBlocks {
    static bool mapped(std::size_t bytes, std::size_t align)
    {
        return bytes >= LargeBlockCache::kSmallestBlock && align <= LargeBlockCache::kSmallestBlock;
    }
    static void* allocate(std::size_t bytes, std::size_t align)
    {
        return mapped(bytes, align) ? LargeBlockCache::allocate(bytes) : Ky::AllocateLargeBlock(bytes, align);
    }
    static void release(void* p, std::size_t bytes, std::size_t align)
    {
        if (mapped(bytes, align))
            LargeBlockCache::release(p, bytes);
        else
            Ky::ReleaseLargeBlock(p, bytes, align);
    }
};

template <class T>
using LargePageAllocator = Ky::LargePageAllocator<T, RequestLargeBlocks>;

template <class T>
using LargeVector = std::vector<T, LargePageAllocator<T>>;

}  // namespace WindowQuery::Imple
