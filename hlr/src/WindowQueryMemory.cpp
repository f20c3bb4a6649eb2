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

std::byte* Arena::allocateBytes(std::size_t bytes)
{
    bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (bytes > m_left) {
        std::size_t const large = GetLargePageMinimum();
        std::size_t const size = (std::max(bytes, kBlockBytes) + large - 1) / large * large;
        void* const base = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE | MEM_LARGE_PAGES, PAGE_READWRITE);
        if (!base) throw std::bad_alloc();
        m_blocks.push_back({base, size});
        m_next = static_cast<std::byte*>(base);
        m_left = size;
    }
    std::byte* const at = m_next;
    m_next += bytes;
    m_left -= bytes;
    m_used += bytes;
    return at;
}

}  // namespace WindowQuery::Imple
