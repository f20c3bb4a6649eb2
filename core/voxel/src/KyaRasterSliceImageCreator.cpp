// The creator's caches: the position image of the current raster, the cached layers, and slice ids.
#include "kyvoxel/KyaRasterSliceImageCreator.h"

#include <kymodel/KymOctree.h>
#include <kymodel/KymRasterImage3D.h>

#include <stdexcept>

#include "kyvoxel/MakeAxisSlicer.h"
#include "kyvoxel/Slicer.h"
#include "kyvoxel/VoxelDowncast.h"

namespace Ky {

// Keeps the position image of one slice geometry together with the layers resampled through it,
// and answers slice id requests. SlicePositionsFor is the only place here that replaces the image,
// and it then drops the leaf ids and layers that belong to the old one. Lookups compare a geometry
// stamp for the image and a serial for the sampler, so a stale entry reads as a miss. The
// GetSliceId overloads may borrow the cached image but leave the caches as they are.
void ThrowUnsupportedOctreeType()
{
    throw std::runtime_error("unsupported octree type");
}

KyaRasterSliceImageCreator::KyaRasterSliceImageCreator() = default;
KyaRasterSliceImageCreator::~KyaRasterSliceImageCreator() = default;

void KyaRasterSliceImageCreator::ClearSliceCache(const VoxelSamplerBase* sampler)
{
    m_sliceCache.erase(sampler);
}

// A null key is allowed and pairs with serial 0. T must be the element type the layer was stored
// with: the value form of any_cast throws bad_any_cast on another type, whereas a missing entry
// gives null.
template <class T>
std::shared_ptr<boost::multi_array<T, 3>> KyaRasterSliceImageCreator::FindCachedSlice(const VoxelSamplerBase* key) const
{
    const auto found = m_sliceCache.find(key);
    // Another serial: the sampler that filed the layer is gone and another one lives at its address.
    if (found == m_sliceCache.end() || found->second.serial != (key ? key->GetSerial() : 0)) return nullptr;
    return boost::any_cast<std::shared_ptr<boost::multi_array<T, 3>>>(found->second.layer);
}

template <class T>
std::shared_ptr<boost::multi_array<T, 3>> KyaRasterSliceImageCreator::FindCachedSlice(const VoxelSamplerBase* key,
                                                                                      const Params& request) const
{
    // Layers are dropped with the position image they were resampled through.
    if (!IsCachedRaster(request)) return nullptr;
    return FindCachedSlice<T>(key);
}

// Replaces whatever the key held before. The entry records the sampler's serial but no geometry,
// so store a layer after SlicePositionsFor has run for its request; a later change of geometry
// clears it. The layer is shared with the caller, not copied.
template <class S>
void StoreCachedSlice(const KyaRasterSliceImageCreator& creator, const VoxelSamplerBase* key,
                      std::shared_ptr<boost::multi_array<S, 3>> layer)
{
    auto& entry = creator.m_sliceCache[key];
    entry.layer = std::move(layer);
    entry.serial = key ? key->GetSerial() : 0;
}

// Passing the cached stamp's own encoding leaves just the geometry to decide, so an image of
// indices and one of keys both count as a match.
bool KyaRasterSliceImageCreator::IsCachedRaster(const Params& request) const
{
    return m_slicePositions && request.m_slicer &&
           m_positionStamp == SliceGeometryStamp::Of(request.m_slicer, m_positionStamp.encoding);
}

// The result refers to the member itself, so a later call for another geometry or encoding changes
// what the reference shows. Copy the pointer to keep an image.
const std::shared_ptr<boost::multi_array<unsigned long long, 2>>& KyaRasterSliceImageCreator::SlicePositionsFor(
    const Params& request, SlicePositionEncoding encoding) const
{
    if (!request.m_slicer) throw std::runtime_error("invalid.");
    SliceGeometryStamp stamp = SliceGeometryStamp::Of(request.m_slicer, encoding);
    if (m_slicePositions && m_positionStamp == stamp) return m_slicePositions;
    // Built first: a failure leaves every cache as it was.
    auto positions = MakeSlicePositionImage(request, encoding);
    if (m_slicePositions) {
        m_sliceLeafIds.reset();
        m_leafStamp = {};
        m_sliceCache.clear();
    }
    m_slicePositions = std::move(positions);
    m_positionStamp = std::move(stamp);
    return m_slicePositions;
}

// Raster voxels get indices, octrees get keys, and other voxels get a null result. An image built
// here goes to the caller alone, so a single id request doesn't throw away the layers of the slice
// being displayed.
std::shared_ptr<boost::multi_array<unsigned long long, 2>> KyaRasterSliceImageCreator::SliceIdOf(
    const Params& request, const boost::intrusive_ptr<const KymIVoxel>& voxel) const
{
    SlicePositionEncoding encoding;
    if (VoxelDowncast<KymRasterImage3D>(voxel))
        encoding = SlicePositionEncoding::Indices;
    else if (VoxelDowncast<KymOctree>(voxel))
        encoding = SlicePositionEncoding::Keys;
    else
        return nullptr;
    if (m_slicePositions && m_positionStamp == SliceGeometryStamp::Of(request.m_slicer, encoding))
        return m_slicePositions;
    return MakeSlicePositionImage(request, encoding);
}

// The temporary request carries only a slicer, which is what the stamp comparison reads.
std::shared_ptr<boost::multi_array<unsigned long long, 2>> KyaRasterSliceImageCreator::GetSliceId(
    const ON_Plane& plane, boost::intrusive_ptr<const KymIVoxel> voxel, Slice::ShapeType shapeType) const
{
    Params request;
    request.m_slicer = std::make_shared<PlaneSlicer>(plane, voxel, shapeType);
    return SliceIdOf(request, voxel);
}

std::shared_ptr<boost::multi_array<unsigned long long, 2>> KyaRasterSliceImageCreator::GetSliceId(
    int axis, int index, boost::intrusive_ptr<const KymIVoxel> voxel, Slice::ShapeType shapeType) const
{
    Params request;
    request.m_slicer = MakeAxisSlicer(axis, voxel, index, shapeType);
    return SliceIdOf(request, voxel);
}

#define KY_SLICE_CACHE_INSTANCE(S)                                                                     \
    template std::shared_ptr<boost::multi_array<S, 3>> KyaRasterSliceImageCreator::FindCachedSlice<S>( \
        const VoxelSamplerBase*) const;                                                                \
    template std::shared_ptr<boost::multi_array<S, 3>> KyaRasterSliceImageCreator::FindCachedSlice<S>( \
        const VoxelSamplerBase*, const Params&) const;                                                 \
    template void StoreCachedSlice<S>(const KyaRasterSliceImageCreator&, const VoxelSamplerBase*,      \
                                      std::shared_ptr<boost::multi_array<S, 3>>);
// A layer type without a line here has no definition for other source files to link against.
KY_SLICE_CACHE_INSTANCE(unsigned char)
KY_SLICE_CACHE_INSTANCE(unsigned short)
KY_SLICE_CACHE_INSTANCE(unsigned int)
KY_SLICE_CACHE_INSTANCE(unsigned long long)
#undef KY_SLICE_CACHE_INSTANCE

}  // namespace Ky
