// The parallel row loop of the slice images, and the leaf-id image of a key image.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>

#include "kyfoundation/ParallelPolicy.h"
#include "kyvoxel/SliceSampling.h"
#include "kyvoxel/Slicer.h"

namespace Ky::detail {

void ForEachSliceRow(std::int64_t rows, const void* context, SliceRowKernel kernel)
{
    // Nothing may leave a parallel loop: the first failure is kept and raised on the calling thread.
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    // Rows go in small chunks to whichever thread is free: on a busy machine a thread that starts late
    // finds the rows taken instead of holding a block of them back.
    const std::int64_t chunk = std::max<std::int64_t>(1, rows / (8 * std::int64_t(omp_get_max_threads())));
#pragma omp parallel for schedule(dynamic, chunk) if (Ky::Parallel::Worth(static_cast <std::size_t>(rows), 2))
    for (std::int64_t r = 0; r < rows; ++r) {
        if (failed.load(std::memory_order_relaxed)) continue;
        try {
            kernel(context, r);
        } catch (...) {
#pragma omp critical(KySliceRowFailure)
            {
                if (!failure) failure = std::current_exception();
            }
            failed.store(true, std::memory_order_relaxed);
        }
    }
    if (failure) std::rethrow_exception(failure);
}

SliceRaster GetSliceRaster(const Params& request)
{
    if (!request.m_slicer) throw std::runtime_error("invalid.");
    return {static_cast<std::int64_t>(request.m_slicer->m_width),
            static_cast<std::int64_t>(request.m_slicer->m_height)};
}

SliceRaster GetSliceRaster(const Params& request, std::size_t elements)
{
    const SliceRaster raster = GetSliceRaster(request);
    if (static_cast<std::size_t>(raster.width) * static_cast<std::size_t>(raster.height) != elements)
        throw std::runtime_error("invalid slice image");
    return raster;
}

std::shared_ptr<boost::multi_array<int, 2>> MakeSliceLeafIds(const Params& request, GetOctreeLeafIdOfKey leafId,
                                                             const boost::multi_array<unsigned long long, 2>& keys)
{
    const SliceRaster raster = GetSliceRaster(request, keys.num_elements());
    auto image = std::make_shared<boost::multi_array<int, 2>>(boost::extents[raster.width][raster.height],
                                                              boost::fortran_storage_order());
    const unsigned long long* in = keys.data();
    int* out = image->data();
    const std::int64_t w = raster.width;
    ForEachSliceRow(raster.height, [=](std::int64_t r) {
        for (std::int64_t p = r * w, end = p + w; p < end; ++p) out[p] = leafId(in[p]);
    });
    return image;
}

}  // namespace Ky::detail
