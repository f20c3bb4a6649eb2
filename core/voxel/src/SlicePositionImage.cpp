// The position images of slice rasters: one parallel builder, two encodings.
#include <boost/numeric/conversion/cast.hpp>

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "kyvoxel/SliceParams.h"
#include "kyvoxel/SlicePositionImage.h"
#include "kyvoxel/SliceSampling.h"
#include "kyvoxel/Slicer.h"

namespace Ky {

namespace {

struct SlicePositionGrid {
    std::int64_t n[3];
    std::int64_t planeSize;

    // Below the grid is its first voxel, beyond it its last.
    std::int64_t Limit(int axis, std::int64_t c) const { return c < 0 ? 0 : (c >= n[axis] ? n[axis] - 1 : c); }
    template <SlicePositionEncoding Encoding>
    unsigned long long Position(std::int64_t x, std::int64_t y, std::int64_t z) const
    {
        if constexpr (Encoding == SlicePositionEncoding::Keys)
            return static_cast<unsigned long long>(x) | static_cast<unsigned long long>(y) << 21 |
                   static_cast<unsigned long long>(z) << 42;
        else
            return static_cast<unsigned long long>(z * planeSize + y * n[0] + x);
    }
};

// Truncation after the limits [0, last]: NaN and anything below 0 give 0, so no coordinate outside int's
// range reaches the cast. Both selects are max/min instructions, no branch.
inline std::int64_t LimitedVoxel(double c, double last)
{
    c = c > 0.0 ? c : 0.0;
    c = c < last ? c : last;
    return static_cast<std::int64_t>(c);
}

// One plane row: the pixel centres are the row start plus one step after another.
template <SlicePositionEncoding Encoding>
void FillPlaneRow(const SlicePositionGrid& grid, const ON_3dPoint& rowStart, const ON_3dVector& step,
                  unsigned long long* row, std::int64_t w)
{
    const SlicePositionGrid g = grid;
    const double last[3] = {double(g.n[0] - 1), double(g.n[1] - 1), double(g.n[2] - 1)};
    double px = rowStart.x, py = rowStart.y, pz = rowStart.z;
    const double ux = step.x, uy = step.y, uz = step.z;
    for (std::int64_t c = 0; c < w; ++c) {
        px += ux;
        py += uy;
        pz += uz;
        row[c] = g.Position<Encoding>(LimitedVoxel(px, last[0]), LimitedVoxel(py, last[1]), LimitedVoxel(pz, last[2]));
    }
}

template <SlicePositionEncoding Encoding>
void FillSlicePositions(const ISlicer& slicer, const SlicePositionGrid& grid, detail::SliceRaster raster,
                        unsigned long long* out)
{
    const std::int64_t w = raster.width;
    if (const auto* plane = dynamic_cast<const PlaneSlicer*>(&slicer)) {
        const ON_3dVector u = plane->GetPixelStepX(), v = plane->GetPixelStepY();
        const ON_3dPoint start = plane->GetRasterOrigin() - 0.5 * u + 0.5 * v;
        // Each row starts afresh from the raster origin, so rows do not depend on the thread that walks them.
        detail::ForEachSliceRow(raster.height, [=, &grid](std::int64_t r) {
            FillPlaneRow<Encoding>(grid, start + double(r) * v, u, out + r * w, w);
        });
    } else {
        detail::ForEachSliceRow(raster.height, [=, &slicer, &grid](std::int64_t r) {
            unsigned long long* row = out + r * w;
            for (std::int64_t c = 0; c < w; ++c) {
                const auto q = slicer.GetVoxelPosition(static_cast<int>(c), static_cast<int>(r));
                row[c] = grid.Position<Encoding>(grid.Limit(0, std::int64_t(q[0])), grid.Limit(1, std::int64_t(q[1])),
                                                 grid.Limit(2, std::int64_t(q[2])));
            }
        });
    }
}

}  // namespace

std::shared_ptr<boost::multi_array<unsigned long long, 2>> MakeSlicePositionImage(const Params& request,
                                                                                  SlicePositionEncoding encoding)
{
    const auto raster = detail::GetSliceRaster(request);
    // Our own reference: the slicer outlives the loop whatever happens to the request.
    const std::shared_ptr<const ISlicer> slicer = request.m_slicer;
    SlicePositionGrid grid{{boost::numeric_cast<int>(slicer->m_shape[0]), boost::numeric_cast<int>(slicer->m_shape[1]),
                            boost::numeric_cast<int>(slicer->m_shape[2])},
                           0};
    grid.planeSize = grid.n[0] * grid.n[1];
    auto image = std::make_shared<boost::multi_array<unsigned long long, 2>>(
        boost::extents[raster.width][raster.height], boost::fortran_storage_order());
    if (image->num_elements() == 0) return image;
    if (grid.n[0] == 0 || grid.n[1] == 0 || grid.n[2] == 0) throw std::runtime_error("empty voxel");
    if (encoding == SlicePositionEncoding::Keys)
        FillSlicePositions<SlicePositionEncoding::Keys>(*slicer, grid, raster, image->data());
    else
        FillSlicePositions<SlicePositionEncoding::Indices>(*slicer, grid, raster, image->data());
    return image;
}

std::shared_ptr<boost::multi_array<unsigned long long, 2>> MakeSliceKeyImage(const Params& request)
{
    return MakeSlicePositionImage(request, SlicePositionEncoding::Keys);
}

std::shared_ptr<boost::multi_array<unsigned long long, 2>> MakeSliceIndexImage(const Params& request)
{
    return MakeSlicePositionImage(request, SlicePositionEncoding::Indices);
}

}  // namespace Ky
