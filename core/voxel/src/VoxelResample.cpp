// The resampling driver and loop body of every element type, and the two workers.
#include "VoxelResample.h"

#include <cstdint>
#include <utility>

#include "kyfoundation/ParallelPolicy.h"
#include "kyvoxel/VoxelDispatch.h"

namespace Ky::detail {

template <class E>
void ResampleLoopBody(const ResampleLoopArgs<E>& args)
{
    const auto nz = static_cast<std::int64_t>(args.outputExtents[2]);
    // Every thread of the team sees the same count, so either all of them reach the worksharing
    // loop below or none does, as OpenMP requires.
    if (nz < 1) return;
    const std::size_t nx = args.outputExtents[0], ny = args.outputExtents[1];
    const double limit[3] = {static_cast<double>(args.sourceExtents[0]), static_cast<double>(args.sourceExtents[1]),
                             static_cast<double>(args.sourceExtents[2])};
    const VoxelInterpolatorImplBase<E, E>& sampler = **args.interpolator;
    // One whole axis vector is the step from one output voxel to the next, so the vectors' lengths
    // set the sampling distance in source voxels.
    const ON_3dVector& stepX = args.frame->Xaxis();
    const ON_3dVector& stepY = args.frame->Yaxis();
    const ON_3dVector& stepZ = args.frame->Normal();
#pragma omp for schedule(static)
    // This loop binds to the parallel region opened in ResampleGrid, which divides the slices
    // among its threads. Rounding from adding stepY builds up only within a slice, so the result
    // does not depend on the thread count.
    for (std::int64_t k = 0; k < nz; ++k) {
        // From `start` afresh: a slice needs nothing of the slices before it.
        ON_3dPoint rowStart = args.start + stepZ * static_cast<double>(k);
        E* slice = args.output + static_cast<std::size_t>(k) * args.strides[1];
        for (std::size_t j = 0; j < ny; ++j) {
            sampler.SampleRow(rowStart, stepX, nx, limit, slice + j * args.strides[0]);
            rowStart += stepY;
        }
    }
}

template <class E>
void ResampleGrid(VoxelInterpolatorMaker<E> maker, const E* source, E* output, const ON_Plane& frame,
                  const std::size_t sourceExtents[3], const std::size_t outputExtents[3])
{
    // Built before the parallel region, so an exception from the maker can still reach the caller.
    // It has to outlive the region, because `args` holds only its address.
    const VoxelInterpolatorHolder<E> interpolator =
        maker(source, {sourceExtents[0], sourceExtents[1], sourceExtents[2]});
    ResampleLoopArgs<E> args;
    // Half a step along each axis moves from the corner of the first output voxel to its centre:
    // origin 0 with unit axes gives (0.5, 0.5, 0.5).
    args.start = ((frame.Origin() + frame.Xaxis() * 0.5) + frame.Yaxis() * 0.5) + frame.Normal() * 0.5;
    // x varies fastest. For an output of 4 x 3 x 2 the strides are 4 and 12, so row j = 2 of slice
    // k = 1 starts at 12 + 8 = 20.
    args.strides[0] = outputExtents[0];
    args.strides[1] = outputExtents[0] * outputExtents[1];
    args.interpolator = &interpolator;
    args.output = output;
    args.frame = &frame;
    args.sourceExtents = sourceExtents;
    args.outputExtents = outputExtents;
#pragma omp parallel if (Ky::Parallel::Worth(outputExtents[0] * outputExtents[1] * outputExtents[2], \
                                             Ky::Parallel::kLightUnits))
    ResampleLoopBody<E>(args);
}

namespace {

// The result pointer is assigned last, so an exception while allocating the grid or building the
// interpolator leaves the caller's pointer as it was.
template <class Typed>
void ChangeTypedAxis(const Typed& source, const ResampleArgs& args, bool segment)
{
    using T = typename Typed::value_type;
    using E = typename Typed::element_type;
    constexpr std::size_t N = Typed::channels;
    const std::size_t* out = args.outputExtents;
    auto grid = MakeVoxel<T, N>();
    grid->ResizeForOverwrite({out[0], out[1], out[2]});  // the loop writes every voxel
    const std::array<std::size_t, 3> sourceExtents = source.Shape();
    const E* from = source.GetArray().origin();
    E* to = grid->GetArray().origin();
    if (segment)
        ResampleSegment<E>(from, to, *args.frame, sourceExtents.data(), out);
    else
        ResampleVolume<E>(from, to, *args.frame, sourceExtents.data(), out);
    *args.result = std::move(grid);
}

}  // namespace

void ChangeVolumeAxis(const KyaAnyVoxel& voxel, const ResampleArgs& args)
{
    DispatchVoxel(voxel, [&](const auto& typed) { ChangeTypedAxis(typed, args, false); });
}

void ChangeSegmentAxis(const KyaAnyVoxel& voxel, const ResampleArgs& args)
{
    // `true` selects the segment factory, which keeps labels whole.
    DispatchVoxel(voxel, [&](const auto& typed) { ChangeTypedAxis(typed, args, true); });
}

}  // namespace Ky::detail
