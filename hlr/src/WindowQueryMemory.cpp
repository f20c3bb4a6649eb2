#include <algorithm>
#include <new>

#include "kyhlr/WindowQuery.h"
#include "kywin32/VirtualMemory.h"

namespace WindowQuery::Imple {

namespace {

// Large enough that few blocks are mapped, small enough that a small tree does not hold much unused.
constexpr std::size_t kBlockBytes = std::size_t(8) << 20;

}  // namespace

Arena::~Arena()
{
    for (Block const& b : m_blocks) VirtualFree(b.base, 0, MEM_RELEASE);
}

void* mapScratch(std::size_t bytes)
{
    std::size_t const large = GetLargePageMinimum();
    void* const p = VirtualAlloc(nullptr, (bytes + large - 1) / large * large, MEM_COMMIT | MEM_RESERVE | MEM_LARGE_PAGES,
                                 PAGE_READWRITE);
    if (!p) throw std::bad_alloc();
    return p;
}

void unmapScratch(void* p) { VirtualFree(p, 0, MEM_RELEASE); }

std::byte* Arena::allocateBytes(std::size_t bytes)
{
    bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
    std::lock_guard<std::mutex> lock(m_mutex);
    auto block = std::find_if(m_blocks.begin(), m_blocks.end(), [bytes](Block const& b) { return b.left >= bytes; });
    if (block == m_blocks.end()) {
        std::size_t const large = GetLargePageMinimum();
        std::size_t const size = (std::max(bytes, kBlockBytes) + large - 1) / large * large;
        m_blocks.reserve(m_blocks.size() + 1);  // before mapping, so that recording the block cannot throw
        void* const base = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE | MEM_LARGE_PAGES, PAGE_READWRITE);
        if (!base) throw std::bad_alloc();
        block = m_blocks.insert(m_blocks.end(), {base, size, static_cast<std::byte*>(base), size});
    }
    std::byte* const at = block->next;
    block->next += bytes;
    block->left -= bytes;
    m_used += bytes;
    return at;
}

}  // namespace WindowQuery::Imple
