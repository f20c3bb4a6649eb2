#pragma once
// The hidden-line removal's large vectors: the shared huge-page allocator's blocks, reused within one request
// (LargeBlockCache) where a request is open.
#include <cstddef>
#include <vector>

#include "kyfoundation/HugePages.h"
#include "kyhlr/LargeBlockCache.h"

namespace WindowQuery::Imple {

// A kept block is handed out for any request of its kind: both start on a huge page, so they free alike.
inline bool reusableLargeBlock(std::size_t bytes, std::size_t align)
{
    return bytes >= LargeBlockCache::kSmallestBlock && align <= Ky::kHugePageSize;
}

template <class T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(LargePageAllocator<U> const&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        std::size_t const bytes = n * sizeof(T);
        if (reusableLargeBlock(bytes, alignof(T))) {
            if (void* p = LargeBlockCache::take(bytes)) return static_cast<T*>(p);
            LargeBlockCache::noteFresh(bytes);
        }
        return static_cast<T*>(Ky::AllocateLargeBlock(bytes, alignof(T)));
    }
    void deallocate(T* p, std::size_t n)
    {
        std::size_t const bytes = n * sizeof(T);
        if (reusableLargeBlock(bytes, alignof(T)) && LargeBlockCache::keep(p, bytes)) return;
        Ky::ReleaseLargeBlock(p, bytes, alignof(T));
    }
    template <class U>
    bool operator==(LargePageAllocator<U> const&) const
    {
        return true;
    }
};

template <class T>
using LargeVector = std::vector<T, LargePageAllocator<T>>;

}  // namespace WindowQuery::Imple
