#pragma once
// The parallel loops of one upsampling pass and the wrappers that fork them: one loop nest for
// the three kinds, the kind giving the line sampler (byte copy, linear interpolator, spline).
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include <omp.h>

#include "kyfoundation/ParallelPolicy.h"
#include "kyrender/VoxelTypes.h"
#include "kyvoxel/VoxelInterpolator.h"
#include "kyvoxel/VoxelSpline.h"

namespace Ky {

namespace detail {

// A whole element moved as bytes: the nearest pass exists once per element size.
template <std::size_t Size>
struct VoxelBytes {
    unsigned char bytes[Size];
};

KY_VOXEL_INLINE std::size_t AxisStep(const std::array<std::size_t, 3>& extents, std::size_t axis)
{
    return axis == 0 ? 1 : axis == 1 ? extents[0] : extents[0] * extents[1];
}

// Copies the voxel whose cell holds x, held within the centres of the line.
template <class E>
class NearestLineSampler {
public:
    NearestLineSampler(const E* line, std::size_t axis, const std::array<std::size_t, 3>& extents)
        : m_line(line), m_step(AxisStep(extents, axis)), m_limit(static_cast<double>(extents[axis]) - 0.5)
    {
    }
    KY_VOXEL_INLINE void Store(double x, E* out) const
    {
        std::memcpy(static_cast<void*>(out), static_cast<const void*>(m_line + Source(x, m_limit) * m_step), sizeof(E));
    }
    // Passes along y and z: one position serves a whole row of lines lying side by side along x.
    static constexpr bool kRowWise = true;
    KY_VOXEL_INLINE static void StoreRow(const E* plane, std::size_t step, double limit, double x, E* out,
                                         std::size_t count)
    {
        std::memcpy(static_cast<void*>(out), static_cast<const void*>(plane + Source(x, limit) * step),
                    count * sizeof(E));
    }

    // The voxel Store copies for x on a line of n voxels.
    KY_VOXEL_INLINE static std::uint64_t SourceVoxel(double x, std::size_t n)
    {
        return Source(x, static_cast<double>(n) - 0.5);
    }

private:
    KY_VOXEL_INLINE static std::uint64_t Source(double x, double limit)
    {
        return x < 0.5 ? 0 : static_cast<std::uint64_t>(x >= limit ? limit : x);
    }

    const E* m_line;
    std::size_t m_step;
    double m_limit;
};

// BlendLinear of a[k] and b[k] for every k < channels with one weight t: r[k] from a[k] and b[k]
// as an integer channel's blend gives it (IncreaseVoxelLinearRow.cpp; unsigned char and short).
template <class C>
void BlendIntegerRow(const C* a, const C* b, double t, C* r, std::size_t channels);
// out[j] = BlendLinear of line[taps[j].base * step] and line[taps[j].partner * step] with
// taps[j].t for j < cells, for one-channel unsigned char and short voxels.
template <class C>
void BlendIntegerLine(const C* line, std::size_t step, const LinearTaps* taps, std::size_t cells, C* out);

// The same two rules for float channels, products and sum in double as BlendLinear forms them.
void BlendFloatRow(const float* a, const float* b, double t, float* r, std::size_t channels);
void BlendFloatLine(const float* line, const LinearTaps* taps, std::size_t cells, float* out);

// The cells of a pass's byte lines (contiguous along the pass axis) in blocks of 16, each blended from
// one window of 16 source voxels: its first voxel, the cells' two taps as indices into it and their
// weights times 64 (IncreaseVoxelLinearRow.cpp).
struct ByteLinePlan {
    static constexpr std::size_t kBlock = 16;
    std::vector<std::int32_t> windows;
    std::vector<unsigned char> taps, weights;  // 2 * kBlock per block
};
// False, and the plan unusable, when some block cannot go that way (weights of more fractional bits,
// taps farther apart, lines shorter than a window) or the processor lacks AVX2.
bool PlanByteLine(const LinearTaps* taps, std::size_t cells, std::size_t n, ByteLinePlan& plan);
// out[j] for j < cells as BlendIntegerLine gives it for a line of step 1 and the taps of the plan.
void BlendByteLine(const unsigned char* line, const ByteLinePlan& plan, const LinearTaps* taps, std::size_t cells,
                   unsigned char* out);

// The two-tap rule of the one-axis linear interpolator; a line of one voxel gives that voxel.
template <class E>
class LinearLineSampler {
public:
    LinearLineSampler(const E* line, std::size_t axis, const std::array<std::size_t, 3>& extents)
        : m_line(line, axis, extents)
    {
    }
    KY_VOXEL_INLINE void Store(double x, E* out) const { *out = m_line.OneAxisVoxelInterpolator<E, E, 1>::Sample(x); }
    // The same rule, the taps found once for a row of lines side by side along x.
    static constexpr bool kRowWise = true;
    KY_VOXEL_INLINE static void StoreRow(const E* plane, std::size_t step, double limit, double x, E* out,
                                         std::size_t count)
    {
        if (!(limit >= 1.5)) {
            for (std::size_t m = 0; m < count; ++m) out[m] = plane[m];
            return;
        }
        const LinearTaps taps = OneAxisLinearTaps(x, limit);
        const E* base = plane + static_cast<std::int64_t>(taps.base) * static_cast<std::int64_t>(step);
        const E* partner = plane + static_cast<std::int64_t>(taps.partner) * static_cast<std::int64_t>(step);
        BlendRow(base, partner, taps.t, out, count);
    }
    // out[m] = BlendLinear of base[m] and partner[m] with weight t, for m < count.
    KY_VOXEL_INLINE static void BlendRow(const E* base, const E* partner, double t, E* out, std::size_t count)
    {
        using Traits = VoxelElementTraits<E>;
        using C = typename Traits::Channel;
        // Every channel of the row has the same taps: the row is one run of channels.
        if constexpr (std::is_integral_v<C>) {
            BlendIntegerRow(reinterpret_cast<const C*>(base), reinterpret_cast<const C*>(partner), t,
                            reinterpret_cast<C*>(out), count * Traits::N);
            return;
        }
        if constexpr (std::is_same_v<C, float>) {
            BlendFloatRow(reinterpret_cast<const C*>(base), reinterpret_cast<const C*>(partner), t,
                          reinterpret_cast<C*>(out), count * Traits::N);
            return;
        }
        for (std::size_t m = 0; m < count; ++m) out[m] = BlendLinear<E, E>(base[m], partner[m], t);
    }

private:
    OneAxisVoxelInterpolator<E, E, 1> m_line;
};

// Factors up to this size get their quotients (k + 0.5) / f made once per pass.
inline constexpr std::size_t kAxisQuotientTableLimit = 1 << 16;
// Linear passes whose destination lines have up to this many cells find their taps once per pass.
inline constexpr std::size_t kAxisTapTableLimit = 1 << 20;

// The linear pass of lines of n voxels by a factor through the taps of every destination cell,
// found once (the one-axis rule, taps and weight as it finds them) for all the lines of a pass.
template <class E>
class LinearLineTable {
public:
    static bool Fits(std::size_t n, std::size_t factor) { return n >= 2 && n * factor <= kAxisTapTableLimit; }
    // `contiguous`: lines of step 1 written with step 1, as the passes along x read and write them.
    LinearLineTable(std::size_t n, std::size_t factor, const float* quotients, bool contiguous) : m_taps(n * factor)
    {
        const double limit = static_cast<double>(n) - 0.5;
        const float f = static_cast<float>(factor);
        for (std::size_t s = 0, j = 0; s < n; ++s)
            for (std::size_t k = 0; k < factor; ++k, ++j) {
                const float q = quotients ? quotients[k] : (static_cast<float>(k) + 0.5f) / f;
                m_taps[j] = OneAxisLinearTaps(static_cast<double>(static_cast<float>(s) + q), limit);
            }
        if constexpr (std::is_same_v<E, unsigned char>)
            m_planned = contiguous && PlanByteLine(m_taps.data(), m_taps.size(), n, m_plan);
    }
    void Blend(const E* line, std::int64_t lineStep, E* out, std::size_t outStep) const
    {
        const std::size_t cells = m_taps.size();
        if constexpr (std::is_same_v<E, unsigned char>) {
            if (m_planned) return BlendByteLine(line, m_plan, m_taps.data(), cells, out);
        }
        if constexpr (std::is_same_v<E, unsigned char> || std::is_same_v<E, unsigned short>) {
            if (outStep == 1)
                return BlendIntegerLine(line, static_cast<std::size_t>(lineStep), m_taps.data(), cells, out);
        }
        if constexpr (std::is_same_v<E, float>) {
            if (outStep == 1 && lineStep == 1) return BlendFloatLine(line, m_taps.data(), cells, out);
        }
        for (std::size_t j = 0; j < cells; ++j, out += outStep) {
            const LinearTaps& t = m_taps[j];
            *out = BlendLinear<E, E>(line[t.base * lineStep], line[t.partner * lineStep], t.t);
        }
    }

private:
    std::vector<LinearTaps> m_taps;
    ByteLinePlan m_plan;
    bool m_planned = false;
};

// The natural spline of the line, solved once when the sampler is made.
template <class E>
class SplineLineSampler {
public:
    SplineLineSampler(const E* line, std::size_t axis, const std::array<std::size_t, 3>& extents)
        : m_line(line, axis, extents), m_second(m_line.second_derivatives.data())
    {
    }
    KY_VOXEL_INLINE void Store(double x, E* out) const
    {
        *out = SplineSampleKernel<E, E, 2>(m_line, m_second, x, m_line.axis);
    }
    // Each line has its own coefficients: lines are worked one by one along every axis.
    static constexpr bool kRowWise = false;

private:
    OneAxisVoxelInterpolator<E, E, 2> m_line;
    const SplineCoefficient<E>* m_second;
};

// The voxel each of the n * factor cells of a line of n voxels copies, the positions formed in
// single precision as the passes form them. `quotients` holds (k + 0.5) / f for every k, or is null.
inline std::vector<std::uint32_t> NearestAxisVoxels(std::size_t n, std::size_t factor, const float* quotients)
{
    std::vector<std::uint32_t> voxels(n * factor);
    const float f = static_cast<float>(factor);
    for (std::size_t s = 0, j = 0; s < n; ++s)
        for (std::size_t k = 0; k < factor; ++k, ++j) {
            const float q = quotients ? quotients[k] : (static_cast<float>(k) + 0.5f) / f;
            voxels[j] = static_cast<std::uint32_t>(
                NearestLineSampler<unsigned char>::SourceVoxel(static_cast<double>(static_cast<float>(s) + q), n));
        }
    return voxels;
}

// Runs `work` unless a thread of the pass has failed. A std::bad_alloc marks the pass failed instead of leaving
// the parallel region (which ends the process); the fork throws it again once the region has ended. Every
// thread still meets each worksharing loop, so none waits at its barrier for a thread that left.
template <class F>
void AttemptInPass(std::atomic<bool>& failed, F&& work)
{
    if (failed.load(std::memory_order_relaxed)) return;
    try {
        work();
    } catch (const std::bad_alloc&) {
        failed.store(true, std::memory_order_relaxed);
    }
}

template <int Kind, class E>
using AxisLineSampler = std::conditional_t<Kind == 0, NearestLineSampler<E>,
                                           std::conditional_t<Kind == 1, LinearLineSampler<E>, SplineLineSampler<E>>>;

}  // namespace detail

// The loop nest every thread of a pass runs: the outer index shared out by the static schedule,
// one line per (outer, middle) pair, destination cell j = s * f + k sampled at s + (k + 0.5) / f
// formed in single precision (a sum that can reach s + 1 on long lines, and is kept so).
// `quotients` holds (k + 0.5) / f for every k, or is null.
template <int Kind, class E>
void IncreaseVoxelAxisKindLoop(const std::size_t* loopAxes, const std::size_t* dstStrides,
                               const std::size_t* srcStrides, const E* src, const std::size_t* srcExtents, E* dst,
                               std::size_t factor, std::size_t axis, const std::size_t* axisFactors,
                               const float* quotients, std::atomic<bool>& failed)
{
    using Sampler = detail::AxisLineSampler<Kind, E>;
    const std::size_t outer = loopAxes[0], middle = loopAxes[1];
    const auto step = [](const std::size_t* strides, std::size_t a) {
        return a == 0 ? std::size_t{1} : strides[a - 1];
    };
    const auto count = static_cast<std::int64_t>(srcExtents[outer]);
    if (count < 1) return;
    const std::array<std::size_t, 3> extents = {srcExtents[0], srcExtents[1], srcExtents[2]};
    const std::size_t n = extents[axis], lines = extents[middle];
    const std::size_t srcOuter = step(srcStrides, outer), srcMiddle = step(srcStrides, middle);
    const std::size_t dstOuter = axisFactors[outer] * step(dstStrides, outer);
    const std::size_t dstMiddle = axisFactors[middle] * step(dstStrides, middle);
    const std::size_t dstAxis = step(dstStrides, axis);
    const float f = static_cast<float>(factor);
    if constexpr (Sampler::kRowWise) {
        // Along y and z the middle axis is x: the lines of a plane lie side by side, and each
        // destination row takes one position for all of them. Every element gets its own rule.
        if (middle == 0) {
            const std::size_t srcAxis = step(srcStrides, axis);
            const double limit = static_cast<double>(n) - 0.5;
#pragma omp for schedule(static)
            for (std::int64_t i = 0; i < count; ++i) {
                const auto plane = static_cast<std::size_t>(i);
                const E* source = src + plane * srcOuter;
                E* out = dst + plane * dstOuter;
                for (std::size_t s = 0; s < n; ++s) {
                    const float base = static_cast<float>(s);
                    for (std::size_t k = 0; k < factor; ++k, out += dstAxis) {
                        const float q = quotients ? quotients[k] : (static_cast<float>(k) + 0.5f) / f;
                        Sampler::StoreRow(source, srcAxis, limit, static_cast<double>(base + q), out, lines);
                    }
                }
            }
            return;
        }
    }
    if constexpr (Kind == 0) {
        // Every line of the pass has the same length: the source voxel of each destination cell,
        // found once per thread, serves them all.
        const std::size_t cells = n * factor;
        if (n >= 1 && cells <= detail::kAxisTapTableLimit) {
            std::vector<std::uint32_t> voxels;
            detail::AttemptInPass(failed, [&] { voxels = detail::NearestAxisVoxels(n, factor, quotients); });
            const std::size_t lineStep = detail::AxisStep(extents, axis);
#pragma omp for schedule(static)
            for (std::int64_t i = 0; i < count; ++i) {
                if (failed.load(std::memory_order_relaxed)) continue;
                const auto plane = static_cast<std::size_t>(i);
                for (std::size_t m = 0; m < lines; ++m) {
                    const E* line = src + plane * srcOuter + m * srcMiddle;
                    E* out = dst + plane * dstOuter + m * dstMiddle;
                    for (std::size_t j = 0; j < cells; ++j, out += dstAxis) *out = line[voxels[j] * lineStep];
                }
            }
            return;
        }
    }
    if constexpr (Kind == 1) {
        // Every line of the pass has the same length: the taps of each destination cell, found once
        // per thread, serve them all (the one-axis rule, taps and weight as it finds them).
        if (detail::LinearLineTable<E>::Fits(n, factor)) {
            const auto lineStep = static_cast<std::int64_t>(detail::AxisStep(extents, axis));
            std::optional<const detail::LinearLineTable<E>> table;
            detail::AttemptInPass(failed, [&] { table.emplace(n, factor, quotients, dstAxis == 1 && lineStep == 1); });
#pragma omp for schedule(static)
            for (std::int64_t i = 0; i < count; ++i) {
                if (failed.load(std::memory_order_relaxed)) continue;
                const auto plane = static_cast<std::size_t>(i);
                for (std::size_t m = 0; m < lines; ++m)
                    table->Blend(src + plane * srcOuter + m * srcMiddle, lineStep,
                                 dst + plane * dstOuter + m * dstMiddle, dstAxis);
            }
            return;
        }
    }
    // The spline sampler of each line holds the line's coefficients.
#pragma omp for schedule(static)
    for (std::int64_t i = 0; i < count; ++i)
        detail::AttemptInPass(failed, [&] {
            const auto plane = static_cast<std::size_t>(i);
            for (std::size_t m = 0; m < lines; ++m) {
                const Sampler sampler(src + plane * srcOuter + m * srcMiddle, axis, extents);
                E* out = dst + plane * dstOuter + m * dstMiddle;
                for (std::size_t s = 0; s < n; ++s) {
                    const float base = static_cast<float>(s);
                    for (std::size_t k = 0; k < factor; ++k, out += dstAxis) {
                        const float q = quotients ? quotients[k] : (static_cast<float>(k) + 0.5f) / f;
                        sampler.Store(static_cast<double>(base + q), out);
                    }
                }
            }
        });
}

namespace detail {

// A y-pass slice of at most this many bytes lets the linear passes along x, y and z run as one.
inline constexpr std::size_t kFusedSliceBytes = std::size_t{1} << 21;
// Each thread makes the y-pass slices of its own source slices and of their two neighbours: with
// fewer than a few slices per thread the repeated ones cost more than the volumes save (and the
// threads' buffers would outgrow the volume between the y and z passes). Lines along z then have
// two voxels at least, as the two-tap rule needs.
inline constexpr std::size_t kFusedSlicesPerThread = 4;

// Whether IncreaseVoxelLinearAxes takes a source of these extents by (fx, fy, ...), fx 1 for none.
template <class E>
bool FusesLinearAxes(const std::size_t* srcExtents, std::size_t fx, std::size_t fy)
{
    const std::size_t rows = srcExtents[1] * fy, width = srcExtents[0] * fx;
    const auto threads = static_cast<std::size_t>(std::max(1, omp_get_max_threads()));
    return (fx == 1 || LinearLineTable<E>::Fits(srcExtents[0], fx)) && width >= 1 && rows >= 1 &&
           srcExtents[2] >= kFusedSlicesPerThread * threads && width <= kFusedSliceBytes / sizeof(E) / rows;
}

// The linear passes along x (factor fx, 1 for none), y (fy) and then z (fz) without the volumes
// between them: each thread makes the y-pass slices of the source slices its destination slices
// blend, from the x-pass rows of that slice, as those passes make them; keeps the last three (slice
// s in slot s % 3: the two taps of a cell are neighbours); and blends each destination slice from
// two of them as the z pass blends its rows. The source slices are shared out by the static
// schedule; every value is the one the passes give.
template <class E>
void IncreaseVoxelLinearAxes(const E* src, const std::size_t* srcExtents, E* dst, std::size_t fx, std::size_t fy,
                             std::size_t fz)
{
    using Sampler = LinearLineSampler<E>;
    const std::size_t e0 = srcExtents[0], e1 = srcExtents[1], width = e0 * fx;
    const auto e2 = static_cast<std::int64_t>(srcExtents[2]);
    const std::size_t slice = width * e1 * fy, xSlice = fx > 1 ? width * e1 : 0;
    const double limitY = static_cast<double>(e1) - 0.5, limitZ = static_cast<double>(e2) - 0.5;
    std::vector<float> qy(fy), qz(fz);
    for (std::size_t k = 0; k < fy; ++k) qy[k] = (static_cast<float>(k) + 0.5f) / static_cast<float>(fy);
    for (std::size_t k = 0; k < fz; ++k) qz[k] = (static_cast<float>(k) + 0.5f) / static_cast<float>(fz);
    std::unique_ptr<const LinearLineTable<E>> xLines;
    if (fx > 1) xLines = std::make_unique<const LinearLineTable<E>>(e0, fx, nullptr, true);
    // The slices of every thread of the default team, made before it starts: a failure throws here.
    const int team = std::max(1, omp_get_max_threads());
    const std::size_t perThread = 3 * slice + xSlice;
    const auto buffers = std::make_unique_for_overwrite<E[]>(static_cast<std::size_t>(team) * perThread);
#pragma omp parallel num_threads(team) if (Ky::Parallel::Worth(slice * srcExtents[2] * fz, Ky::Parallel::kLightUnits))
    {
        E* const slices = buffers.get() + static_cast<std::size_t>(omp_get_thread_num()) * perThread;
        E* const xRows = slices + 3 * slice;
        std::int64_t held[3] = {-1, -1, -1};
        const auto ySlice = [&](std::int64_t s) {
            E* const made = slices + static_cast<std::size_t>(s % 3) * slice;
            if (held[s % 3] == s) return static_cast<const E*>(made);
            const E* plane = src + static_cast<std::size_t>(s) * e0 * e1;
            if (xLines) {
                for (std::size_t r = 0; r < e1; ++r) xLines->Blend(plane + r * e0, 1, xRows + r * width, 1);
                plane = xRows;
            }
            E* out = made;
            for (std::size_t r = 0; r < e1; ++r)
                for (std::size_t k = 0; k < fy; ++k, out += width)
                    Sampler::StoreRow(plane, width, limitY, static_cast<double>(static_cast<float>(r) + qy[k]), out,
                                      width);
            held[s % 3] = s;
            return static_cast<const E*>(made);
        };
#pragma omp for schedule(static)
        for (std::int64_t s = 0; s < e2; ++s)
            for (std::size_t k = 0; k < fz; ++k) {
                E* out = dst + (static_cast<std::size_t>(s) * fz + k) * slice;
                const LinearTaps taps = OneAxisLinearTaps(static_cast<double>(static_cast<float>(s) + qz[k]), limitZ);
                const E* base = ySlice(taps.base);
                const E* partner = ySlice(taps.partner);
                Sampler::BlendRow(base, partner, taps.t, out, slice);
            }
    }
}

// Whether IncreaseVoxelNearestAxes takes a source of these extents by these factors.
inline bool JoinsNearestAxes(const std::size_t* srcExtents, const std::size_t* scale)
{
    for (std::size_t a = 0; a < 3; ++a)
        if (srcExtents[a] == 0 || srcExtents[a] * scale[a] > kAxisTapTableLimit) return false;
    return true;
}

// The nearest passes along every axis as one. A pass copies whole voxels along its own axis, so
// after all three, in whatever order, a cell holds the source voxel that each axis's mapping
// gives its index on that axis. A destination row whose source row is that of the row before it,
// or of the same row in the slice before, is a copy of that row.
template <class E>
void IncreaseVoxelNearestAxes(const E* src, const std::size_t* srcExtents, E* dst, const std::size_t* scale)
{
    std::vector<std::uint32_t> voxels[3];
    for (std::size_t a = 0; a < 3; ++a) voxels[a] = NearestAxisVoxels(srcExtents[a], scale[a], nullptr);
    const std::size_t width = voxels[0].size(), height = voxels[1].size();
    const std::size_t rows = height * voxels[2].size();
    const std::uint32_t* const vx = voxels[0].data();
    const std::uint32_t* const vy = voxels[1].data();
    const std::uint32_t* const vz = voxels[2].data();
#pragma omp parallel if (Ky::Parallel::Worth(width * rows, Ky::Parallel::kCopyUnits))
    {
        // One run of whole rows per thread: a copied row is always one the same thread wrote.
        const auto team = static_cast<std::size_t>(omp_get_num_threads());
        const auto me = static_cast<std::size_t>(omp_get_thread_num());
        const std::size_t begin = me * (rows / team) + std::min(me, rows % team);
        const std::size_t end = begin + rows / team + (me < rows % team ? 1 : 0);
        for (std::size_t r = begin; r < end; ++r) {
            const std::size_t y = r % height, z = r / height;
            E* const out = dst + r * width;
            if (r > begin && y > 0 && vy[y - 1] == vy[y]) {
                std::memcpy(static_cast<void*>(out), static_cast<const void*>(out - width), width * sizeof(E));
            } else if (r >= begin + height && vz[z - 1] == vz[z]) {
                std::memcpy(static_cast<void*>(out), static_cast<const void*>(out - height * width), width * sizeof(E));
            } else {
                const E* const line = src + (std::size_t{vz[z]} * srcExtents[1] + vy[y]) * srcExtents[0];
                for (std::size_t i = 0; i < width; ++i) out[i] = line[vx[i]];
            }
        }
    }
}

}  // namespace detail

// The loops by their kinds; the nearest one works on the element's bytes.
template <class T, std::size_t N>
inline constexpr auto IncreaseVoxelAxisNearestLoop =
    &IncreaseVoxelAxisKindLoop<0, detail::VoxelBytes<sizeof(VoxelElement<T, N>)>>;
template <class T, std::size_t N>
inline constexpr auto IncreaseVoxelAxisLinearLoop = &IncreaseVoxelAxisKindLoop<1, VoxelElement<T, N>>;
template <class T, std::size_t N>
inline constexpr auto IncreaseVoxelAxisSplineLoop = &IncreaseVoxelAxisKindLoop<2, VoxelElement<T, N>>;

namespace detail {

template <class E>
using AxisLoop = void (*)(const std::size_t*, const std::size_t*, const std::size_t*, const E*, const std::size_t*, E*,
                          std::size_t, std::size_t, const std::size_t*, const float*, std::atomic<bool>&);

// The fork of a pass: strides and loop axes from the extents, then one parallel region, always
// entered, with the run time's default team.
template <class E>
void ForkIncreaseVoxelAxisLoop(AxisLoop<E> loop, const E* src, const std::size_t* srcExtents, E* dst,
                               const std::size_t* dstExtents, std::size_t factor, std::size_t axis,
                               const std::size_t* axisFactors)
{
    const std::size_t outer = axis == 2 ? 1 : 2;
    const std::size_t loopAxes[3] = {outer, 3 - outer - axis, axis};
    const std::size_t dstStrides[2] = {dstExtents[0], dstExtents[0] * dstExtents[1]};
    const std::size_t srcStrides[2] = {srcExtents[0], srcExtents[0] * srcExtents[1]};
    std::vector<float> quotients;
    if (factor <= kAxisQuotientTableLimit) {
        quotients.resize(factor);
        for (std::size_t k = 0; k < factor; ++k)
            quotients[k] = (static_cast<float>(k) + 0.5f) / static_cast<float>(factor);
    }
    const float* table = quotients.empty() ? nullptr : quotients.data();
    std::atomic<bool> failed{false};
#pragma omp parallel if (Ky::Parallel::Worth(dstExtents[0] * dstExtents[1] * dstExtents[2], Ky::Parallel::kLightUnits))
    loop(loopAxes, dstStrides, srcStrides, src, srcExtents, dst, factor, axis, axisFactors, table, failed);
    if (failed) throw std::bad_alloc();
}

}  // namespace detail

// The nearest pass of one element size, serving every element type of that size.
template <std::size_t Size>
void IncreaseVoxelAxisNearestBytes(const detail::VoxelBytes<Size>* src, const std::size_t* srcExtents,
                                   detail::VoxelBytes<Size>* dst, const std::size_t* dstExtents, std::size_t factor,
                                   std::size_t axis, const std::size_t* axisFactors)
{
    detail::ForkIncreaseVoxelAxisLoop<detail::VoxelBytes<Size>>(&IncreaseVoxelAxisKindLoop<0, detail::VoxelBytes<Size>>,
                                                                src, srcExtents, dst, dstExtents, factor, axis,
                                                                axisFactors);
}

// The nearest passes of every axis as one, for one element size.
template <std::size_t Size>
void IncreaseVoxelNearestBytesAxes(const detail::VoxelBytes<Size>* src, const std::size_t* srcExtents,
                                   detail::VoxelBytes<Size>* dst, const std::size_t* scale)
{
    detail::IncreaseVoxelNearestAxes(src, srcExtents, dst, scale);
}

// 1..16, 18..32 by 2, 36..64 by 4: the element sizes of the 48 voxel types.
// clang-format off
#define KY_VOXEL_FOR_ELEMENT_SIZES(X)                                                                               \
    X(1)                                                                                                            \
    X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(18) X(20) X(22) X(24) X(26) \
        X(28) X(30) X(32) X(36) X(40) X(44) X(48) X(52) X(56) X(60) X(64)
// clang-format on
#define KY_NEAREST_PASS_EXTERN(S)                                                                                  \
    extern template void IncreaseVoxelAxisNearestBytes<S>(const detail::VoxelBytes<S>*, const std::size_t*,        \
                                                          detail::VoxelBytes<S>*, const std::size_t*, std::size_t, \
                                                          std::size_t, const std::size_t*);                        \
    extern template void IncreaseVoxelNearestBytesAxes<S>(const detail::VoxelBytes<S>*, const std::size_t*,        \
                                                          detail::VoxelBytes<S>*, const std::size_t*);
KY_VOXEL_FOR_ELEMENT_SIZES(KY_NEAREST_PASS_EXTERN)
#undef KY_NEAREST_PASS_EXTERN

template <class T, std::size_t N>
void IncreaseVoxelAxisNearest(const VoxelElement<T, N>* src, const std::size_t* srcExtents, VoxelElement<T, N>* dst,
                              const std::size_t* dstExtents, std::size_t factor, std::size_t axis,
                              const std::size_t* axisFactors)
{
    using Bytes = detail::VoxelBytes<sizeof(VoxelElement<T, N>)>;
    static_assert(sizeof(Bytes) == sizeof(VoxelElement<T, N>));
    IncreaseVoxelAxisNearestBytes(reinterpret_cast<const Bytes*>(src), srcExtents, reinterpret_cast<Bytes*>(dst),
                                  dstExtents, factor, axis, axisFactors);
}

template <class T, std::size_t N>
void IncreaseVoxelNearestAxes(const VoxelElement<T, N>* src, const std::size_t* srcExtents, VoxelElement<T, N>* dst,
                              const std::size_t* scale)
{
    using Bytes = detail::VoxelBytes<sizeof(VoxelElement<T, N>)>;
    IncreaseVoxelNearestBytesAxes(reinterpret_cast<const Bytes*>(src), srcExtents, reinterpret_cast<Bytes*>(dst),
                                  scale);
}

template <class T, std::size_t N>
void IncreaseVoxelAxisLinear(const VoxelElement<T, N>* src, const std::size_t* srcExtents, VoxelElement<T, N>* dst,
                             const std::size_t* dstExtents, std::size_t factor, std::size_t axis,
                             const std::size_t* axisFactors)
{
    detail::ForkIncreaseVoxelAxisLoop<VoxelElement<T, N>>(IncreaseVoxelAxisLinearLoop<T, N>, src, srcExtents, dst,
                                                          dstExtents, factor, axis, axisFactors);
}

template <class T, std::size_t N>
void IncreaseVoxelAxisSpline(const VoxelElement<T, N>* src, const std::size_t* srcExtents, VoxelElement<T, N>* dst,
                             const std::size_t* dstExtents, std::size_t factor, std::size_t axis,
                             const std::size_t* axisFactors)
{
    detail::ForkIncreaseVoxelAxisLoop<VoxelElement<T, N>>(IncreaseVoxelAxisSplineLoop<T, N>, src, srcExtents, dst,
                                                          dstExtents, factor, axis, axisFactors);
}

}  // namespace Ky
