#pragma once
// A raster image's slice with its segment volume: the segment volume's type found, and volume and segment
// ids resampled together onto a plane's raster, the segment layer kept by the creator.
#include <boost/intrusive_ptr.hpp>
#include <boost/multi_array.hpp>

#include <cstddef>

#include "kyrender/VoxelTypes.h"
#include "kyvoxel/SliceAxisDispatch.h"
#include "kyvoxel/SliceParams.h"

namespace Ky {

class KyaAnyVoxel;
class KyaRasterSliceImageCreator;
class KymRasterImage3D;

// What the per-volume setup hands to the segment-type dispatch; the image is held while it runs.
template <class T, std::size_t N, class Out>
struct SliceSegmentVisitor {
    const KyaRasterSliceImageCreator* creator;
    Params* request;
    boost::intrusive_ptr<const KymRasterImage3D> image;
    const boost::multi_array<VoxelElement<T, N>, 3>* volume;
};

// Channel count ("unsupported voxel channel" outside 1..16), value size ("unsupported voxel type"), the typed
// class (std::bad_cast, also for the classes refused next), then SliceSegmentSetup<T,N,S,Out> for one channel
// of unsigned char or unsigned short ids; any other segment volume: "unsupported segment type".
template <class T, std::size_t N, class Out>
void SliceSegmentTypeDispatch(const KyaAnyVoxel& segments, const SliceSegmentVisitor<T, N, Out>& visitor);

// An axis request goes straight to the axis dispatch with both arrays. A plane request: m_axisSlice = (2, 0);
// a segment volume of other extents than the volume's is refused ("invalid segment shape") before anything
// is resampled; then the volume resampled, the segment layer taken from the creator's null key or resampled
// and filed there, and both layers cut along Z. A layer of the other id type under the null key:
// boost::bad_any_cast.
template <class T, std::size_t N, class S, class Out>
void SliceSegmentSetup(const KyaRasterSliceImageCreator& creator, Params& request,
                       const boost::multi_array<VoxelElement<T, N>, 3>& volume,
                       const boost::multi_array<S, 3>& segments);

// Never returns: std::runtime_error "unsupported segment type".
[[noreturn]] void ThrowUnsupportedSegmentType();

// The slice of a segment volume whose elements are no ids (float, or several channels): refused unread.
template <class S>
[[noreturn]] void SliceWithSegmentVolume(const boost::multi_array<S, 3>& /*segments*/)
{
    ThrowUnsupportedSegmentType();
}

namespace detail {
// The segment-type dispatch of a volume of 2 to 16 channels, the same for every instance: the typed class is
// checked, then the volume refused.
[[noreturn]] void RefuseSegmentVolume(const KyaAnyVoxel& segments);
}  // namespace detail

#define KY_SLICE_SEGMENT_SETUP_EXTERN(T, N, Out)                                                                       \
    extern template void SliceSegmentTypeDispatch<T, N, Out>(const KyaAnyVoxel&,                                       \
                                                             const SliceSegmentVisitor<T, N, Out>&);                   \
    extern template void SliceSegmentSetup<T, N, unsigned char, Out>(const KyaRasterSliceImageCreator&, Params&,       \
                                                                     const boost::multi_array<VoxelElement<T, N>, 3>&, \
                                                                     const boost::multi_array<unsigned char, 3>&);     \
    extern template void SliceSegmentSetup<T, N, unsigned short, Out>(                                                 \
        const KyaRasterSliceImageCreator&, Params&, const boost::multi_array<VoxelElement<T, N>, 3>&,                  \
        const boost::multi_array<unsigned short, 3>&);
#define KY_SLICE_SEGMENT_SETUP_EXTERN_BOTH(T, N) \
    KY_SLICE_SEGMENT_SETUP_EXTERN(T, N, Gray)    \
    KY_SLICE_SEGMENT_SETUP_EXTERN(T, N, Color)
KY_VOXEL_FOR_ALL(KY_SLICE_SEGMENT_SETUP_EXTERN_BOTH)
#undef KY_SLICE_SEGMENT_SETUP_EXTERN_BOTH
#undef KY_SLICE_SEGMENT_SETUP_EXTERN

}  // namespace Ky
