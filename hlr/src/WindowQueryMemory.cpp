#include <algorithm>
#include <new>

#include "kyhlr/LargeBlockCache.h"
#include "kyhlr/WindowQuery.h"

namespace WindowQuery::Imple {

namespace {

// Large enough that few blocks are mapped, small enough that a small tree does not hold much unused.
constexpr std::size_t kBlockBytes = std::size_t(8) << 20;

}  // namespace

Arena::~Arena()
{
    for (Block const& b : m_blocks) LargeBlockCache::release(b.base, b.size);
}

void* mapScratch(std::size_t bytes)
{
    return LargeBlockCache::allocate(bytes);
}

void unmapScratch(void* p, std::size_t bytes)
{
    LargeBlockCache::release(p, bytes);
}

std::byte* Arena::allocateBytes(std::size_t bytes)
{
    bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
    std::lock_guard<std::mutex> lock(m_mutex);
    auto block = std::find_if(m_blocks.begin(), m_blocks.end(), [bytes](Block const& b) { return b.left >= bytes; });
    if (block == m_blocks.end()) {
        std::size_t const full = LargeBlockCache::extent(std::max(bytes, kBlockBytes));
        m_blocks.reserve(m_blocks.size() + 1);  // before mapping, so that recording the block cannot throw
        // While the request keeps blocks, room that it freed, whose pages are already there: the smallest kept
        // block that fits, up to a full block of it, so that small ones such as a worker's given-back scratch serve.
        std::size_t size = 0;
        void* base = LargeBlockCache::takeUpTo(bytes, full, size);
        if (!base) base = LargeBlockCache::allocate(size = full);
        block = m_blocks.insert(m_blocks.end(), {base, size, static_cast<std::byte*>(base), size});
    }
    std::byte* const at = block->next;
    block->next += bytes;
    block->left -= bytes;
    m_used += bytes;
    return at;
}

}  // namespace WindowQuery::Imple
