#pragma once
// Resampling of one voxel container along an index frame: the records, the one driver (the
// interpolator factory is its parameter) and the loop body, and the two workers.
#include <opennurbs_plane.h>

#include <array>
#include <cstddef>
#include <memory>

#include "kyvoxel/KyaVoxel.h"
#include "kyvoxel/VoxelInterpolatorFactory.h"

namespace Ky::detail {

// What the front end hands each worker; the worker stores the new grid into `result`.
struct ResampleArgs {
    const ON_Plane* frame;
    const std::size_t* outputExtents;
    std::shared_ptr<KyaAnyVoxel>* result;
};

// What the driver shares with every thread of its loop; read only.
template <class E>
struct ResampleLoopArgs {
    ON_3dPoint start;  // sample point of output voxel (0, 0, 0), in source index coordinates
    std::size_t strides[2];
    const VoxelInterpolatorHolder<E>* interpolator;
    E* output;
    const ON_Plane* frame;
    const std::size_t* sourceExtents;
    const std::size_t* outputExtents;
};

template <class E>
using VoxelInterpolatorMaker = VoxelInterpolatorHolder<E> (*)(const E*, const std::array<std::size_t, 3>&);

// One thread's share of the output slices; run inside the driver's parallel region.
template <class E>
void ResampleLoopBody(const ResampleLoopArgs<E>& args);

// Fills every output voxel from the interpolator that `maker` builds over the source grid.
template <class E>
void ResampleGrid(VoxelInterpolatorMaker<E> maker, const E* source, E* output, const ON_Plane& frame,
                  const std::size_t sourceExtents[3], const std::size_t outputExtents[3]);

// Volumes blend linearly, segments take the label of the voxel that holds the point.
template <class E>
void ResampleVolume(const E* source, E* output, const ON_Plane& frame, const std::size_t sourceExtents[3],
                    const std::size_t outputExtents[3])
{
    ResampleGrid<E>(&MakeVoxelInterpolator<E>, source, output, frame, sourceExtents, outputExtents);
}
template <class E>
void ResampleSegment(const E* source, E* output, const ON_Plane& frame, const std::size_t sourceExtents[3],
                     const std::size_t outputExtents[3])
{
    ResampleGrid<E>(&MakeSegmentVoxelInterpolator<E>, source, output, frame, sourceExtents, outputExtents);
}

// A new grid of the container's own type and the output counts, through the voxel dispatch
// ("unsupported voxel channel", "unsupported voxel type", std::bad_cast before any allocation).
void ChangeVolumeAxis(const KyaAnyVoxel& voxel, const ResampleArgs& args);
void ChangeSegmentAxis(const KyaAnyVoxel& voxel, const ResampleArgs& args);

}  // namespace Ky::detail
