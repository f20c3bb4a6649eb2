#pragma once
// Segment-id images of slices: the segment id under each pixel, from a raster image's segment volume, an
// octree's segment leaves, or a segment sampler the caller supplies.
#include <kymodel/KymIVoxel.h>
#include <kyrender/KySliceTypes.h>
#include <opennurbs.h>
#include <boost/intrusive_ptr.hpp>
#include <boost/multi_array.hpp>

#include <memory>

#include "kyvoxel/SliceParams.h"
#include "kyvoxel/VoxelSampler.h"

namespace Ky {

class KyaRasterSliceImageCreator;
class KymOctree;
class KymRasterImage3D;

// With a sampler, whether it is a VoxelSampler<S>, whatever the shape holds; without one, whether the shape's
// segment type is S (false for a null shape). S = unsigned char, unsigned short, unsigned int.
template <class S>
bool IsSegmentType(boost::intrusive_ptr<const KymIVoxel> voxel, const VoxelSamplerBase* sampler);

// The segment ids of the plane's raster, T = unsigned char, unsigned short, unsigned int: of segmentSampler,
// which must then be a VoxelSampler<T>, or of the shape's own segments, which must then be of type T.
// "unsupported voxel type." for a null shape or one that is no raster image or octree.
template <class T>
std::shared_ptr<boost::multi_array<T, 2>> GetSliceSegmentIds(const KyaRasterSliceImageCreator& creator,
                                                             const ON_Plane& plane,
                                                             boost::intrusive_ptr<const KymIVoxel> voxel,
                                                             Slice::ShapeType shapeType,
                                                             const VoxelSamplerBase* segmentSampler);

// The raster image's worker. With a sampler (a VoxelSampler<T>, else "invalid segment type"): an axis request
// gets its axis slicer ("invalid dir" outside 0..2, before any cache is read), then the sampler's cached slice.
// Without: the image's segment type must be T ("invalid segment type"; unsigned int ones are "unsupported
// segment type"), its segment volume a KyaVoxel<T,1> ("invalid voxel type") and, for a slicer, of the
// slicer's voxel counts ("invalid segment shape", before anything is resampled); it is then sliced like a
// volume without segments, and the resampled layer is not cached.
template <class T>
std::shared_ptr<boost::multi_array<T, 2>> GetRasterSegmentIdSlice(const KyaRasterSliceImageCreator& creator,
                                                                  Params& request,
                                                                  boost::intrusive_ptr<const KymRasterImage3D> image,
                                                                  const VoxelSamplerBase* segmentSampler,
                                                                  Slice::ShapeType shapeType);

// The octree's worker; checks in order: without a sampler the octree's segment type must be T ("invalid
// segment type"), an axis slice is "unsupported octree layer.", a missing slicer "invalid.". With a sampler
// (a VoxelSampler<T>, else "invalid segment type"): its cached slice. Without: a segment sampler over the
// store's segment or cell leaves ("unsupported octree type" for other leaves), whose cache entry is erased
// when the call ends, on failure too.
template <class T>
std::shared_ptr<boost::multi_array<T, 2>> GetOctreeSegmentIdSlice(const KyaRasterSliceImageCreator& creator,
                                                                  Params& request,
                                                                  boost::intrusive_ptr<const KymOctree> octree,
                                                                  const VoxelSamplerBase* segmentSampler,
                                                                  Slice::ShapeType shapeType);

#define KY_SLICE_SEGMENT_IDS_EXTERN(T)                                                                               \
    extern template bool IsSegmentType<T>(boost::intrusive_ptr<const KymIVoxel>, const VoxelSamplerBase*);           \
    extern template std::shared_ptr<boost::multi_array<T, 2>> GetSliceSegmentIds<T>(                                 \
        const KyaRasterSliceImageCreator&, const ON_Plane&, boost::intrusive_ptr<const KymIVoxel>, Slice::ShapeType, \
        const VoxelSamplerBase*);                                                                                    \
    extern template std::shared_ptr<boost::multi_array<T, 2>> GetRasterSegmentIdSlice<T>(                            \
        const KyaRasterSliceImageCreator&, Params&, boost::intrusive_ptr<const KymRasterImage3D>,                    \
        const VoxelSamplerBase*, Slice::ShapeType);                                                                  \
    extern template std::shared_ptr<boost::multi_array<T, 2>> GetOctreeSegmentIdSlice<T>(                            \
        const KyaRasterSliceImageCreator&, Params&, boost::intrusive_ptr<const KymOctree>, const VoxelSamplerBase*,  \
        Slice::ShapeType);
KY_SLICE_SEGMENT_IDS_EXTERN(unsigned char)
KY_SLICE_SEGMENT_IDS_EXTERN(unsigned short)
KY_SLICE_SEGMENT_IDS_EXTERN(unsigned int)
#undef KY_SLICE_SEGMENT_IDS_EXTERN

}  // namespace Ky
