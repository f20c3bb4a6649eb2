/*
 * Chooses a kernel from the grid's extents one axis at a time. Each factory tests x and calls a
 * step for y, which calls a step for z, which calls ResetVoxelInterpolator; every call turns one
 * run-time test into a template argument, until the kernel type is complete and its object goes
 * into the holder. The volume and segment chains have the same shape and differ in the function
 * that maps an extent to a mode. The macros at the end instantiate both chains for one element
 * type.
 */
#pragma once
// Definitions of the factories and steps, and the instantiation lists that the three
// per-value-type files run.
#include "kyvoxel/VoxelInterpolatorFactory.h"
#include "kyvoxel/VoxelInterpolatorImpl.h"

namespace Ky::detail {

// Only an extent of exactly 1 gives mode 0; an extent of 0 gives 1, as longer axes do. Extents
// {64, 1, 20} become modes 1, 0, 1.
inline constexpr int VolumeMode(std::size_t extent)
{
    return extent == 1 ? 0 : 1;
}
// Any axis that has voxels is nearest, so labels are not blended into values that no voxel holds.
// Only an empty axis gives 1.
inline constexpr int SegmentMode(std::size_t extent)
{
    return extent == 0 ? 1 : 0;
}

// The end of both chains. Input and result type are both E, so samples come back in the grid's own
// element type.
template <class E, int ModeX, int ModeY, int ModeZ>
void ResetVoxelInterpolator(VoxelInterpolatorHolder<E>& holder, const E* data,
                            const std::array<std::size_t, 3>& extents)
{
    // The new object is in the holder before the old one is destroyed.
    holder.reset(new VoxelInterpolatorImpl<E, E, ModeX, ModeY, ModeZ>(data, extents));
}

// Also called directly by CreateVoxelInterpolator for 16-bit linear grids, with the x and y modes
// already fixed at 1, so its signature and its z rule matter beyond this chain.
template <class E, int ModeX, int ModeY>
void MakeVoxelInterpolatorZ(VoxelInterpolatorHolder<E>& holder, const E* data,
                            const std::array<std::size_t, 3>& extents)
{
    // A template argument has to be a constant, hence a branch with a literal in each arm. Both
    // arms are compiled, so both kernels have to exist whatever the extents are.
    if (VolumeMode(extents[2]) == 0)
        ResetVoxelInterpolator<E, ModeX, ModeY, 0>(holder, data, extents);
    else
        ResetVoxelInterpolator<E, ModeX, ModeY, 1>(holder, data, extents);
}

// ModeX passes through unchanged; this step only adds the y mode. Two choices on each of three
// axes lead to the eight kernels.
template <class E, int ModeX>
void MakeVoxelInterpolatorYZ(VoxelInterpolatorHolder<E>& holder, const E* data,
                             const std::array<std::size_t, 3>& extents)
{
    if (VolumeMode(extents[1]) == 0)
        MakeVoxelInterpolatorZ<E, ModeX, 0>(holder, data, extents);
    else
        MakeVoxelInterpolatorZ<E, ModeX, 1>(holder, data, extents);
}

template <class E, int ModeX, int ModeY>
void MakeSegmentVoxelInterpolatorZ(VoxelInterpolatorHolder<E>& holder, const E* data,
                                   const std::array<std::size_t, 3>& extents)
{
    // Tests with SegmentMode, which is why the segment chain cannot share the volume steps: an
    // extent of 20 gives 0 here and 1 there.
    if (SegmentMode(extents[2]) == 0)
        ResetVoxelInterpolator<E, ModeX, ModeY, 0>(holder, data, extents);
    else
        ResetVoxelInterpolator<E, ModeX, ModeY, 1>(holder, data, extents);
}

template <class E, int ModeX>
void MakeSegmentVoxelInterpolatorYZ(VoxelInterpolatorHolder<E>& holder, const E* data,
                                    const std::array<std::size_t, 3>& extents)
{
    // For a grid with no empty axis, this and the other two tests all choose 0, so the kernel is
    // (0, 0, 0).
    if (SegmentMode(extents[1]) == 0)
        MakeSegmentVoxelInterpolatorZ<E, ModeX, 0>(holder, data, extents);
    else
        MakeSegmentVoxelInterpolatorZ<E, ModeX, 1>(holder, data, extents);
}

template <class E>
VoxelInterpolatorHolder<E> MakeVoxelInterpolator(const E* data, const std::array<std::size_t, 3>& extents)
{
    // Starts empty and is filled on every path through the steps. Extents are not checked on the
    // way: a zero is mapped to a mode like any other value.
    VoxelInterpolatorHolder<E> holder;
    if (VolumeMode(extents[0]) == 0)
        MakeVoxelInterpolatorYZ<E, 0>(holder, data, extents);
    else
        MakeVoxelInterpolatorYZ<E, 1>(holder, data, extents);
    return holder;
}

template <class E>
VoxelInterpolatorHolder<E> MakeSegmentVoxelInterpolator(const E* data, const std::array<std::size_t, 3>& extents)
{
    // Same course as MakeVoxelInterpolator, but through the segment steps, so the two factories
    // can return different kernels for the same extents.
    VoxelInterpolatorHolder<E> holder;
    if (SegmentMode(extents[0]) == 0)
        MakeSegmentVoxelInterpolatorYZ<E, 0>(holder, data, extents);
    else
        MakeSegmentVoxelInterpolatorYZ<E, 1>(holder, data, extents);
    return holder;
}

}  // namespace Ky::detail

// clang-format off
#define KY_VOXEL_KERNEL_INSTANTIATE(T, N, MX, MY, MZ)                                              \
    template class VoxelInterpolatorImpl<VoxelElement<T, N>, VoxelElement<T, N>, MX, MY, MZ>;       \
    template void ResetVoxelInterpolator<VoxelElement<T, N>, MX, MY, MZ>(                           \
        VoxelInterpolatorHolder<VoxelElement<T, N>>&, const VoxelElement<T, N>*, const std::array<std::size_t, 3>&);
// The z steps of both chains for one pair of x and y modes. CreateVoxelInterpolator calls the
// volume step for (1, 1) without including these definitions, so it depends on this instantiation
// at link time.
#define KY_VOXEL_STEP2_INSTANTIATE(T, N, MX, MY)                                                    \
    template void MakeVoxelInterpolatorZ<VoxelElement<T, N>, MX, MY>(                               \
        VoxelInterpolatorHolder<VoxelElement<T, N>>&, const VoxelElement<T, N>*, const std::array<std::size_t, 3>&); \
    template void MakeSegmentVoxelInterpolatorZ<VoxelElement<T, N>, MX, MY>(                        \
        VoxelInterpolatorHolder<VoxelElement<T, N>>&, const VoxelElement<T, N>*, const std::array<std::size_t, 3>&);
// The y steps for one x mode, and through the macro above the z steps for both y modes: six
// functions. Running it for x modes 0 and 1 gives all twelve steps of an element type.
#define KY_VOXEL_STEP1_INSTANTIATE(T, N, MX)                                                        \
    template void MakeVoxelInterpolatorYZ<VoxelElement<T, N>, MX>(                                  \
        VoxelInterpolatorHolder<VoxelElement<T, N>>&, const VoxelElement<T, N>*, const std::array<std::size_t, 3>&); \
    template void MakeSegmentVoxelInterpolatorYZ<VoxelElement<T, N>, MX>(                           \
        VoxelInterpolatorHolder<VoxelElement<T, N>>&, const VoxelElement<T, N>*, const std::array<std::size_t, 3>&); \
    KY_VOXEL_STEP2_INSTANTIATE(T, N, MX, 0) KY_VOXEL_STEP2_INSTANTIATE(T, N, MX, 1)
// Everything of one element type: base classes, the eight kernels, the one-axis interpolator,
// the two factories and their steps.
#define KY_VOXEL_INTERPOLATORS_INSTANTIATE(T, N)                                                   \
    template class VoxelInterpolatorImplBase<VoxelElement<T, N>, VoxelElement<T, N>>;              \
    template class OneAxisVoxelInterpolatorBase<VoxelElement<T, N>, VoxelElement<T, N>>;           \
    template class OneAxisVoxelInterpolator<VoxelElement<T, N>, VoxelElement<T, N>, 1>;            \
    KY_VOXEL_FOR_MODES(KY_VOXEL_KERNEL_INSTANTIATE, T, N)                                           \
    KY_VOXEL_STEP1_INSTANTIATE(T, N, 0) KY_VOXEL_STEP1_INSTANTIATE(T, N, 1)                         \
    template VoxelInterpolatorHolder<VoxelElement<T, N>> MakeVoxelInterpolator<VoxelElement<T, N>>(  \
        const VoxelElement<T, N>*, const std::array<std::size_t, 3>&);                              \
    template VoxelInterpolatorHolder<VoxelElement<T, N>> MakeSegmentVoxelInterpolator<VoxelElement<T, N>>( \
        const VoxelElement<T, N>*, const std::array<std::size_t, 3>&);
// clang-format on
