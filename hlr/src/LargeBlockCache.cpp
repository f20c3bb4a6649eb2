#include "kyhlr/LargeBlockCache.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

#include "kyhlr/LargePageAllocator.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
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

void freeBlock(void* p, std::size_t bytes)
{
    markHandedOut(p, bytes);
    Ky::ReleaseLargeBlock(p, bytes, Ky::kHugePageSize);
}

// Hands the pages of [begin, end) that lie wholly inside it back to the system; the range stays the owner's.
void discardPages(char* begin, char* end)
{
#if defined(__linux__) && defined(MADV_DONTNEED)
    auto const page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    auto const from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    auto const to = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
    (void)begin;
    (void)end;
#endif
}

}  // namespace

void* LargeBlockCache::take(std::size_t bytes)
{
    Kept& k = kept();
    void* p = nullptr;
    std::size_t size = 0;
    {
        std::lock_guard lock(k.mutex);
        if (!k.keeping) return nullptr;
        auto const it = k.blocks.lower_bound(bytes);
        if (it == k.blocks.end()) return nullptr;
        size = it->first;
        p = it->second;
        k.blocks.erase(it);
        k.bytes -= size;
        k.live += static_cast<std::int64_t>(bytes);
        if (k.live > k.highest) k.highest = k.live;
    }
    markHandedOut(p, bytes);
    if (size > bytes) discardPages(static_cast<char*>(p) + bytes, static_cast<char*>(p) + size);
    return p;
}

bool LargeBlockCache::keep(void* p, std::size_t bytes)
{
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    if (!k.keeping) return false;
    try {
        k.blocks.emplace(bytes, p);
    } catch (std::bad_alloc const&) {
        return false;
    }
    k.bytes += bytes;
    k.live -= static_cast<std::int64_t>(bytes);
    markKept(p, bytes);
    return true;
}

void LargeBlockCache::noteFresh(std::size_t bytes)
{
    Kept& k = kept();
    std::multimap<std::size_t, void*> dropped;
    {
        std::lock_guard lock(k.mutex);
        if (!k.keeping) return;
        auto const fresh = static_cast<std::int64_t>(bytes);
        // Drops kept blocks until the fresh one fits under the highest mark: the smallest that covers the excess,
        // or else the largest.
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
    for (auto const& [size, p] : dropped) freeBlock(p, size);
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
    for (auto const& [size, p] : blocks) freeBlock(p, size);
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

bool LargeBlockCache::stopKeeping() { return handBack(kept(), true); }

}  // namespace WindowQuery::Imple
