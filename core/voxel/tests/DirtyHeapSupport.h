#pragma once
// Freed heap left holding a byte pattern, for results that must not depend on the memory they get.
#include <cstddef>
#include <cstring>
#include <memory>

namespace KyVoxelTest {

// Leaves `bytes` (at most 24 MiB) of freed heap holding `pattern`, so that the next allocations
// of up to that size come back dirty rather than as fresh zero pages. A mapped block of 31 MiB is
// freed first: glibc then keeps smaller blocks on the heap instead of mapping them.
inline void DirtyHeap(unsigned char pattern, std::size_t bytes = std::size_t{24} << 20)
{
    for (std::size_t size : {std::size_t{31} << 20, bytes}) {
        std::unique_ptr<unsigned char[]> block(new unsigned char[size]);
        std::memset(block.get(), pattern, size);
        asm volatile("" : : "r"(block.get()) : "memory");
    }
}

}  // namespace KyVoxelTest
