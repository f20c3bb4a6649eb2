/*
 * Cuts a raster image down to a box of voxels given by an inclusive min and an exclusive max. The
 * box is checked against both containers, then the origin and vectors are recomputed so that the
 * kept voxels stay where they were in space. Each container is copied through a type dispatch into
 * a new one of the box's size, by a loop that knows only the element's byte size. The image is
 * updated last.
 */
#include "kyvoxel/ClipVoxel.h"

#include <kymodel/KymRasterImage3D.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "kyfoundation/ParallelPolicy.h"
#include "kyvoxel/VoxelDispatch.h"

namespace Ky::detail {

// The box copy for elements of S bytes: one block copy per target row, target slices in parallel.
template <std::size_t S>
void ClipCopyLoop(const unsigned char* source, const std::size_t sourceExtents[3], unsigned char* target,
                  const std::size_t targetExtents[3], const int min[3], const int max[3])
{
    // Strides are in bytes and assume contiguous storage with x running fastest, then y, then z.
    const std::size_t sourceRow = sourceExtents[0] * S, sourceSlice = sourceExtents[0] * sourceExtents[1] * S;
    const std::size_t targetRow = targetExtents[0] * S, targetSlice = targetExtents[0] * targetExtents[1] * S;
    const auto depth = static_cast<std::int64_t>(targetExtents[2]);
    const std::size_t rows = targetExtents[1];
    // The max is exclusive: min 2 and max 5 copy cells 2, 3 and 4. With two-byte elements that is
    // 6 bytes starting 4 bytes into the row.
    const std::size_t rowBytes = static_cast<std::size_t>(max[0] - min[0]) * S;
    const std::size_t first = static_cast<std::size_t>(min[0]) * S;
#pragma omp parallel for schedule( \
    static) if (Ky::Parallel::Worth(static_cast <std::size_t>(depth) * rows * rowBytes, Ky::Parallel::kCopyUnits))
    // Both pointers are computed from z alone, so iterations share no running state and write
    // separate target slices. That is what allows them to run in parallel.
    for (std::int64_t z = 0; z < depth; ++z) {
        const unsigned char* from = source +
                                    (static_cast<std::size_t>(min[2]) + static_cast<std::size_t>(z)) * sourceSlice +
                                    static_cast<std::size_t>(min[1]) * sourceRow + first;
        unsigned char* to = target + static_cast<std::size_t>(z) * targetSlice;
        for (std::size_t y = 0; y < rows; ++y) {
            std::memmove(to, from, rowBytes);
            from += sourceRow;
            to += targetRow;
        }
    }
}

template <class T, std::size_t N>
std::shared_ptr<KyaAnyVoxel> MakeClippedVoxel(const typename KyaVoxel<T, N>::array_type& source, const int min[3],
                                              const int max[3])
{
    using E = VoxelElement<T, N>;
    auto clipped = MakeVoxel<T, N>();
    const std::size_t extents[3] = {static_cast<std::size_t>(max[0] - min[0]),
                                    static_cast<std::size_t>(max[1] - min[1]),
                                    static_cast<std::size_t>(max[2] - min[2])};
    clipped->Resize({extents[0], extents[1], extents[2]});
    const std::size_t sourceExtents[3] = {source.shape()[0], source.shape()[1], source.shape()[2]};
    // An empty box still returns a container, with a zero extent, but has nothing to copy.
    // Otherwise the elements are handled as raw bytes, so types of equal size, such as float and a
    // pair of unsigned short, share one loop.
    if (extents[0] * extents[1] * extents[2] != 0)
        ClipCopyLoop<sizeof(E)>(reinterpret_cast<const unsigned char*>(source.origin()), sourceExtents,
                                reinterpret_cast<unsigned char*>(clipped->GetArray().origin()), extents, min, max);
    return clipped;
}

void ClipVoxelDispatch(const KyaAnyVoxel& voxel, const int min[3], const int max[3],
                       std::shared_ptr<KyaAnyVoxel>& result)
{
    DispatchVoxel(voxel, [&](const auto& typed) {
        using Typed = std::remove_cvref_t<decltype(typed)>;
        result = MakeClippedVoxel<typename Typed::value_type, Typed::channels>(typed.GetArray(), min, max);
    });
}

// The container must not be null, as it is dereferenced at once; callers test optional segments
// first.
std::shared_ptr<KyaAnyVoxel> ClipAnyVoxel(const int min[3], const int max[3], std::shared_ptr<const KyaAnyVoxel> voxel)
{
    std::shared_ptr<KyaAnyVoxel> result;
    ClipVoxelDispatch(*voxel, min, max, result);
    return result;
}

}  // namespace Ky::detail

namespace Ky {

namespace {

void CheckClipBox(const std::array<std::size_t, 3>& extents, const int min[3], const int max[3])
{
    // The order of the tests matters: once min is known to be non-negative and max not below it,
    // the cast of max to an unsigned type keeps its value. A max equal to the extent is valid, and
    // so is min equal to max, which gives an empty box.
    for (int a = 0; a < 3; ++a)
        if (min[a] < 0 || min[a] > max[a] || static_cast<std::size_t>(max[a]) > extents[a])
            throw std::runtime_error("invalid clip box");
}

}  // namespace

void ClipVoxel(boost::intrusive_ptr<KymRasterImage3D> image, const int min[3], const int max[3])
{
    if (!image) throw std::runtime_error("null image");
    const std::shared_ptr<const KyaAnyVoxel> volumes = image->GetAnyVolumes();
    if (!volumes) throw std::runtime_error("empty voxel");
    const std::shared_ptr<const KyaAnyVoxel> segments = image->GetAnySegments();
    const std::array<std::size_t, 3> n = volumes->Shape();
    CheckClipBox(n, min, max);
    // The box is checked against the segments' own shape too, since the copy reads them with their
    // own extents.
    if (segments) CheckClipBox(segments->Shape(), min, max);

    ON_3dPoint origin = image->GetOrigin();
    ON_3dVector steps[3] = {image->GetVectorX(), image->GetVectorY(), image->GetVectorZ()};
    const ON_3dVector old[3] = {steps[0], steps[1], steps[2]};
    // An axis without voxels has no step: its vector stays (min and max are 0 there).
    for (int a = 0; a < 3; ++a)
        if (n[a] != 0) steps[a] /= static_cast<double>(n[a]);
    // The shift needs the steps of a single voxel, so it comes before they are scaled to the new
    // size. For a vector of length 100 over 50 voxels the step is 2; min 10 and max 30 move the
    // origin by 20 and leave a vector of length 40.
    ON_3dVector shift = steps[0] * static_cast<double>(min[0]) + steps[1] * static_cast<double>(min[1]);
    shift = shift + steps[2] * static_cast<double>(min[2]);
    origin += shift;
    for (int a = 0; a < 3; ++a) {
        if (n[a] != 0)
            steps[a] *= static_cast<double>(max[a] - min[a]);
        else
            steps[a] = old[a];
    }

    // Both new containers first: the image changes only once nothing can fail.
    std::shared_ptr<KyaAnyVoxel> newVolumes = detail::ClipAnyVoxel(min, max, volumes);
    std::shared_ptr<KyaAnyVoxel> newSegments;
    // An image without segments stays without them.
    if (segments) newSegments = detail::ClipAnyVoxel(min, max, segments);

    image->SetOrigin(origin);
    image->SetVectors(steps[0], steps[1], steps[2]);
    image->SetAnyVolumes(std::move(newVolumes));
    if (segments) image->SetAnySegments(std::move(newSegments));
}

}  // namespace Ky
