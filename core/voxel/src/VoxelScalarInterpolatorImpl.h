#pragma once
// The single-channel kernels that mix nearest, linear and spline axes or widen their result:
// x on whole rows (a spline runs through all nx voxels), then y and z on windows of 1, 2 or 4
// stage values, every interpolating stage converted to the result type before the next.
#include <type_traits>

#include "kyvoxel/VoxelInterpolatorCreator.h"
#include "kyvoxel/VoxelInterpolatorImpl.h"
#include "kyvoxel/VoxelSpline.h"

namespace Ky::detail {

// A float voxel as a 16-bit nearest step: saturated, then truncated; NaN gives 0.
template <class C, class In>
KY_VOXEL_INLINE C NearestStageValue(In voxel)
{
    if constexpr (std::is_floating_point_v<In> && std::is_integral_v<C>) {
        const double v = static_cast<double>(voxel);
        constexpr double top = std::numeric_limits<C>::max();
        const double clamped = v >= 0.0 ? (v > top ? top : v) : 0.0;
        return static_cast<C>(clamped);
    } else {
        return ConvertChannel<C>(static_cast<double>(voxel));
    }
}

// The first tap of a window of `Mode` on an axis of n voxels and the coordinate from its outer
// face. NaN takes the lower case.
template <int Mode>
KY_VOXEL_INLINE std::int32_t WindowBase(double c, std::size_t n, double& local)
{
    if constexpr (Mode == 0) {
        local = 0.0;
        return NearestVoxelIndex(c, n);
    } else if constexpr (Mode == 1) {
        return LinearAxisBase(c, n, local);
    } else {
        std::int32_t base;
        if (c >= static_cast<double>(n) - 1.5) {
            base = static_cast<std::int32_t>(n) - 4;
        } else if (!(c >= 1.5)) {
            base = 0;
        } else {
            const auto whole = static_cast<std::int32_t>(c);
            base = (c - static_cast<double>(whole) < 0.5 ? whole - 1 : whole) - 1;
        }
        local = c - static_cast<double>(base);
        return base;
    }
}

template <int Mode>
inline constexpr int kWindowTaps = Mode == 0   ? 1
                                   : Mode == 1 ? 2
                                               : 4;

// One y or z stage on the window values of `run`; a y spline sees `runs` runs of four, one per z tap.
template <class C, int Mode>
KY_VOXEL_INLINE C ReduceWindow(const C* run, double local, std::uint64_t axis, std::size_t runs)
{
    if constexpr (Mode == 0) {
        return run[0];
    } else if constexpr (Mode == 1) {
        if (axis == 2) {
            const OneAxisVoxelInterpolator<C, C, 1> line(run, 2, {1, 1, 2});
            return line.OneAxisVoxelInterpolator<C, C, 1>::Sample(local);
        }
        const LinearTaps taps = OneAxisLinearTaps(local, 1.5);
        return BlendLinear<C, C>(run[taps.base], run[taps.partner], taps.t);
    } else {
        const std::array<std::size_t, 3> extents =
            axis == 1 ? std::array<std::size_t, 3>{1, 4, runs} : std::array<std::size_t, 3>{1, 1, 4};
        const OneAxisVoxelInterpolator<C, C, 2> line(run, axis, extents);
        return SplineInterpolateAxis<C, C>(line, line.second_derivatives.data(), local, axis);
    }
}

template <class In, class Out, int ModeX, int ModeY, int ModeZ>
Out SampleScalarVoxel(const VoxelInterpolatorImplBase<In, Out>& kernel, const ON_3dPoint& point)
{
    static_assert(std::is_arithmetic_v<In> && std::is_arithmetic_v<Out>, "single-channel kernels only");
    constexpr int tapsY = kWindowTaps<ModeY>, tapsZ = kWindowTaps<ModeZ>;
    const std::size_t nx = kernel.extents[0], ny = kernel.extents[1], nz = kernel.extents[2];
    double ly = 0.0, lz = 0.0;
    const std::int32_t by = WindowBase<ModeY>(point.y, ny, ly);
    const std::int32_t bz = WindowBase<ModeZ>(point.z, nz, lz);

    LinearTaps tx{0, 0, 0.0};
    std::int32_t ix = 0;
    if constexpr (ModeX == 0) ix = NearestVoxelIndex(point.x, nx);
    if constexpr (ModeX == 1) tx = OneAxisLinearTaps(point.x, static_cast<double>(nx) - 0.5);

    const auto rowStride = static_cast<std::int64_t>(nx);
    const auto layerStride = static_cast<std::int64_t>(nx * ny);
    Out block[tapsZ * tapsY];
    for (int k = 0; k < tapsZ; ++k)
        for (int j = 0; j < tapsY; ++j) {
            const In* row = kernel.data + (by + j) * rowStride + (bz + k) * layerStride;
            Out& value = block[k * tapsY + j];
            if constexpr (ModeX == 0) {
                value = NearestStageValue<Out>(row[ix]);
            } else if constexpr (ModeX == 1) {
                value = BlendLinear<In, Out>(row[tx.base], row[tx.partner], tx.t);
            } else {
                const OneAxisVoxelInterpolator<In, Out, 2> line(row, 0, kernel.extents);
                value = SplineInterpolateAxis<In, Out>(line, line.second_derivatives.data(), point.x, 0);
            }
        }

    Out stageY[tapsZ];
    for (int k = 0; k < tapsZ; ++k) stageY[k] = ReduceWindow<Out, ModeY>(block + k * tapsY, ly, 1, tapsZ);
    return ReduceWindow<Out, ModeZ>(stageY, lz, 2, 1);
}

}  // namespace Ky::detail
