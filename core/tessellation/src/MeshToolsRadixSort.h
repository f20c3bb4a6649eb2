#pragma once
// A stable parallel radix sort of 64-bit values by a range of their bits, for the mesh tools' large key sorts:
// a million-triangle mesh sorts its three million edge keys in a few passes instead of a comparison sort.
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "MeshToolsParallel.h"

namespace Ky {

// Sorts values ascending by bits [low, high), keeping the order of values equal there.
inline void RadixSortBits(std::vector<std::uint64_t>& values, int low, int high)
{
    constexpr int kDigitBits = 11;
    constexpr std::size_t kBuckets = std::size_t(1) << kDigitBits;
    const std::int64_t n = std::int64_t(values.size());
    if (n < 2 || high <= low) return;
    const int threads = n > kMeshToolsParallelMinimum ? std::max(1, omp_get_max_threads()) : 1;
    std::vector<std::uint64_t> buffer(values.size());
    std::vector<std::size_t> counts(std::size_t(threads) * kBuckets);
    for (int shift = low; shift < high; shift += kDigitBits) {
        const int bits = std::min(kDigitBits, high - shift);
        const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
        std::fill(counts.begin(), counts.end(), 0);
#pragma omp parallel num_threads(threads)
        {
            const int t = omp_get_thread_num();
            const int used = omp_get_num_threads();
            const std::int64_t begin = n * t / used, end = n * (t + 1) / used;
            std::size_t* count = counts.data() + std::size_t(t) * kBuckets;
            for (std::int64_t i = begin; i < end; ++i) ++count[(values[i] >> shift) & mask];
#pragma omp barrier
#pragma omp single
            {
                std::size_t offset = 0;
                for (std::size_t d = 0; d <= mask; ++d)
                    for (int k = 0; k < used; ++k) {
                        std::size_t& c = counts[std::size_t(k) * kBuckets + d];
                        const std::size_t here = c;
                        c = offset;
                        offset += here;
                    }
            }
            for (std::int64_t i = begin; i < end; ++i) buffer[count[(values[i] >> shift) & mask]++] = values[i];
        }
        values.swap(buffer);
    }
}

}  // namespace Ky
