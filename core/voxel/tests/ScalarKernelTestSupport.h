/*
 * Turns a mode triple known only at run time into a kernel whose modes are template arguments. A
 * table holds one factory function per triple, and the triple, read as a base-3 number, selects
 * the entry to call. Tests cast their doubles to the voxel type first and keep that vector alive
 * while the kernel uses it.
 */
#pragma once
// Single-channel kernels of any mode triple chosen at run time, and small volumes built from doubles.
#include <kyvoxel/VoxelInterpolatorCreator.h>

#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace KyVoxelTest {

template <class T, class C>
using ScalarKernel = std::unique_ptr<Ky::detail::VoxelInterpolatorImplBase<T, C>>;

template <class T, class C, int MX, int MY, int MZ>
ScalarKernel<T, C> NewScalarKernel(const T* data, const std::array<std::size_t, 3>& extents)
{
    return ScalarKernel<T, C>(new Ky::detail::VoxelInterpolatorImpl<T, C, MX, MY, MZ>(data, extents));
}

template <class T, class C, std::size_t... I>
auto ScalarKernelMakers(std::index_sequence<I...>)
{
    using Maker = ScalarKernel<T, C> (*)(const T*, const std::array<std::size_t, 3>&);
    // Entry 14 is built for modes (1, 1, 2), and the lookup computes 1 * 9 + 1 * 3 + 2 = 14; both
    // formulas must change together.
    return std::array<Maker, 27>{NewScalarKernel<T, C, int(I / 9), int(I / 3 % 3), int(I % 3)>...};
}

// The kernel of modes (mx, my, mz), each 0, 1 or 2.
template <class T, class C>
ScalarKernel<T, C> MakeScalarKernel(const std::array<int, 3>& modes, const T* data,
                                    const std::array<std::size_t, 3>& extents)
{
    static const auto makers = ScalarKernelMakers<T, C>(std::make_index_sequence<27>{});
    // Modes are not range-checked: (0, 3, 0) would silently select (1, 0, 0).
    return makers[static_cast<std::size_t>(modes[0] * 9 + modes[1] * 3 + modes[2])](data, extents);
}

template <class T>
std::vector<T> CastVoxels(const std::vector<double>& values)
{
    std::vector<T> out;
    for (double v : values) out.push_back(static_cast<T>(v));
    return out;
}

}  // namespace KyVoxelTest
