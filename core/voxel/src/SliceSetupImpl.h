/*
 * Turns a typed volume, with or without segment ids, into a slice through one of two routes. A
 * request without a slicer is cut straight from the volume along its axis; one with a slicer is
 * first resampled into a layer one voxel thick, which is then cut as an axis slice.
 * SliceVolumeSetup tries the segment route first, where the type dispatch picks the id type and
 * SliceSegmentSetup does the work, and falls back to the plain route if the request still has no
 * result. The request carries slicer, axis pair and result between these steps, so their order
 * matters. The macros at the end instantiate the templates for one volume type and output at a
 * time.
 */
#pragma once
// The bodies of the per-volume and segment slice setups, for the files that instantiate them by value type.
#include <kymodel/KymRasterImage3D.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "kyvoxel/DefaultSampler.h"
#include "kyvoxel/KyaRasterSliceImageCreator.h"
#include "kyvoxel/KyaVoxel.h"
#include "kyvoxel/SliceSegmentSetup.h"
#include "kyvoxel/SliceVolumeSetup.h"
#include "kyvoxel/VoxelDispatch.h"

namespace Ky {

namespace detail {

// The values of volume on the request's raster, W x H x 1; the sampler lives for the resampling only.
template <class E>
std::shared_ptr<boost::multi_array<E, 3>> ResampleVolumeLayer(const KyaRasterSliceImageCreator& creator,
                                                              Params& request, const boost::multi_array<E, 3>& volume)
{
    const DefaultSampler<boost::multi_array<E, 3>> sampler(volume);
    return creator.ResampleRasterSlice<E>(request, &sampler);
}

}  // namespace detail

// The request must arrive with an empty m_result, since that emptiness is what starts the route
// without segments.
template <class T, std::size_t N, class Out>
void SliceVolumeSetup(const KyaRasterSliceImageCreator& creator, Params& request,
                      const boost::multi_array<VoxelElement<T, N>, 3>& volume,
                      boost::intrusive_ptr<const KymRasterImage3D> image)
{
    // The shared pointer declared in the condition keeps the segment volume alive until the
    // dispatch has returned.
    if (const std::shared_ptr<const KyaAnyVoxel> segments = image->GetAnySegments()) {
        // The visitor holds plain addresses of the creator, request and volume, so it must not
        // outlive this call.
        const SliceSegmentVisitor<T, N, Out> visitor{&creator, &request, image, &volume};
        SliceSegmentTypeDispatch<T, N, Out>(*segments, visitor);
    }
    // The segment route leaves an image or throws: this runs for images without segments.
    if (request.m_result.empty()) SliceVolumeWithoutSegment<T, N, Out>(creator, request, volume, nullptr);
}

// Slices the volume alone. If the request has both a slicer and an axis pair, the slicer wins and
// the pair is overwritten.
template <class T, std::size_t N, class Out>
void SliceVolumeWithoutSegment(const KyaRasterSliceImageCreator& creator, Params& request,
                               const boost::multi_array<VoxelElement<T, N>, 3>& volume, const NoSegment* segment)
{
    if (!request.m_slicer) {
        SliceAxisDispatch<T, N, NoSegment, Out>(creator, request, volume, segment);
        return;
    }
    // The resampled layer is W x H x 1, so axis 2 at index 0 covers all of it: a 640 x 480 raster
    // gives a 640 x 480 x 1 layer whose only slice across the third axis is the whole raster. Any
    // other index would lie outside the layer.
    request.m_axisSlice = std::pair{2, 0};
    const auto layer = detail::ResampleVolumeLayer(creator, request, volume);
    SliceAxisDispatch<T, N, NoSegment, Out>(creator, request, *layer, segment);
}

// Finds the element type of the segment volume and passes the typed ids on. A count of 0 or 17
// fails the range check, 2 to 16 is refused as a segment type, and 1 goes on to the dispatch.
template <class T, std::size_t N, class Out>
void SliceSegmentTypeDispatch(const KyaAnyVoxel& segments, const SliceSegmentVisitor<T, N, Out>& visitor)
{
    const std::uint64_t channel = segments.GetChannel();
    if (channel < 1 || channel > 16) throw std::runtime_error("unsupported voxel channel");
    // RefuseSegmentVolume ends in a throw and does not return, so the dispatch below, which covers
    // one channel only, is reached with a count of 1.
    if (channel != 1) detail::RefuseSegmentVolume(segments);
    detail::DispatchVoxelType<1>(segments, [&](const auto& typed) {
        using S = typename std::decay_t<decltype(typed)>::value_type;
        // The test must be if constexpr: the discarded branch is not instantiated, so no
        // SliceSegmentSetup is asked for with an id type that has no instance.
        if constexpr (std::is_same_v<S, unsigned char> || std::is_same_v<S, unsigned short>)
            SliceSegmentSetup<T, N, S, Out>(*visitor.creator, *visitor.request, *visitor.volume, typed.GetArray());
        else
            SliceWithSegmentVolume(typed.GetArray());
    });
}

// Slices the volume together with its ids, which must stay aligned: both layers are resampled from
// the same request and then cut by the same axis pair.
template <class T, std::size_t N, class S, class Out>
void SliceSegmentSetup(const KyaRasterSliceImageCreator& creator, Params& request,
                       const boost::multi_array<VoxelElement<T, N>, 3>& volume,
                       const boost::multi_array<S, 3>& segments)
{
    if (!request.m_slicer) {
        SliceAxisDispatch<T, N, S, Out>(creator, request, volume, segments);
        return;
    }
    request.m_axisSlice = std::pair{2, 0};
    // Both are read at the volume's offsets: smaller segments would be read past their end.
    if (!std::equal(volume.shape(), volume.shape() + 3, segments.shape()))
        throw std::runtime_error("invalid segment shape");
    const auto layer = detail::ResampleVolumeLayer(creator, request, volume);
    // The volume layer above is resampled on every call, the id layer only when this lookup
    // returns nothing. A fresh id layer is stored right after it is made, so that later lookups
    // can find it.
    auto segmentLayer = creator.FindCachedSlice<S>(nullptr, request);
    if (!segmentLayer) {
        segmentLayer = detail::ResampleVolumeLayer(creator, request, segments);
        StoreCachedSlice<S>(creator, nullptr, segmentLayer);
    }
    SliceAxisDispatch<T, N, S, Out>(creator, request, *layer, *segmentLayer);
}

}  // namespace Ky

// The setups of one volume type and one output.
#define KY_SLICE_VOLUME_SETUP_INSTANCE(T, N, Out)                                                        \
    template void SliceVolumeSetup<T, N, Out>(const KyaRasterSliceImageCreator&, Params&,                \
                                              const boost::multi_array<VoxelElement<T, N>, 3>&,          \
                                              boost::intrusive_ptr<const KymRasterImage3D>);             \
    template void SliceVolumeWithoutSegment<T, N, Out>(const KyaRasterSliceImageCreator&, Params&,       \
                                                       const boost::multi_array<VoxelElement<T, N>, 3>&, \
                                                       const NoSegment*);                                \
    template void SliceSegmentTypeDispatch<T, N, Out>(const KyaAnyVoxel&, const SliceSegmentVisitor<T, N, Out>&);
// The two id types here must match those accepted in SliceSegmentTypeDispatch: a type added there
// without an instance here would fail at link time.
#define KY_SLICE_SEGMENT_SETUP_INSTANCE(T, N, Out)                                                               \
    template void SliceSegmentSetup<T, N, unsigned char, Out>(const KyaRasterSliceImageCreator&, Params&,        \
                                                              const boost::multi_array<VoxelElement<T, N>, 3>&,  \
                                                              const boost::multi_array<unsigned char, 3>&);      \
    template void SliceSegmentSetup<T, N, unsigned short, Out>(const KyaRasterSliceImageCreator&, Params&,       \
                                                               const boost::multi_array<VoxelElement<T, N>, 3>&, \
                                                               const boost::multi_array<unsigned short, 3>&);
