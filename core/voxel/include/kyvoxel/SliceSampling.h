#pragma once
// The plane-slice sampling loops: one sampler value per pixel, read at the pixel's position or leaf id.
#include <boost/multi_array.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "kyvoxel/DefaultSampler.h"
#include "kyvoxel/OctreeVoxelSampler.h"
#include "kyvoxel/SliceParams.h"
#include "kyvoxel/VoxelSampler.h"

namespace Ky {

namespace detail {

// kernel(context, r) for r = 0 .. rows - 1 in one parallel loop, rows dealt in chunks. A row that throws
// stops the rows not yet started; the first exception is raised again here once the loop has ended.
using SliceRowKernel = void (*)(const void* context, std::int64_t row);
void ForEachSliceRow(std::int64_t rows, const void* context, SliceRowKernel kernel);

template <class F>
void ForEachSliceRow(std::int64_t rows, const F& rowLoop)
{
    ForEachSliceRow(rows, &rowLoop, [](const void* f, std::int64_t r) { (*static_cast<const F*>(f))(r); });
}

// The slicer's W and H; throws "invalid." without a slicer and "invalid slice image" when an image
// of `elements` elements does not hold W x H of them.
struct SliceRaster {
    std::int64_t width;
    std::int64_t height;
};
SliceRaster GetSliceRaster(const Params& request);
SliceRaster GetSliceRaster(const Params& request, std::size_t elements);

// out[p] = data[positions[p]] for elements of Size bytes: one body per element size, whatever the type.
template <std::size_t Size>
void GatherSliceElements(const void* data, const unsigned long long* positions, void* out, std::int64_t width,
                         std::int64_t height)
{
    const auto* from = static_cast<const unsigned char*>(data);
    auto* to = static_cast<unsigned char*>(out);
    ForEachSliceRow(height, [=](std::int64_t r) {
        for (std::int64_t p = r * width, end = p + width; p < end; ++p)
            std::memcpy(to + p * Size, from + positions[p] * Size, Size);
    });
}

std::shared_ptr<boost::multi_array<int, 2>> MakeSliceLeafIds(const Params& request, GetOctreeLeafIdOfKey leafId,
                                                             const boost::multi_array<unsigned long long, 2>& keys);

}  // namespace detail

// slice[p] = sampler.Sampling(positions[p]) for every pixel p = r W + c.
template <class V>
void SampleSliceImage(const Params& request,
                      const std::shared_ptr<boost::multi_array<unsigned long long, 2>>& positions,
                      const VoxelSampler<V>* sampler, const std::shared_ptr<boost::multi_array<V, 3>>& slice)
{
    const auto raster = detail::GetSliceRaster(request, positions->num_elements());
    detail::GetSliceRaster(request, slice->num_elements());
    const unsigned long long* in = positions->data();
    V* out = slice->data();
    const std::int64_t w = raster.width;
    // A dense volume's sampler is read without the virtual call: a plain gather of its elements.
    if (const auto* dense = dynamic_cast<const DefaultSampler<boost::multi_array<V, 3>>*>(sampler)) {
        detail::GatherSliceElements<sizeof(V)>(dense->GetData(), in, out, w, raster.height);
    } else {
        detail::ForEachSliceRow(raster.height, [=](std::int64_t r) {
            for (std::int64_t p = r * w, end = p + w; p < end; ++p) out[p] = sampler->Sampling(in[p]);
        });
    }
}

// The same through an octree sampler, by the leaf id of each pixel.
template <class V>
void SampleSliceImageByLeafId(const Params& request, const std::shared_ptr<boost::multi_array<int, 2>>& leafIds,
                              const OctreeVoxelSampler<V>* sampler,
                              const std::shared_ptr<boost::multi_array<V, 3>>& slice)
{
    const auto raster = detail::GetSliceRaster(request, leafIds->num_elements());
    detail::GetSliceRaster(request, slice->num_elements());
    const int* in = leafIds->data();
    V* out = slice->data();
    const std::int64_t w = raster.width;
    detail::ForEachSliceRow(raster.height, [=](std::int64_t r) {
        for (std::int64_t p = r * w, end = p + w; p < end; ++p)
            out[p] = sampler->Sampling(static_cast<std::uint64_t>(static_cast<std::int64_t>(in[p])));
    });
}

// W x H leaf ids of the sampler's store at its depth, one per packed key.
template <class V>
std::shared_ptr<boost::multi_array<int, 2>> MakeSliceLeafIdImage(
    const Params& request, const OctreeVoxelSampler<V>* sampler,
    const std::shared_ptr<boost::multi_array<unsigned long long, 2>>& keys)
{
    return detail::MakeSliceLeafIds(request, sampler->LeafIdOfKey(), *keys);
}

}  // namespace Ky
