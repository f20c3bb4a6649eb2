#pragma once
// Large blocks freed while a request runs, kept for that request's later large allocations: the system would
// otherwise take the pages back and the next large array would fault in and clear fresh ones, which costs about as
// much as filling them. A block is kept only while the request is open, until it stops keeping, and is handed to
// one owner at a time; what the request has not reused goes back to the system then.
//
// Every block is mapped straight from the system in whole huge pages and starts on one, so a kept block can be cut:
// its front serves a smaller allocation and its rest stays kept, and each piece goes back on its own. The heap could
// do neither, and whether it maps a block at all depends on what it freed last.
#include <cstddef>

namespace WindowQuery::Imple {

class LargeBlockCache {
public:
    // Blocks are mapped and kept in whole units of this.
    static constexpr std::size_t kSmallestBlock = std::size_t(2) << 20;
    // The room that a block of bytes takes.
    static constexpr std::size_t extent(std::size_t bytes)
    {
        return (bytes + kSmallestBlock - 1) & ~(kSmallestBlock - 1);
    }

    // A block of at least bytes: a kept one's front while a request keeps, else fresh. Throws std::bad_alloc.
    static void* allocate(std::size_t bytes);
    // Keeps a block from allocate while a request keeps, else hands it back to the system.
    static void release(void* p, std::size_t bytes);

    // The front of the smallest kept block that fits, or null; its pages past bytes go back to the system.
    static void* take(std::size_t bytes);
    // For an owner that can use any room from least to most bytes: the front of the smallest kept block of at
    // least least bytes, up to most bytes of it, or null; taken says how many bytes (whole units).
    static void* takeUpTo(std::size_t least, std::size_t most, std::size_t& taken);

    static std::size_t keptBytes();
    static std::size_t keptBlocks();

    // The request's scope: opening and closing nest; every close hands all kept blocks back.
    static void open();
    static void close();
    // Hands the kept blocks back now and keeps no more until every open request has closed: for the part of a
    // request whose memory grows by other means, beside which kept blocks would only add to its peak. Returns
    // whether any block went back.
    static bool stopKeeping();
};

// One request's scope of block reuse.
class LargeBlockRequest {
public:
    LargeBlockRequest() { LargeBlockCache::open(); }
    ~LargeBlockRequest() { LargeBlockCache::close(); }
    LargeBlockRequest(LargeBlockRequest const&) = delete;
    LargeBlockRequest& operator=(LargeBlockRequest const&) = delete;
};

}  // namespace WindowQuery::Imple
