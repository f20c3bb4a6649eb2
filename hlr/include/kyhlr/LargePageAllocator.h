#pragma once
// Vectors whose large buffers sit on large pages: a fresh small page costs a fault at its first touch.
#include <cstddef>
#include <vector>

namespace WindowQuery {

namespace Imple {

// Large buffers from large pages, small ones from the heap.
void* allocateLarge(std::size_t bytes);
void freeLarge(void* p, std::size_t bytes);

template <class T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(LargePageAllocator<U> const&)
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { freeLarge(p, n * sizeof(T)); }
    template <class U>
    bool operator==(LargePageAllocator<U> const&) const
    {
        return true;
    }
};

template <class T>
using LargeVector = std::vector<T, LargePageAllocator<T>>;

}  // namespace Imple

}  // namespace WindowQuery
