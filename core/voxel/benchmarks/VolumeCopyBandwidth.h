#pragma once
// The memory-bandwidth bound of the voxel benchmarks: read plus written bytes per second of a
// parallel copy of volumes that no cache holds. A repeated copy of one 256^3 volume is not that:
// it reported 160 GB/s for floats (128 MiB with the copy) and 540 GB/s for bytes (32 MiB), which
// only caches give on this host (one thread's copy falls from 68 to 21 GB/s past 16 MiB, and the
// eight threads' caches together hold tens of MiB). So volumes go round a ring whose footprint is
// well past every cache, each timed step taking the next one; sources hold written values (no
// shared zero page) and destinations are written once before anything is timed (no page faults
// in the copy).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <kyvoxel/KyaVoxel.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace KyVoxelBench {

// The ring's footprint: far beyond the caches of 8 threads (at most 8 x 16 MiB of L3).
constexpr std::size_t kRingBytes = std::size_t{1} << 30;

// Volumes of `bytes` each that fill the ring, at least two.
inline std::size_t RingLength(std::size_t bytes)
{
    return std::max<std::size_t>(2, (kRingBytes + bytes - 1) / std::max<std::size_t>(bytes, 1));
}

// An n^3 volume of pseudo-random values below 251, written on all threads.
template <class T>
std::shared_ptr<Ky::KyaVoxel<T, 1>> MakeFilledVolume(std::size_t n)
{
    auto voxel = Ky::MakeVoxel<T, 1>();
    voxel->ResizeForOverwrite({n, n, n});
    T* values = voxel->GetArray().data();
    const std::size_t count = voxel->GetArray().num_elements();
#pragma omp parallel for schedule(static)
    for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<T>((i * 2654435761u >> 7) % 251);
    return voxel;
}

template <class T>
struct VolumePair {
    std::shared_ptr<Ky::KyaVoxel<T, 1>> source, target;
};

// Enough pairs of n^3 volumes to fill the ring; both halves written.
template <class T>
std::vector<VolumePair<T>> MakeVolumeRing(std::size_t n)
{
    std::vector<VolumePair<T>> ring(RingLength(2 * n * n * n * sizeof(T)));
    for (auto& pair : ring) pair = {MakeFilledVolume<T>(n), MakeFilledVolume<T>(n)};
    return ring;
}

// Each thread copies its contiguous share of the bytes.
inline void ParallelCopy(void* to, const void* from, std::size_t bytes, int threads)
{
#pragma omp parallel num_threads(threads)
    {
        const std::size_t t = std::size_t(omp_get_thread_num()), count = std::size_t(omp_get_num_threads());
        const std::size_t first = bytes * t / count, last = bytes * (t + 1) / count;
        std::memcpy(static_cast<char*>(to) + first, static_cast<const char*>(from) + first, last - first);
    }
}

template <class T>
std::size_t VolumeBytes(const VolumePair<T>& pair)
{
    return pair.source->GetArray().num_elements() * sizeof(T);
}

// Read plus written bytes per second of one copy per pair round the ring, the best of `rounds`.
template <class T>
double MeasureCopyBandwidth(const std::vector<VolumePair<T>>& ring, int threads, int rounds)
{
    using Clock = std::chrono::steady_clock;
    double best = 0.0;
    for (int round = 0; round < rounds; ++round)
        for (const auto& pair : ring) {
            const std::size_t bytes = VolumeBytes(pair);
            const auto start = Clock::now();
            ParallelCopy(pair.target->GetArray().data(), pair.source->GetArray().data(), bytes, threads);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            benchmark::DoNotOptimize(pair.target->GetArray().data());
            best = std::max(best, 2.0 * double(bytes) / seconds);
        }
    return best;
}

// A benchmark's timed loop of copies round a ring of n^3 volumes, with their bytes/s.
template <class T>
void TimeVolumeCopies(benchmark::State& state, std::size_t n, int threads)
{
    const auto ring = MakeVolumeRing<T>(n);
    const std::size_t bytes = n * n * n * sizeof(T);
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& pair = ring[next++ % ring.size()];
        ParallelCopy(pair.target->GetArray().data(), pair.source->GetArray().data(), bytes, threads);
        benchmark::ClobberMemory();
    }
    state.counters["bytes/s"] = benchmark::Counter(2.0 * double(bytes), benchmark::Counter::kIsIterationInvariantRate);
}

// The 8-thread copy bandwidth of n^3 volumes of T, measured once per process.
template <class T>
double CopyBandwidth(std::size_t n)
{
    static std::map<std::size_t, double> measured;
    auto found = measured.find(n);
    if (found == measured.end()) found = measured.emplace(n, MeasureCopyBandwidth(MakeVolumeRing<T>(n), 8, 3)).first;
    return found->second;
}

}  // namespace KyVoxelBench
