// The voxel grids' cells, allocated and filled on all threads, and arrays whose cells a pass will write,
// handed to boost::multi_array without the value-initialisation of its own constructor.
#include "VoxelGridStorage.h"

#include <kyfoundation/HugePages.h>
#include "kyfoundation/ParallelPolicy.h"

#include <boost/version.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

static_assert(BOOST_VERSION >= 107000 && BOOST_VERSION < 109000,
              "AdoptCells hands a block to boost::multi_array's private members: check their names");

namespace Ky::detail {

namespace {

// multi_array keeps the block it allocated in two private members: the destructor frees it and the
// copy constructor reads it. An explicit instantiation may name private members, so the one of
// MultiArrayBlockAccess below defines the two friends that hand them out, for each array type A.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-template-friend"
#endif
template <class A>
struct MultiArrayBlockTag {
    using Base = typename A::element* A::*;
    using Count = typename A::size_type A::*;
    friend Base MultiArrayBlockBase(MultiArrayBlockTag);
    friend Count MultiArrayBlockCount(MultiArrayBlockTag);
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

template <class A, typename MultiArrayBlockTag<A>::Base B, typename MultiArrayBlockTag<A>::Count C>
struct MultiArrayBlockAccess {
    friend typename MultiArrayBlockTag<A>::Base MultiArrayBlockBase(MultiArrayBlockTag<A>) { return B; }
    friend typename MultiArrayBlockTag<A>::Count MultiArrayBlockCount(MultiArrayBlockTag<A>) { return C; }
};

// The view's layout (extents, strides, offsets) is protected in multi_array's bases.
template <class E, std::size_t D>
struct MultiArrayLayout : boost::multi_array<E, D> {
    using Array = boost::multi_array<E, D>;
    using Ref = boost::const_multi_array_ref<E, D, E*>;
    static void Point(Array& array, E* cells, const std::array<std::size_t, D>& extents)
    {
        void (Ref::*setBase)(E*) = &MultiArrayLayout::set_base_ptr;
        void (Ref::*setExtents)(const std::size_t*) =
            &MultiArrayLayout::template init_multi_array_ref<const std::size_t*>;
        Ref& ref = array;
        (ref.*setBase)(cells);
        (ref.*setExtents)(extents.data());
        array.reindex(typename Array::index{0});
    }
};

// Room for the cells of the extents, none constructed; a count whose bytes overflow is refused.
template <class E, std::size_t D>
std::pair<E*, std::size_t> AllocateCells(const std::array<std::size_t, D>& extents)
{
    std::size_t count = 1;
    for (std::size_t e : extents) {
        if (e != 0 && count > std::numeric_limits<std::size_t>::max() / sizeof(E) / e)
            throw std::bad_array_new_length();
        count *= e;
    }
    return {std::allocator<E>().allocate(count), count};
}

// Gives `array` the cells with the extents and bases 0, its storage order kept, and frees its old block.
template <class E, std::size_t D>
void AdoptCells(boost::multi_array<E, D>& array, std::pair<E*, std::size_t> cells,
                const std::array<std::size_t, D>& extents)
{
    static_assert(std::is_trivially_copyable_v<E> && std::is_trivially_destructible_v<E>);
    const MultiArrayBlockTag<boost::multi_array<E, D>> tag;
    E*& base = array.*MultiArrayBlockBase(tag);
    auto& allocated = array.*MultiArrayBlockCount(tag);
    E* const oldBase = base;
    const std::size_t oldCount = allocated;
    base = cells.first;
    allocated = cells.second;
    MultiArrayLayout<E, D>::Point(array, cells.first, extents);
    // As multi_array's own deallocation: the elements need no destructor.
    if (oldBase) std::allocator<E>().deallocate(oldBase, oldCount);
}

// Below this many bytes the threads cost more than they save.
constexpr std::size_t kVoxelGridParallelBytes = std::size_t{1} << 22;

// Large blocks ask for 2 MiB pages: a pass that fills fresh cells otherwise spends as long in
// faulting in 4 KiB pages as in its own loop. Only advice: a refusal changes nothing.
void AdviseLargeBlockPages(void* cells, std::size_t bytes)
{
    if (bytes >= kVoxelGridParallelBytes) Ky::AdviseHugePages(cells, bytes);
}

template <class E>
void FillVoxelGridCells(E* cells, const std::array<std::size_t, 3>& extents, const VoxelGrid<E>& old,
                        VoxelGridFill fill)
{
    const std::size_t nx = extents[0], rows = extents[1] * extents[2];
    const std::size_t count = nx * rows, bytes = count * sizeof(E);
    if (fill == VoxelGridFill::None || count == 0) return;
    const std::size_t ox = old.shape()[0], oy = old.shape()[1], oz = old.shape()[2];
    if (fill == VoxelGridFill::Zero || ox * oy * oz == 0) {
        // Zero bytes are every element's value-initialised state.
        constexpr std::size_t block = std::size_t{1} << 16;
        const std::size_t blocks = (count + block - 1) / block;
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(bytes, kVoxelGridParallelBytes))
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::size_t first = b * block, n = std::min(block, count - first);
            std::memset(static_cast<void*>(cells + first), 0, n * sizeof(E));
        }
        return;
    }
    // Dense, x fastest, from the array's first cell: an index relative to the bases is an offset.
    const E* from = old.data();
    const std::size_t ny = extents[1], keep = std::min(nx, ox);
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(bytes, kVoxelGridParallelBytes))
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t y = r % ny, z = r / ny;
        E* row = cells + r * nx;
        std::size_t done = 0;
        if (y < oy && z < oz) {
            std::memcpy(static_cast<void*>(row), from + (y + z * oy) * ox, keep * sizeof(E));
            done = keep;
        }
        std::memset(static_cast<void*>(row + done), 0, (nx - done) * sizeof(E));
    }
}

}  // namespace

template <class E>
void ReplaceVoxelGridCells(VoxelGrid<E>& grid, const std::array<std::size_t, 3>& extents, VoxelGridFill fill)
{
    static_assert(std::is_trivially_copyable_v<E> && std::is_trivially_destructible_v<E>);
    if (!(grid.storage_order() == boost::fortran_storage_order())) {
        grid.resize(boost::extents[extents[0]][extents[1]][extents[2]]);
        return;
    }
    if (fill == VoxelGridFill::Keep && std::equal(extents.begin(), extents.end(), grid.shape())) {
        grid.reindex(typename VoxelGrid<E>::index{0});
        return;
    }
    const auto cells = AllocateCells<E, 3>(extents);
    AdviseLargeBlockPages(cells.first, cells.second * sizeof(E));
    FillVoxelGridCells(cells.first, extents, grid, fill);
    AdoptCells(grid, cells, extents);
}

template <class E, std::size_t D>
std::shared_ptr<boost::multi_array<E, D>> MakeMultiArrayForOverwrite(const std::array<std::size_t, D>& extents)
{
    const auto cells = AllocateCells<E, D>(extents);
    std::shared_ptr<boost::multi_array<E, D>> array;
    try {
        array =
            std::make_shared<boost::multi_array<E, D>>(std::array<std::size_t, D>{}, boost::fortran_storage_order());
    } catch (...) {
        std::allocator<E>().deallocate(cells.first, cells.second);
        throw;
    }
    AdoptCells(*array, cells, extents);
    return array;
}

namespace {
#define KY_MULTI_ARRAY_ACCESS(...) \
    template struct MultiArrayBlockAccess<__VA_ARGS__, &__VA_ARGS__::base_, &__VA_ARGS__::allocated_elements_>;
#define KY_VOXEL_GRID_ACCESS(T, N) KY_MULTI_ARRAY_ACCESS(VoxelGrid<VoxelElement<T, N>>)
KY_VOXEL_FOR_ALL(KY_VOXEL_GRID_ACCESS)
#undef KY_VOXEL_GRID_ACCESS
#define KY_OVERWRITE_IMAGE_ACCESS(E) KY_MULTI_ARRAY_ACCESS(OverwriteImage<E>)
KY_OVERWRITE_IMAGE_TYPES(KY_OVERWRITE_IMAGE_ACCESS)
#undef KY_OVERWRITE_IMAGE_ACCESS
#undef KY_MULTI_ARRAY_ACCESS
}  // namespace

#define KY_VOXEL_GRID_INSTANTIATE(T, N)                                                     \
    template void ReplaceVoxelGridCells<VoxelElement<T, N>>(VoxelGrid<VoxelElement<T, N>>&, \
                                                            const std::array<std::size_t, 3>&, VoxelGridFill);
KY_VOXEL_FOR_ALL(KY_VOXEL_GRID_INSTANTIATE)
#undef KY_VOXEL_GRID_INSTANTIATE
#define KY_OVERWRITE_IMAGE_INSTANTIATE(E) \
    template std::shared_ptr<OverwriteImage<E>> MakeMultiArrayForOverwrite<E, 2>(const std::array<std::size_t, 2>&);
KY_OVERWRITE_IMAGE_TYPES(KY_OVERWRITE_IMAGE_INSTANTIATE)
#undef KY_OVERWRITE_IMAGE_INSTANTIATE

}  // namespace Ky::detail
