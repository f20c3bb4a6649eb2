#include "kyhlr/LargeBlockCache.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace WindowQuery::Imple {

namespace {

// The kept blocks by size, and the request's large-block bytes: live counts those in use since the request opened
// (it goes below zero when older blocks are freed), highest its highest value. Kept and live bytes together never
// pass highest, so keeping blocks never raises the request's peak above what it would have been without them.
struct Kept {
    std::mutex mutex;
    std::multimap<std::size_t, void*> blocks;
    std::size_t bytes = 0;
    int openRequests = 0;
    bool keeping = false;
    std::int64_t live = 0;
    std::int64_t highest = 0;
};

Kept& kept()
{
    static Kept k;
    return k;
}

// A kept block is nobody's: under the address sanitizer, touching it is an error until it is handed out again.
void markKept([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
}

void markHandedOut([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
}

// A fresh block of whole huge pages starting on one, of which the owner uses the first bytes; the pages come when
// first touched. Only the huge pages wholly inside those bytes are advised: the system may otherwise fill a tail
// page that the owner barely touches, or never, into a whole huge one.
void* mapBlock(std::size_t extent, [[maybe_unused]] std::size_t bytes)
{
    std::size_t const unit = LargeBlockCache::kSmallestBlock, padded = extent + unit;
    void* const raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    auto const start = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t const at = (start + unit - 1) & ~(std::uintptr_t(unit) - 1), end = at + extent;
    if (at > start) munmap(raw, at - start);
    if (start + padded > end) munmap(reinterpret_cast<void*>(end), start + padded - end);
#if defined(MADV_HUGEPAGE)
    if (bytes >= unit) madvise(reinterpret_cast<void*>(at), bytes & ~(unit - 1), MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(at);
}

void unmapBlock(void* p, std::size_t extent)
{
    markHandedOut(p, extent);
    munmap(p, extent);
}

// Hands the pages of [begin, end) that lie wholly inside it back to the system; the range stays the owner's.
void discardPages(char* begin, char* end)
{
#if defined(MADV_DONTNEED)
    auto const page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    auto const from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    auto const to = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
    (void)begin;
    (void)end;
#endif
}

// Counts a fresh block of extent in the request's live bytes, first dropping kept blocks until it fits under the
// highest mark: the smallest that covers the excess, or else the largest.
void noteFresh(Kept& k, std::size_t extent)
{
    std::multimap<std::size_t, void*> dropped;
    {
        std::lock_guard lock(k.mutex);
        if (!k.keeping) return;
        auto const fresh = static_cast<std::int64_t>(extent);
        while (!k.blocks.empty()) {
            std::int64_t const excess = k.live + static_cast<std::int64_t>(k.bytes) + fresh - k.highest;
            if (excess <= 0) break;
            auto it = k.blocks.lower_bound(static_cast<std::size_t>(excess));
            if (it == k.blocks.end()) it = std::prev(k.blocks.end());
            k.bytes -= it->first;
            dropped.insert(k.blocks.extract(it));
        }
        k.live += fresh;
        if (k.live > k.highest) k.highest = k.live;
    }
    for (auto const& [size, p] : dropped) unmapBlock(p, size);
}

}  // namespace

void* LargeBlockCache::takeUpTo(std::size_t least, std::size_t most, std::size_t& taken)
{
    Kept& k = kept();
    char* p = nullptr;
    {
        std::lock_guard lock(k.mutex);
        if (!k.keeping) return nullptr;
        auto const it = k.blocks.lower_bound(extent(least));
        if (it == k.blocks.end()) return nullptr;
        p = static_cast<char*>(it->second);
        taken = std::min(it->first, std::max(extent(most), extent(least)));
        // The rest of a larger block stays kept, in the same map node, so that cutting cannot fail.
        auto node = k.blocks.extract(it);
        if (node.key() > taken) {
            node.key() -= taken;
            node.mapped() = p + taken;
            k.blocks.insert(std::move(node));
        }
        k.bytes -= taken;
        k.live += static_cast<std::int64_t>(taken);
        if (k.live > k.highest) k.highest = k.live;
    }
    markHandedOut(p, taken);
    return p;
}

void* LargeBlockCache::take(std::size_t bytes)
{
    std::size_t taken = 0;
    char* const p = static_cast<char*>(takeUpTo(bytes, bytes, taken));
    if (!p) return nullptr;
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(p + bytes, taken - bytes);  // past the owner's end
#endif
    discardPages(p + bytes, p + taken);
    return p;
}

void* LargeBlockCache::allocate(std::size_t bytes)
{
    if (void* p = take(bytes)) return p;
    std::size_t const need = extent(bytes);
    noteFresh(kept(), need);
    void* const p = mapBlock(need, bytes);
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + bytes, need - bytes);  // past the owner's end
#endif
    return p;
}

void LargeBlockCache::release(void* p, std::size_t bytes)
{
    Kept& k = kept();
    std::size_t const need = extent(bytes);
    {
        std::lock_guard lock(k.mutex);
        if (k.keeping) {
            try {
                k.blocks.emplace(need, p);
                k.bytes += need;
                k.live -= static_cast<std::int64_t>(need);
                markKept(p, need);
                return;
            } catch (std::bad_alloc const&) {
            }
        }
    }
    unmapBlock(p, need);
}

std::size_t LargeBlockCache::keptBytes()
{
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    return k.bytes;
}

std::size_t LargeBlockCache::keptBlocks()
{
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    return k.blocks.size();
}

void LargeBlockCache::open()
{
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    if (k.openRequests++ > 0) return;
    k.live = k.highest = 0;
    k.keeping = true;
}

namespace {

// Returns whether any block went back.
bool handBack(Kept& k, bool stop)
{
    std::multimap<std::size_t, void*> blocks;
    {
        std::lock_guard lock(k.mutex);
        if (stop) k.keeping = false;
        blocks.swap(k.blocks);
        k.bytes = 0;
    }
    for (auto const& [size, p] : blocks) unmapBlock(p, size);
    return !blocks.empty();
}

}  // namespace

void LargeBlockCache::close()
{
    Kept& k = kept();
    {
        std::lock_guard lock(k.mutex);
        if (--k.openRequests == 0) k.keeping = false;
    }
    handBack(k, false);
}

bool LargeBlockCache::stopKeeping()
{
    return handBack(kept(), true);
}

}  // namespace WindowQuery::Imple
