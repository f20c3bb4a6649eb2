#pragma once
// The front of the raster slice images and its caches: the position image, the leaf-id image and the
// resampled layers of samplers.
#include <kymodel/KymIVoxel.h>
#include <kyrender/KySliceTypes.h>
#include <kyrender/KyuLimitPlane.h>
#include <opennurbs.h>
#include <boost/any.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/multi_array.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "kyvoxel/SliceGeometryStamp.h"
#include "kyvoxel/SliceParams.h"
#include "kyvoxel/SlicePositionImage.h"
#include "kyvoxel/VoxelSampler.h"

namespace Ky {

class KyaRasterSliceImageCreator;
class KymOctree;
class KymRasterImage3D;
class KyvModelDrawer;
class MortonOrderSampler;
template <class V>
class OctreeVoxelSampler;

// Files layer under key (null allowed), replacing what the key held (S = unsigned char, unsigned short,
// unsigned int, unsigned long long).
template <class S>
void StoreCachedSlice(const KyaRasterSliceImageCreator& creator, const VoxelSamplerBase* key,
                      std::shared_ptr<boost::multi_array<S, 3>> layer);

// Never returns: std::runtime_error "unsupported octree type".
[[noreturn]] void ThrowUnsupportedOctreeType();

// One creator serves one request at a time. Its caches follow the geometry of the request: a request
// through another raster (slicer, voxel counts, plane or layer, encoding) builds a new position image and
// drops the leaf-id image and every cached layer. Cached layers are also filed under their sampler's
// serial, so a new sampler at a destroyed one's address is a miss.
class KyaRasterSliceImageCreator {
public:
    KyaRasterSliceImageCreator();
    KyaRasterSliceImageCreator(const KyaRasterSliceImageCreator&) = delete;
    KyaRasterSliceImageCreator& operator=(const KyaRasterSliceImageCreator&) = delete;
    ~KyaRasterSliceImageCreator();

    // Removes the layer filed under sampler, if any; the position and leaf-id images stay.
    void ClearSliceCache(const VoxelSamplerBase* sampler);

    // The layer filed under key by this very sampler (T = unsigned char, unsigned short, unsigned int,
    // unsigned long long); empty when there is none. A layer of another element type throws
    // boost::bad_any_cast.
    template <class T>
    std::shared_ptr<boost::multi_array<T, 3>> FindCachedSlice(const VoxelSamplerBase* key) const;
    // The same, and empty as well when the request's raster is not the one the cached layers were
    // resampled on.
    template <class T>
    std::shared_ptr<boost::multi_array<T, 3>> FindCachedSlice(const VoxelSamplerBase* key, const Params& request) const;

    // The sampler's values on the request's raster, W x H x 1, through an index image (raster volumes and
    // axis slices; V = the 48 element types and unsigned int) or a key image (octrees; V = unsigned char,
    // unsigned short, unsigned int, float, unsigned long long). An octree sampler reads by leaf id; for a
    // multi-channel V without a cached leaf-id image of its store that is "unsupported octree type".
    // The request is only read. Throws "invalid." without a slicer or a sampler.
    template <class V>
    std::shared_ptr<boost::multi_array<V, 3>> ResampleRasterSlice(Params& request,
                                                                  const VoxelSampler<V>* sampler) const;
    template <class V>
    std::shared_ptr<boost::multi_array<V, 3>> ResampleOctreeSlice(Params& request,
                                                                  const VoxelSampler<V>* sampler) const;

    // The voxel under each pixel of the plane's or layer's raster: element indices for a raster image, packed
    // keys for an octree, empty for any other shape. The cached position image when it was built for this
    // raster, else a new one that is not kept. Axis other than 0, 1, 2: "invalid dir".
    std::shared_ptr<boost::multi_array<unsigned long long, 2>> GetSliceId(const ON_Plane& plane,
                                                                          boost::intrusive_ptr<const KymIVoxel> voxel,
                                                                          Slice::ShapeType shapeType) const;
    std::shared_ptr<boost::multi_array<unsigned long long, 2>> GetSliceId(int axis, int index,
                                                                          boost::intrusive_ptr<const KymIVoxel> voxel,
                                                                          Slice::ShapeType shapeType) const;

    // The part of the plane that covers the shape's bounding box; true.
    bool GetSlicePlane(const ON_Plane& plane, boost::intrusive_ptr<const KymIVoxel> voxel, KyuLimitPlane& out) const;
    // The rectangle of layer index along axis, centred in the layer; false (out unchanged) for another axis
    // or a layer outside the shape.
    bool GetSlicePlane(int axis, int index, boost::intrusive_ptr<const KymIVoxel> voxel, KyuLimitPlane& out) const;

    // Grayscale and colour images of a plane or of a voxel layer.
    // The plane forms resample the volume (and its segments) onto the plane's raster; the axis forms cut
    // layer index along axis (0 X, 1 Y, 2 Z) out of the image's own volume, touching no cache. A colour
    // image takes the drawer's tables; without a drawer it is refused ("unsuported conversion") unless the
    // volume holds colours. The image comes back new; the shape's reference is released, also on failure.
    std::shared_ptr<boost::multi_array<unsigned char, 2>> GetRasterSliceGrayScaleImage(
        const ON_Plane& plane, bool flip, boost::intrusive_ptr<const KymIVoxel> voxel,
        Slice::ShapeType shapeType) const;
    std::shared_ptr<boost::multi_array<unsigned char, 2>> GetRasterSliceGrayScaleImage(
        int axis, int index, bool flip, boost::intrusive_ptr<const KymRasterImage3D> image,
        Slice::ShapeType shapeType) const;
    std::shared_ptr<boost::multi_array<ON_Color, 2>> GetRasterSliceColorImage(
        const ON_Plane& plane, bool flip, boost::intrusive_ptr<const KymIVoxel> voxel, const KyvModelDrawer* drawer,
        Slice::ShapeType shapeType) const;
    std::shared_ptr<boost::multi_array<ON_Color, 2>> GetRasterSliceColorImage(
        int axis, int index, bool flip, boost::intrusive_ptr<const KymRasterImage3D> image,
        const KyvModelDrawer* drawer, Slice::ShapeType shapeType) const;

    // The image of a built request (Out = unsigned char or ON_Color): a raster image goes down its volume's
    // type, an octree with a slicer to the octree setup (an axis pair: "unsupported octree layer"); the
    // image is then taken out of request.m_result, boost::bad_any_cast when none was made.
    template <class Out>
    std::shared_ptr<boost::multi_array<Out, 2>> GetSliceImage_DispatchShapeType(
        Params& request, boost::intrusive_ptr<const KymIVoxel> voxel, Slice::ShapeType shapeType) const;
    // The raster branch: nothing when the image has no volume, else the volume-type dispatch.
    template <class Out>
    void GetRasterImageSlice(Params& request, boost::intrusive_ptr<const KymRasterImage3D> image) const;

    // Separators and identifier images.
    // The borders between the segment ids of the plane's raster or of layer index along axis: bit 0 towards the
    // next pixel of the row, bit 1 towards the next row (MakeSegmentSeparator). The ids are the segment
    // sampler's when one is given (its type decides: unsigned char, unsigned short or unsigned int), else the
    // shape's own segments; "unsupported segment type" when neither gives a type, "unsupported voxel type" for a
    // shape that is no raster image or octree.
    std::shared_ptr<boost::multi_array<unsigned char, 2>> GetRasterSliceSegmentSeparator(
        const ON_Plane& plane, boost::intrusive_ptr<const KymIVoxel> voxel, Slice::ShapeType shapeType,
        const VoxelSamplerBase* segmentSampler) const;
    std::shared_ptr<boost::multi_array<unsigned char, 2>> GetRasterSliceSegmentSeparator(
        int axis, int index, boost::intrusive_ptr<const KymRasterImage3D> image, Slice::ShapeType shapeType,
        const VoxelSamplerBase* segmentSampler) const;
    // The borders between the octree cells the slice crosses: the separator of the Morton-order ids of sampler,
    // which must be a MortonOrderSampler ("invalid sampler" before any cache is read).
    std::shared_ptr<boost::multi_array<unsigned char, 2>> GetOctreeSliceSeparator(
        const ON_Plane& plane, boost::intrusive_ptr<const KymOctree> octree, const VoxelSamplerBase* sampler,
        Slice::ShapeType shapeType) const;
    std::shared_ptr<boost::multi_array<unsigned char, 2>> GetOctreeSliceSeparator(
        int axis, int index, boost::intrusive_ptr<const KymOctree> octree, const VoxelSamplerBase* sampler,
        Slice::ShapeType shapeType) const;

    // The caches as they stand.
    const std::shared_ptr<boost::multi_array<unsigned long long, 2>>& GetSlicePositions() const
    {
        return m_slicePositions;
    }
    const std::shared_ptr<boost::multi_array<int, 2>>& GetSliceLeafIds() const { return m_sliceLeafIds; }
    std::size_t GetSliceCacheSize() const { return m_sliceCache.size(); }

private:
    template <class S>
    friend void StoreCachedSlice(const KyaRasterSliceImageCreator&, const VoxelSamplerBase*,
                                 std::shared_ptr<boost::multi_array<S, 3>>);

    struct CachedSlice {
        std::uint64_t serial = 0;
        boost::any layer;
    };

    template <class V>
    std::shared_ptr<boost::multi_array<V, 3>> Resample(Params& request, const VoxelSampler<V>* sampler,
                                                       SlicePositionEncoding encoding) const;
    // The cached position image for the request's raster, built (and the other caches dropped) when the
    // cached one belongs to another.
    const std::shared_ptr<boost::multi_array<unsigned long long, 2>>& SlicePositionsFor(
        const Params& request, SlicePositionEncoding encoding) const;
    // The cached leaf-id image when it belongs to the sampler's store and depth; builds it for scalar V.
    template <class V>
    const std::shared_ptr<boost::multi_array<int, 2>>& SliceLeafIdsFor(const Params& request,
                                                                       const OctreeVoxelSampler<V>& sampler) const;
    bool IsCachedRaster(const Params& request) const;

    // Separators and identifier images.
    std::shared_ptr<boost::multi_array<unsigned char, 2>> GetRasterSliceSegmentSeparator_DispatchSegmentType(
        Params& request, boost::intrusive_ptr<const KymIVoxel> voxel, const VoxelSamplerBase* segmentSampler,
        Slice::ShapeType shapeType) const;
    // An axis request gets the axis slicer of its layer ("invalid dir" for a direction outside 0..2).
    std::shared_ptr<boost::multi_array<unsigned long long, 2>> GetSliceMortonOrderImage(
        Params& request, boost::intrusive_ptr<const KymOctree> octree, const MortonOrderSampler* sampler,
        Slice::ShapeType shapeType) const;
    // Erases the layer filed under key; a const request's short-lived sampler leaves no entry behind.
    friend void EraseCachedSlice(const KyaRasterSliceImageCreator& creator, const VoxelSamplerBase* key);
    std::shared_ptr<boost::multi_array<unsigned long long, 2>> SliceIdOf(
        const Params& request, const boost::intrusive_ptr<const KymIVoxel>& voxel) const;

    // Declared first, destroyed last: the leaf-id image goes, then the position image, then the layers.
    mutable std::unordered_map<const VoxelSamplerBase*, CachedSlice> m_sliceCache;
    mutable std::shared_ptr<boost::multi_array<unsigned long long, 2>> m_slicePositions;
    mutable std::shared_ptr<boost::multi_array<int, 2>> m_sliceLeafIds;
    mutable SliceGeometryStamp m_positionStamp;
    mutable SliceLeafStamp m_leafStamp;
};

}  // namespace Ky
