#pragma once
// The typed middle of a grayscale or colour slice: the volume's type found, a plane request turned into a
// request for layer 0 along Z of one resampled layer, then the axis dispatch. Octrees take their own setup.
#include <kyrender/KySliceTypes.h>
#include <opennurbs.h>
#include <boost/intrusive_ptr.hpp>
#include <boost/multi_array.hpp>

#include <cstddef>

#include "kyrender/VoxelTypes.h"
#include "kyvoxel/SliceAxisDispatch.h"
#include "kyvoxel/SliceParams.h"

namespace Ky {

class KyaAnyVoxel;
class KyaRasterSliceImageCreator;
class KymOctree;
class KymRasterImage3D;

// What the volume-type dispatch hands to the setup it finds; lives on the stack for one call.
template <class Out>
struct SliceVolumeVisitor {
    const KyaRasterSliceImageCreator* creator;
    Params* request;
    boost::intrusive_ptr<const KymRasterImage3D> image;
};

// Channel count ("unsupported voxel channel" outside 1..16), value size ("unsupported voxel type"), the
// typed class (std::bad_cast), then SliceVolumeSetup<T,N,Out>. Out = unsigned char or ON_Color.
template <class Out>
void SliceVolumeTypeDispatch(const KyaAnyVoxel& volume, const SliceVolumeVisitor<Out>& visitor);

// A raster image's slice once its volume type is known: through the segment-type dispatch when the image
// has segments, else through SliceVolumeWithoutSegment. The image is held for the call.
template <class T, std::size_t N, class Out>
void SliceVolumeSetup(const KyaRasterSliceImageCreator& creator, Params& request,
                      const boost::multi_array<VoxelElement<T, N>, 3>& volume,
                      boost::intrusive_ptr<const KymRasterImage3D> image);

// The volume alone: an axis request goes straight to the axis dispatch; a plane request has m_axisSlice
// set to (2, 0) and the volume resampled onto the slicer's raster first. segment is null.
// Beside the 96 image instances: unsigned short -> unsigned short, for identifier slices of segment volumes.
template <class T, std::size_t N, class Out>
void SliceVolumeWithoutSegment(const KyaRasterSliceImageCreator& creator, Params& request,
                               const boost::multi_array<VoxelElement<T, N>, 3>& volume, const NoSegment* segment);

// An octree's plane slice: the volume values (and the segment ids when the octree has segments) resampled by
// the samplers of its leaf kind, then layer 0 along Z through the float axis dispatch. "empty voxel"
// without a store, "unsupported octree type" for leaves of no known kind.
template <class Out>
void SliceOctreeSetup(const KyaRasterSliceImageCreator& creator, Params& request,
                      boost::intrusive_ptr<const KymOctree> octree, Slice::ShapeType shapeType);

#define KY_SLICE_VOLUME_SETUP_EXTERN(T, N, Out)                                                                 \
    extern template void SliceVolumeSetup<T, N, Out>(const KyaRasterSliceImageCreator&, Params&,                \
                                                     const boost::multi_array<VoxelElement<T, N>, 3>&,          \
                                                     boost::intrusive_ptr<const KymRasterImage3D>);             \
    extern template void SliceVolumeWithoutSegment<T, N, Out>(const KyaRasterSliceImageCreator&, Params&,       \
                                                              const boost::multi_array<VoxelElement<T, N>, 3>&, \
                                                              const NoSegment*);
#define KY_SLICE_VOLUME_SETUP_EXTERN_BOTH(T, N) \
    KY_SLICE_VOLUME_SETUP_EXTERN(T, N, Gray)    \
    KY_SLICE_VOLUME_SETUP_EXTERN(T, N, Color)
KY_VOXEL_FOR_ALL(KY_SLICE_VOLUME_SETUP_EXTERN_BOTH)
#undef KY_SLICE_VOLUME_SETUP_EXTERN_BOTH
extern template void SliceVolumeWithoutSegment<unsigned short, 1, UInt16>(const KyaRasterSliceImageCreator&, Params&,
                                                                          const boost::multi_array<unsigned short, 3>&,
                                                                          const NoSegment*);
#undef KY_SLICE_VOLUME_SETUP_EXTERN

extern template void SliceVolumeTypeDispatch<Gray>(const KyaAnyVoxel&, const SliceVolumeVisitor<Gray>&);
extern template void SliceVolumeTypeDispatch<Color>(const KyaAnyVoxel&, const SliceVolumeVisitor<Color>&);
extern template void SliceOctreeSetup<Gray>(const KyaRasterSliceImageCreator&, Params&,
                                            boost::intrusive_ptr<const KymOctree>, Slice::ShapeType);
extern template void SliceOctreeSetup<Color>(const KyaRasterSliceImageCreator&, Params&,
                                             boost::intrusive_ptr<const KymOctree>, Slice::ShapeType);

}  // namespace Ky
