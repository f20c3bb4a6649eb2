// Dense conversion of the octree of a 256^3 field of nested spherical shells 8 voxels thick
// (depth 8, uniform blocks merged): ConvertVolume and ConvertSegmentByHighestValue at depths 8, 6
// and 4 on 1 and 8 threads. The segment case keeps its leaf-id cache between iterations, as a
// repeated conversion at one depth does; the node count is reported as a counter.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <kyvoxel/KyaOctreeVoxel.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr unsigned kDepth = 8;

// Builds the octree as a flat array with the root at index 0. An entry holds either a leaf's value
// or the negated index of the first of its eight children.
std::vector<Ky::Stored::Octant> ShellOctants()
{
    const std::size_t n = std::size_t(1) << kDepth;
    std::vector<float> field(n * n * n);
    const double c = n / 2.0;
    for (std::size_t z = 0; z < n; ++z)
        for (std::size_t y = 0; y < n; ++y)
            for (std::size_t x = 0; x < n; ++x) {
                // Distances are taken from voxel centres, with c = 128. The innermost voxels give
                // 0.87 / 8, so shell 0; the corner voxels give 220.8 / 8, so shell 27.
                const double dx = x + 0.5 - c, dy = y + 0.5 - c, dz = z + 0.5 - c;
                field[x + n * (y + n * z)] = std::floor(std::sqrt(dx * dx + dy * dy + dz * dz) / 8.0);
            }
    std::vector<Ky::Stored::Octant> octants(1);
    struct Builder {
        const std::vector<float>& field;
        std::size_t n;
        std::vector<Ky::Stored::Octant>& octants;
        // Recursion ends at size 1 at the latest, since a single voxel is always uniform.
        void Fill(std::size_t index, std::size_t x0, std::size_t y0, std::size_t z0, std::size_t size)
        {
            const float first = field[x0 + n * (y0 + n * z0)];
            bool uniform = true;
            for (std::size_t z = z0; z < z0 + size && uniform; ++z)
                for (std::size_t y = y0; y < y0 + size && uniform; ++y)
                    for (std::size_t x = x0; x < x0 + size && uniform; ++x)
                        uniform = field[x + n * (y + n * z)] == first;
            if (uniform) {
                std::int32_t code;
                // The float's bits are stored as an integer. Shell values are not negative, so the
                // sign bit is clear and the code cannot be mistaken for a child link: 1.0f becomes
                // 1065353216.
                std::memcpy(&code, &first, sizeof code);
                octants[index] = Ky::Stored::Octant(code);
                return;
            }
            const std::size_t child = octants.size();
            // All eight siblings are reserved before descending, so they stay contiguous while
            // deeper blocks are appended. The resize may move the array, which is why entries are
            // addressed by index.
            octants.resize(child + 8);
            // The root occupies index 0, so child is at least 1 and the link is always negative;
            // the root's own link is -1.
            octants[index] = Ky::Stored::Octant(-static_cast<int>(child));
            const std::size_t h = size / 2;
            // Bits 0, 1 and 2 of k select the upper half in x, y and z: k = 5 is upper in x and z,
            // lower in y.
            for (std::size_t k = 0; k < 8; ++k)
                Fill(child + k, x0 + (k & 1) * h, y0 + ((k >> 1) & 1) * h, z0 + ((k >> 2) & 1) * h, h);
        }
    } builder{field, n, octants};
    builder.Fill(0, 0, 0, 0, n);
    return octants;
}

std::shared_ptr<Ky::KyaOctreeVoxel> Store()
{
    // Built once, on first use, and shared by all benchmark runs.
    static const std::shared_ptr<Ky::KyaOctreeVoxel> store = [] {
        Ky::Stored::OctreeParamter p{};
        auto s = Ky::KyaOctreeVoxel::New<Ky::OctreeLeafSegmentType>(p, ShellOctants());
        std::vector<Ky::Stored::OctantSegment> segments;
        // One segment per leaf, in leaf order, so the leaves must exist first. Adding 1 maps
        // shells 0 to 27 to ids 1 to 28.
        for (const auto& leaf : boost::any_cast<const std::vector<Ky::OctreeLeafSegmentType>&>(s->GetLeaves()))
            segments.push_back({static_cast<std::uint16_t>(leaf.value + 1)});
        s->SetSegments(segments);
        return s;
    }();
    return store;
}

void BM_ConvertVolume(benchmark::State& state)
{
    auto store = Store();
    omp_set_num_threads(static_cast<int>(state.range(1)));
    // Declared outside the timed loop, so the same output array is passed to every iteration.
    boost::multi_array<float, 3> out;
    for (auto _ : state) {
        store->ConvertVolume(out, static_cast<unsigned char>(state.range(0)));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["nodes"] = double(store->GetNodes().size());
}

void BM_ConvertSegment(benchmark::State& state)
{
    auto store = Store();
    omp_set_num_threads(static_cast<int>(state.range(1)));
    boost::multi_array<unsigned short, 3> out;
    for (auto _ : state) {
        store->ConvertSegmentByHighestValue(out, static_cast<unsigned char>(state.range(0)));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["nodes"] = double(store->GetNodes().size());
}

}  // namespace

// Six runs: three depths by two thread counts. Wall time is used because the main thread's CPU
// time would miss work done by the other threads.
BENCHMARK(BM_ConvertVolume)->ArgsProduct({{8, 6, 4}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertSegment)->ArgsProduct({{8, 6, 4}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();
