#pragma once
// Picks the three-axis interpolator class of a volume from its extents, one axis after the other.
//   volume rule:  an axis is nearest when it holds exactly one voxel, linear otherwise;
//   segment rule: an axis is nearest when it holds any voxel, so labels are never blended.
#include <array>
#include <cstddef>
#include <memory>

#include "kyvoxel/VoxelInterpolator.h"

namespace Ky::detail {

template <class E>
using VoxelInterpolatorHolder = std::unique_ptr<VoxelInterpolatorImplBase<E, E>>;

// The interpolator borrows `data`; `extents` are copied.
template <class E>
VoxelInterpolatorHolder<E> MakeVoxelInterpolator(const E* data, const std::array<std::size_t, 3>& extents);
template <class E>
VoxelInterpolatorHolder<E> MakeSegmentVoxelInterpolator(const E* data, const std::array<std::size_t, 3>& extents);

// Steps with the modes fixed so far. Each stores its new interpolator into the holder, then
// destroys the one held before.
template <class E, int ModeX>
void MakeVoxelInterpolatorYZ(VoxelInterpolatorHolder<E>& holder, const E* data,
                             const std::array<std::size_t, 3>& extents);
template <class E, int ModeX, int ModeY>
void MakeVoxelInterpolatorZ(VoxelInterpolatorHolder<E>& holder, const E* data,
                            const std::array<std::size_t, 3>& extents);
template <class E, int ModeX>
void MakeSegmentVoxelInterpolatorYZ(VoxelInterpolatorHolder<E>& holder, const E* data,
                                    const std::array<std::size_t, 3>& extents);
template <class E, int ModeX, int ModeY>
void MakeSegmentVoxelInterpolatorZ(VoxelInterpolatorHolder<E>& holder, const E* data,
                                   const std::array<std::size_t, 3>& extents);
template <class E, int ModeX, int ModeY, int ModeZ>
void ResetVoxelInterpolator(VoxelInterpolatorHolder<E>& holder, const E* data,
                            const std::array<std::size_t, 3>& extents);

}  // namespace Ky::detail
