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
    // Truncation, then the limits; coordinates outside int's range (or NaN) cannot reach the cast.
    std::int64_t Limit(int axis, double c) const
    {
        if (!(c >= 0.0)) return 0;
        return c >= double(n[axis] - 1) ? n[axis] - 1 : static_cast<std::int64_t>(c);
    }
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
            ON_3dPoint p = start + double(r) * v;
            unsigned long long* row = out + r * w;
            for (std::int64_t c = 0; c < w; ++c) {
                p += u;
                row[c] = grid.Position<Encoding>(grid.Limit(0, p.x), grid.Limit(1, p.y), grid.Limit(2, p.z));
            }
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
