#pragma once
// Kernels chosen by modes at run time, for tests that walk all mode triples.
#include <kyvoxel/VoxelInterpolatorFactory.h>

#include <array>
#include <cstddef>

namespace KyVoxelTest {

template <class E>
using Holder = Ky::detail::VoxelInterpolatorHolder<E>;

// The kernel of modes (mx, my, mz), each 0 or 1.
template <class E>
Holder<E> MakeKernel(const std::array<int, 3>& modes, const E* data, const std::array<std::size_t, 3>& extents)
{
    using Step = void (*)(Holder<E>&, const E*, const std::array<std::size_t, 3>&);
    static constexpr Step steps[8] = {
        Ky::detail::ResetVoxelInterpolator<E, 0, 0, 0>, Ky::detail::ResetVoxelInterpolator<E, 0, 0, 1>,
        Ky::detail::ResetVoxelInterpolator<E, 0, 1, 0>, Ky::detail::ResetVoxelInterpolator<E, 0, 1, 1>,
        Ky::detail::ResetVoxelInterpolator<E, 1, 0, 0>, Ky::detail::ResetVoxelInterpolator<E, 1, 0, 1>,
        Ky::detail::ResetVoxelInterpolator<E, 1, 1, 0>, Ky::detail::ResetVoxelInterpolator<E, 1, 1, 1>,
    };
    Holder<E> holder;
    steps[modes[0] * 4 + modes[1] * 2 + modes[2]](holder, data, extents);
    return holder;
}

}  // namespace KyVoxelTest
