// The plane-slice drivers: a sampler's values on the request's raster, through the creator's caches.
#include <stdexcept>
#include <type_traits>

#include "kyrender/VoxelTypes.h"
#include "kyvoxel/DefaultSampler.h"
#include "kyvoxel/KyaRasterSliceImageCreator.h"
#include "kyvoxel/OctreeVoxelSampler.h"
#include "kyvoxel/SliceSampling.h"
#include "kyvoxel/Slicer.h"

namespace Ky {

namespace {

// The value types whose octree samplers get a leaf-id image built; array values only use one that exists.
template <class V>
constexpr bool kBuildsSliceLeafIds =
    std::is_same_v<V, unsigned char> || std::is_same_v<V, unsigned short> || std::is_same_v<V, unsigned int> ||
    std::is_same_v<V, float> || std::is_same_v<V, unsigned long long>;

}  // namespace

template <class V>
const std::shared_ptr<boost::multi_array<int, 2>>& KyaRasterSliceImageCreator::SliceLeafIdsFor(
    const Params& request, const OctreeVoxelSampler<V>& sampler) const
{
    if (m_sliceLeafIds && m_leafStamp.Matches(sampler.GetOctree(), sampler.GetDepth())) return m_sliceLeafIds;
    if constexpr (!kBuildsSliceLeafIds<V>) {
        ThrowUnsupportedOctreeType();
    } else {
        // Leaf ids come from keys; a cached index image is no key image.
        const auto keys =
            m_positionStamp.encoding == SlicePositionEncoding::Keys ? m_slicePositions : MakeSliceKeyImage(request);
        m_sliceLeafIds = MakeSliceLeafIdImage(request, &sampler, keys);
        m_leafStamp = {sampler.GetOctree(), sampler.GetDepth()};
        return m_sliceLeafIds;
    }
}

template <class V>
std::shared_ptr<boost::multi_array<V, 3>> KyaRasterSliceImageCreator::Resample(Params& request,
                                                                               const VoxelSampler<V>* sampler,
                                                                               SlicePositionEncoding encoding) const
{
    if (!sampler) throw std::runtime_error("invalid.");
    // A dense sampler is read at the slicer's voxel indices: its array must be a volume of the same extents
    // (a caller's sampler kept from before the image was resized is not).
    if (const auto* dense = dynamic_cast<const DefaultSampler<boost::multi_array<V, 3>>*>(sampler)) {
        if (!request.m_slicer) throw std::runtime_error("invalid.");
        const auto& shape = request.m_slicer->m_shape;
        const auto& extents = dense->GetExtents();
        if (encoding != SlicePositionEncoding::Indices || std::int64_t(shape[0]) != extents[0] ||
            std::int64_t(shape[1]) != extents[1] || std::int64_t(shape[2]) != extents[2])
            throw std::runtime_error("invalid segment shape");
    }
    const auto& positions = SlicePositionsFor(request, encoding);
    const auto raster = detail::GetSliceRaster(request, positions->num_elements());
    auto slice = std::make_shared<boost::multi_array<V, 3>>(boost::extents[raster.width][raster.height][1],
                                                            boost::fortran_storage_order());
    if (const auto* octree = dynamic_cast<const OctreeVoxelSampler<V>*>(sampler))
        SampleSliceImageByLeafId<V>(request, SliceLeafIdsFor(request, *octree), octree, slice);
    else
        SampleSliceImage<V>(request, positions, sampler, slice);
    return slice;
}

template <class V>
std::shared_ptr<boost::multi_array<V, 3>> KyaRasterSliceImageCreator::ResampleRasterSlice(
    Params& request, const VoxelSampler<V>* sampler) const
{
    return Resample(request, sampler, SlicePositionEncoding::Indices);
}

template <class V>
std::shared_ptr<boost::multi_array<V, 3>> KyaRasterSliceImageCreator::ResampleOctreeSlice(
    Params& request, const VoxelSampler<V>* sampler) const
{
    return Resample(request, sampler, SlicePositionEncoding::Keys);
}

// Variadic: an element type such as VoxelElement<T, N> holds a comma.
#define KY_RESAMPLE_RASTER_SLICE(...)                            \
    template std::shared_ptr<boost::multi_array<__VA_ARGS__, 3>> \
    KyaRasterSliceImageCreator::ResampleRasterSlice<__VA_ARGS__>(Params&, const VoxelSampler<__VA_ARGS__>*) const;
#define KY_RESAMPLE_OCTREE_SLICE(...)                            \
    template std::shared_ptr<boost::multi_array<__VA_ARGS__, 3>> \
    KyaRasterSliceImageCreator::ResampleOctreeSlice<__VA_ARGS__>(Params&, const VoxelSampler<__VA_ARGS__>*) const;
#define KY_RESAMPLE_RASTER_ELEMENT(T, N) KY_RESAMPLE_RASTER_SLICE(VoxelElement<T, N>)

KY_VOXEL_FOR_ALL(KY_RESAMPLE_RASTER_ELEMENT)
KY_RESAMPLE_RASTER_SLICE(unsigned int)
KY_RESAMPLE_OCTREE_SLICE(unsigned char)
KY_RESAMPLE_OCTREE_SLICE(unsigned short)
KY_RESAMPLE_OCTREE_SLICE(unsigned int)
KY_RESAMPLE_OCTREE_SLICE(float)
KY_RESAMPLE_OCTREE_SLICE(unsigned long long)

#undef KY_RESAMPLE_RASTER_ELEMENT
#undef KY_RESAMPLE_OCTREE_SLICE
#undef KY_RESAMPLE_RASTER_SLICE

}  // namespace Ky
