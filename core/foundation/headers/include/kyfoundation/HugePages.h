#pragma once
// Large arrays in transparent huge pages where the system offers them on request: a 2 MB page costs one page
// fault where 4 KB pages cost 512, which dominates filling fresh memory on virtual machines, and random walks
// through big meshes miss the TLB less.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Ky {

inline constexpr std::size_t kHugePageSize = std::size_t(2) << 20;

// Advises the whole huge pages inside [p, p + bytes); memory already touched keeps its pages.
inline void AdviseHugePages(void const* p, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kHugePageSize - 1) & ~(kHugePageSize - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kHugePageSize - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

// Raw storage for an element array; blocks of a huge page or more start on a huge page.
inline std::size_t LargeBlockAlignment(std::size_t bytes, std::size_t align)
{
    return bytes >= kHugePageSize && align < kHugePageSize ? kHugePageSize : align;
}
inline void* AllocateLargeBlock(std::size_t bytes, std::size_t align)
{
    void* p = ::operator new(bytes, std::align_val_t(LargeBlockAlignment(bytes, align)));
    if (bytes >= kHugePageSize) AdviseHugePages(p, bytes);
    return p;
}
inline void ReleaseLargeBlock(void* p, std::size_t bytes, std::size_t align)
{
    ::operator delete(p, std::align_val_t(LargeBlockAlignment(bytes, align)));
}

// Reserves room for n elements in a vector and advises the untouched capacity.
template <class Vector>
void ReserveInHugePages(Vector& v, std::size_t n)
{
    if (n <= v.capacity()) return;
    v.reserve(n);
    AdviseHugePages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(*v.data()));
}

// Where a large-page allocator's blocks come from: the heap, unless its user names a source of its own.
struct HeapLargeBlocks {
    static void* allocate(std::size_t bytes, std::size_t align) { return AllocateLargeBlock(bytes, align); }
    static void release(void* p, std::size_t bytes, std::size_t align) { ReleaseLargeBlock(p, bytes, align); }
};

// The allocator of vectors whose large buffers start on huge pages and are advised.
template <class T, class Blocks = HeapLargeBlocks>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(LargePageAllocator<U, Blocks> const&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(Blocks::allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) { Blocks::release(p, n * sizeof(T), alignof(T)); }
    template <class U>
    bool operator==(LargePageAllocator<U, Blocks> const&) const
    {
        return true;
    }
};

template <class T>
using LargeVector = std::vector<T, LargePageAllocator<T>>;

}  // namespace Ky
