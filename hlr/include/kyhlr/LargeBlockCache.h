#pragma once
// Large blocks freed while a request runs, kept for that request's later large allocations: the system would
// otherwise take the pages back and the next large array would fault in and clear fresh ones, which costs about as
// much as filling them. A block is kept only while the request is open, until it stops keeping, and is handed to
// one owner at a time; what the request has not reused goes back to the system then.
#include <cstddef>

namespace WindowQuery::Imple {

class LargeBlockCache {
public:
    // Blocks smaller than this are never kept: they come and go through the heap cheaply.
    static constexpr std::size_t kSmallestBlock = std::size_t(2) << 20;

    // A kept block of at least bytes (the best fit), or null. Pages past the first bytes are handed back.
    static void* take(std::size_t bytes);
    // Keeps a freed block of bytes if a request is open; false when the caller must free it.
    static bool keep(void* p, std::size_t bytes);
    // Counts a block of bytes the allocator got from the system while a request is open.
    static void noteFresh(std::size_t bytes);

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
