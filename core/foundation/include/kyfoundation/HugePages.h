#pragma once
// Large arrays on huge pages. A fresh page costs a fault on first touch; for arrays of tens of megabytes the faults
// cost more than the work done on the memory (far more on a virtual machine), and a 2 MB page takes one fault where
// 4 KB pages take 512. Advisory: where the kernel has no huge pages the memory works as before.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace Ky {

// Asks for huge pages on the whole 2 MB extents inside [data, data + bytes); call it before the memory is touched.
inline void AdviseHugePages(void* data, std::size_t bytes)
{
    constexpr std::uintptr_t huge = std::uintptr_t{1} << 21;
    if (bytes < 2 * huge) return;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// An empty vector sized to n value-initialized elements, its storage advised before the elements are written.
template <class T, class A>
void ResizeOnHugePages(std::vector<T, A>& v, std::size_t n)
{
    if (v.empty() && v.capacity() < n) {
        v.reserve(n);
        AdviseHugePages(v.data(), n * sizeof(T));
    }
    v.resize(n);
}

// n uninitialized elements, advised before the caller writes them.
template <class T>
std::unique_ptr<T[]> NewOnHugePages(std::size_t n)
{
    static_assert(std::is_trivially_default_constructible_v<T>);
    std::unique_ptr<T[]> p(new T[n]);
    AdviseHugePages(p.get(), n * sizeof(T));
    return p;
}

}  // namespace Ky
