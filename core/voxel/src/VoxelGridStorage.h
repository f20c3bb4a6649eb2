#pragma once
// New cells for a volume's boost::multi_array, allocated and filled on all threads. The array's
// own constructor and resize value-initialise every cell on the calling thread; on fresh pages
// that costs more than the parallel loop that then writes the cells (the page faults included).
#include <opennurbs_color.h>

#include <boost/multi_array.hpp>

#include <array>
#include <cstddef>
#include <memory>

#include "kyrender/VoxelTypes.h"

namespace Ky::detail {

template <class E>
using VoxelGrid = boost::multi_array<E, 3>;

// What the new cells hold: the old ones at their (x, y, z) and zero elsewhere, all zero, or
// nothing yet (the caller writes every cell before anyone reads one).
enum class VoxelGridFill { Keep, Zero, None };

// Gives `grid` the extents with bases 0 and its storage order kept, as multi_array::resize does.
// Another storage order than x fastest goes through resize itself. A failed allocation leaves the
// old cells in place. Instantiated for the 48 voxel element types.
template <class E>
void ReplaceVoxelGridCells(VoxelGrid<E>& grid, const std::array<std::size_t, 3>& extents, VoxelGridFill fill);

#define KY_VOXEL_GRID_EXTERN(T, N)                                                                 \
    extern template void ReplaceVoxelGridCells<VoxelElement<T, N>>(VoxelGrid<VoxelElement<T, N>>&, \
                                                                   const std::array<std::size_t, 3>&, VoxelGridFill);
KY_VOXEL_FOR_ALL(KY_VOXEL_GRID_EXTERN)
#undef KY_VOXEL_GRID_EXTERN

// A new array of the extents, first index fastest, bases 0, whose cells hold nothing yet: for a pass
// that writes every cell before anyone reads one. Instantiated for the slice images' pixels.
template <class E, std::size_t D>
std::shared_ptr<boost::multi_array<E, D>> MakeMultiArrayForOverwrite(const std::array<std::size_t, D>& extents);

template <class E>
using OverwriteImage = boost::multi_array<E, 2>;
#define KY_OVERWRITE_IMAGE_TYPES(X) X(unsigned char) X(unsigned short) X(unsigned int) X(unsigned long long) X(ON_Color)
#define KY_OVERWRITE_IMAGE_EXTERN(E)                                                     \
    extern template std::shared_ptr<OverwriteImage<E>> MakeMultiArrayForOverwrite<E, 2>( \
        const std::array<std::size_t, 2>&);
KY_OVERWRITE_IMAGE_TYPES(KY_OVERWRITE_IMAGE_EXTERN)
#undef KY_OVERWRITE_IMAGE_EXTERN

}  // namespace Ky::detail
