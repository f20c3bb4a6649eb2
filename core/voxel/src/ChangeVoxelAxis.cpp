/*
 * Resamples a raster image onto a grid aligned with a given plane. The ranges along the plane's
 * axes come from the caller or from the image's bounding box, and together with the wanted spacing
 * they give whole cell counts. The new grid is then written as a plane in source voxel indices,
 * which the volume and segment resamplers share and which is also the return value. Origin,
 * vectors and containers of the image are replaced together at the end.
 */
#include "kyvoxel/ChangeVoxelAxis.h"

#include <kymodel/KymRasterImage3D.h>
#include <opennurbs_bounding_box.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

#include "VoxelResample.h"

namespace Ky {

namespace {

bool IsFiniteVector(const ON_3dVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The ranges along the unit target axes of the corners of the image's world-axis box.
std::array<ON_Interval, 3> RangesOfBox(const KymRasterImage3D& image, const ON_Plane& plane, const ON_3dVector e[3])
{
    ON_BoundingBox box;
    image.CalcBoundingBox(box);
    ON_3dPoint corners[8];
    if (!box.GetCorners(corners)) throw std::runtime_error("invalid range");
    std::array<ON_Interval, 3> ranges;
    // A projection is linear, so its extremes over a box lie at corners and eight dot products are
    // enough.
    for (int c = 0; c < 8; ++c) {
        const ON_3dVector d = corners[c] - plane.Origin();
        for (int a = 0; a < 3; ++a) {
            const double v = d * e[a];
            // The first corner seeds both ends. Starting from 0 instead would pull the plane's
            // origin into ranges that do not reach it.
            if (c == 0) {
                ranges[a].Set(v, v);
            } else {
                if (v < ranges[a].m_t[0]) ranges[a].m_t[0] = v;
                if (v > ranges[a].m_t[1]) ranges[a].m_t[1] = v;
            }
        }
    }
    return ranges;
}

void CheckRanges(const std::array<ON_Interval, 3>& ranges)
{
    // IsValid is needed beside isfinite because the openNURBS unset value is a finite number.
    for (const ON_Interval& r : ranges)
        if (!std::isfinite(r.m_t[0]) || !std::isfinite(r.m_t[1]) || !r.IsValid() || r.m_t[0] > r.m_t[1])
            throw std::runtime_error("invalid range");
}

// Cells of both containers must be addressable with signed 64-bit byte offsets.
void CheckByteSize(const std::array<std::size_t, 3>& counts, const KyaAnyVoxel* container)
{
    if (!container) return;
    std::size_t bytes = container->GetElementSize();
    // With 2^21 cells along each axis, one-byte elements come to 2^63 bytes, which multiplies
    // without overflow but fails the limit below; two-byte elements already overflow in this loop.
    for (std::size_t n : counts)
        if (__builtin_mul_overflow(bytes, n, &bytes)) throw std::runtime_error("invalid spacing");
    if (bytes > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()))
        throw std::runtime_error("invalid spacing");
}

}  // namespace

ON_Plane ChangeVoxelAxis(boost::intrusive_ptr<KymRasterImage3D> image, const ON_Plane& plane,
                         const boost::optional<std::array<ON_Interval, 3>>& ranges,
                         const boost::optional<ON_3dVector>& spacing)
{
    if (!image) throw std::runtime_error("null image");
    const std::array<std::size_t, 3> n = image->VoxelShape();
    const ON_3dVector vectors[3] = {image->GetVectorX(), image->GetVectorY(), image->GetVectorZ()};
    // A zero vector has no direction to unitise and would give a voxel size of 0, by which the
    // index frame divides.
    for (const ON_3dVector& v : vectors)
        if (!IsFiniteVector(v) || (v.x == 0.0 && v.y == 0.0 && v.z == 0.0)) throw std::runtime_error("invalid spacing");
    if (ranges) CheckRanges(*ranges);
    if (spacing)
        for (int a = 0; a < 3; ++a)
            if (!std::isfinite((*spacing)[a]) || !((*spacing)[a] > 0.0)) throw std::runtime_error("invalid spacing");

    ON_3dVector u[3] = {vectors[0], vectors[1], vectors[2]};
    for (ON_3dVector& v : u) v.Unitize();
    ON_3dVector e[3] = {plane.Xaxis(), plane.Yaxis(), plane.Normal()};
    for (ON_3dVector& v : e) v.Unitize();

    const std::array<ON_Interval, 3> r = ranges ? *ranges : RangesOfBox(*image, plane, e);
    if (!ranges) CheckRanges(r);  // a plane that is not finite

    const ON_3dPoint origin = image->GetOrigin();
    const ON_3dPoint newOrigin = plane.PointAt(r[0].Min(), r[1].Min(), r[2].Min());
    double s[3];
    // The image's vectors span the whole grid, so a vector of length 100 over 50 voxels means a
    // voxel size of 2.
    for (int a = 0; a < 3; ++a) s[a] = vectors[a].Length() / static_cast<double>(n[a]);
    double step[3];
    if (spacing) {
        for (int a = 0; a < 3; ++a) step[a] = (*spacing)[a];
    } else {
        // Without a wanted spacing, the smallest source voxel size serves all three axes.
        const double m = std::min(std::min(s[0], s[1]), s[2]);
        for (double& v : step) v = m;
    }

    // The fewest wanted steps that cover each range; the step then shrinks to fill it exactly.
    std::array<std::size_t, 3> counts{};
    for (int a = 0; a < 3; ++a) {
        // A range of 10 with a wanted step of 3 gives ceil(3.33) = 4 cells, and the step becomes
        // 2.5.
        const double cover = std::ceil(r[a].Length() / step[a]);
        // 2^63 and beyond (or NaN) have no size_t value.
        if (!(cover >= 0.0 && cover < 9223372036854775808.0)) throw std::runtime_error("invalid spacing");
        counts[a] = static_cast<std::size_t>(cover);
        step[a] = r[a].Length() / static_cast<double>(counts[a]);
    }
    const std::shared_ptr<const KyaAnyVoxel> volumes = image->GetAnyVolumes();
    const std::shared_ptr<const KyaAnyVoxel> segments = image->GetAnySegments();
    CheckByteSize(counts, volumes.get());
    CheckByteSize(counts, segments.get());

    // The index frame: the new corner and steps projected on the unit source axes, in source voxels.
    ON_Plane frame;
    const ON_3dVector offset = newOrigin - origin;
    for (int a = 0; a < 3; ++a) {
        // The dot product is a world length along a source axis, and dividing by the voxel size
        // turns it into voxels. An offset of 6 over voxels of size 2 gives index 3; a new step of
        // 1 along the same axis gives 0.5. The frame's axes therefore carry the step in their
        // length and must not be unitised.
        frame.origin[a] = (offset * u[a]) / s[a];
        frame.xaxis[a] = ((e[0] * u[a]) * step[0]) / s[a];
        frame.yaxis[a] = ((e[1] * u[a]) * step[1]) / s[a];
        frame.zaxis[a] = ((e[2] * u[a]) * step[2]) / s[a];
    }

    // Both new grids first: the image changes only once nothing can fail.
    std::shared_ptr<KyaAnyVoxel> newVolumes, newSegments;
    detail::ResampleArgs args{&frame, counts.data(), &newVolumes};
    detail::ChangeVolumeAxis(*volumes, args);
    if (segments) {
        // Only the destination changes: with the same frame and counts, segments stay aligned with
        // volumes cell by cell.
        args.result = &newSegments;
        detail::ChangeSegmentAxis(*segments, args);
    }

    image->SetOrigin(newOrigin);
    // The vectors hold full extents, not steps, as they did on input.
    image->SetVectors(e[0] * r[0].Length(), e[1] * r[1].Length(), e[2] * r[2].Length());
    image->SetAnyVolumes(std::move(newVolumes));
    if (segments) image->SetAnySegments(std::move(newSegments));
    return frame;
}

}  // namespace Ky
