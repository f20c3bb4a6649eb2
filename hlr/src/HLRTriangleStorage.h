#pragma once
// Helpers for filling the large model arrays on all threads with a result that does not depend on their number.
#include <algorithm>
#include <cstddef>
#include <vector>
#include "kyfoundation/ParallelPolicy.h"

namespace KyHLR::Storage {

// Arrays below this size are filled on the calling thread: starting the threads would cost more.
constexpr std::size_t kParallelItems = 16384;

// Writes one byte into every page of the vector's spare capacity, on all threads. The first touch of a fresh page
// is expensive; done here in parallel, the serial construction that follows runs at memory speed.
template <class T, class A>
void touchSpareCapacity(std::vector<T, A>& v)
{
    constexpr std::size_t page = 4096;
    std::size_t const bytes = (v.capacity() - v.size()) * sizeof(T);
    if (bytes < kParallelItems * 16) return;
    auto* const first = reinterpret_cast<unsigned char*>(v.data() + v.size());
    long const pages = static_cast<long>(bytes / page);
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(bytes, kParallelItems * 16))
    for (long k = 0; k < pages; ++k) first[static_cast<std::size_t>(k) * page] = 0;
}

// Reserves exactly n elements on touched pages and constructs them, ready to be set item by item in parallel.
template <class T, class A>
void resizeForParallelFill(std::vector<T, A>& v, std::size_t n)
{
    v.reserve(n);
    touchSpareCapacity(v);
    v.resize(n);
}

// Runs body(k) for k in [0, n), on all threads when n is large; each k must write only its own items.
template <class Body>
void forEachIndex(std::size_t n, Body const& body, bool parallel)
{
    long const count = static_cast<long>(n);
#pragma omp parallel for schedule(static) if (parallel && Ky::Parallel::Worth(n, 2))
    for (long k = 0; k < count; ++k) body(static_cast<std::size_t>(k));
}

template <class Body>
void forEachIndex(std::size_t n, Body const& body)
{
    forEachIndex(n, body, n >= kParallelItems);
}

// Builds the n elements of an empty vector whose allocator leaves sized elements unbuilt: element k from make(k),
// on all threads.
template <class T, class A, class Make>
void constructInParallel(std::vector<T, A>& v, std::size_t n, Make const& make)
{
    v.reserve(n);
    v.resize(n);  // builds nothing
    forEachIndex(n, [&](std::size_t k) { ::new (static_cast<void*>(v.data() + k)) T(make(k)); });
}

// Folds [0, n) in fixed blocks on all threads, then the block results in block order: add(result, k) folds item
// k, merge(result, blockResult) folds a block. As the blocks do not depend on the number of threads, neither does
// the result; for an order-keeping fold (box growth) it equals the serial one.
template <class R, class Add, class Merge>
R foldInBlocks(std::size_t n, R const& empty, Add const& add, Merge const& merge)
{
    constexpr std::size_t block = 8192;
    std::size_t const blocks = (n + block - 1) / block;
    std::vector<R> partial(blocks, empty);
    forEachIndex(
        blocks,
        [&](std::size_t b) {
            std::size_t const end = std::min(n, (b + 1) * block);
            for (std::size_t k = b * block; k < end; ++k) add(partial[b], k);
        },
        n >= kParallelItems);
    R result = empty;
    for (R const& p : partial) merge(result, p);
    return result;
}

// The items of [0, n) that keep(k) selects, numbered in order; counted on all threads in fixed blocks.
class Selection {
public:
    template <class Keep>
    Selection(std::size_t n, Keep const& keep) : m_n(n), m_offsets((n + kBlock - 1) / kBlock + 1, 0)
    {
        forEachIndex(
            blocks(),
            [&](std::size_t b) {
                std::size_t count = 0;
                for (std::size_t k = b * kBlock, end = std::min(n, (b + 1) * kBlock); k < end; ++k)
                    count += keep(k) ? 1 : 0;
                m_offsets[b + 1] = count;
            },
            n >= kParallelItems);
        for (std::size_t b = 0; b < blocks(); ++b) m_offsets[b + 1] += m_offsets[b];
    }
    std::size_t size() const { return m_offsets.back(); }
    // Calls emit(k, number) for every selected item, on all threads; keep must answer as it did when counting.
    template <class Keep, class Emit>
    void forEach(Keep const& keep, Emit const& emit) const
    {
        forEachIndex(
            blocks(),
            [&](std::size_t b) {
                std::size_t number = m_offsets[b];
                for (std::size_t k = b * kBlock, end = std::min(m_n, (b + 1) * kBlock); k < end; ++k)
                    if (keep(k)) emit(k, number++);
            },
            m_n >= kParallelItems);
    }

private:
    static constexpr std::size_t kBlock = 8192;
    std::size_t blocks() const { return m_offsets.size() - 1; }
    std::size_t m_n;
    std::vector<std::size_t> m_offsets;
};

}  // namespace KyHLR::Storage
