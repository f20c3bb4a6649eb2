/*
 * Turns the extents of a grid, known only at run time, into one of 27 kernels whose three axis
 * modes are template arguments. CreateVoxelInterpolator rejects empty grids, lowers the requested
 * mode on short axes, and uses the three modes as an index into a compile-time table of functions
 * that each put one kernel into the caller's holder. The index formula there and the decoding in
 * ScalarKernelTable have to stay inverse to each other.
 */
#pragma once
// The creators' definitions, instantiated with the kernels of each source type.
#include <stdexcept>
#include <utility>

#include "VoxelScalarInterpolatorImpl.h"
#include "kyvoxel/VoxelInterpolatorCreator.h"
#include "kyvoxel/VoxelInterpolatorFactory.h"

namespace Ky::detail {

// One voxel has no neighbour to blend with, so its axis is nearest; a spline axis of 2 to 4 voxels
// falls back to linear. With Type 2, extents {1, 4, 20} give modes 0, 1, 2.
template <int Type>
constexpr int CreatorMode(std::size_t extent)
{
    if (extent == 1) return 0;
    if (Type == 2 && extent < 5) return 1;
    return Type;
}

template <class T, class C, int MX, int MY, int MZ>
void ResetScalarVoxelInterpolator(ScalarVoxelInterpolatorHolder<T, C>& holder, const T* data,
                                  const std::array<std::size_t, 3>& extents)
{
    // The kernel is constructed before reset runs, so if that throws the holder keeps what it had.
    holder.reset(new VoxelInterpolatorImpl<T, C, MX, MY, MZ>(data, extents));
}

template <class T, class C, std::size_t... I>
constexpr auto ScalarKernelTable(std::index_sequence<I...>)
{
    using Step = void (*)(ScalarVoxelInterpolatorHolder<T, C>&, const T*, const std::array<std::size_t, 3>&);
    return std::array<Step, sizeof...(I)>{
        ResetScalarVoxelInterpolator<T, C, int(I / 9), int(I / 3 % 3), int(I % 3)>...};
}

template <class T, class C, int Type>
void CreateVoxelInterpolator(const boost::multi_array<T, 3>& voxels, ScalarVoxelInterpolatorHolder<T, C>& holder)
{
    static_assert(Type >= 0 && Type <= 2);
    const std::array<std::size_t, 3> extents = {voxels.shape()[0], voxels.shape()[1], voxels.shape()[2]};
    // The kernels read at least one voxel per axis.
    if (extents[0] == 0 || extents[1] == 0 || extents[2] == 0) throw std::runtime_error("empty voxel");
    const int mx = CreatorMode<Type>(extents[0]), my = CreatorMode<Type>(extents[1]),
              mz = CreatorMode<Type>(extents[2]);
    // 16-bit linear grids with both x and y longer than one voxel take the element-type factory's
    // last step. It picks the z mode by the same rule, so the kernel is the one the table would
    // give.
    if constexpr (std::is_same_v<T, unsigned short> && std::is_same_v<C, unsigned short> && Type == 1) {
        if (mx == 1 && my == 1) return MakeVoxelInterpolatorZ<unsigned short, 1, 1>(holder, voxels.data(), extents);
    }
    static constexpr auto table = ScalarKernelTable<T, C>(std::make_index_sequence<27>{});
    table[static_cast<std::size_t>(mx * 9 + my * 3 + mz)](holder, voxels.data(), extents);
}

#define KY_VOXEL_CREATOR_INSTANTIATE(T, C)                                                \
    template void CreateVoxelInterpolator<T, C, 0>(const boost::multi_array<T, 3>&,       \
                                                   ScalarVoxelInterpolatorHolder<T, C>&); \
    template void CreateVoxelInterpolator<T, C, 1>(const boost::multi_array<T, 3>&,       \
                                                   ScalarVoxelInterpolatorHolder<T, C>&); \
    template void CreateVoxelInterpolator<T, C, 2>(const boost::multi_array<T, 3>&,       \
                                                   ScalarVoxelInterpolatorHolder<T, C>&);

}  // namespace Ky::detail
