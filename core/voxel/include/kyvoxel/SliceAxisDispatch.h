#pragma once
// The last step of a slice request: the conversion mode and slice direction chosen from the record, and the
// one kernel call that leaves the image in it.
#include <opennurbs.h>
#include <boost/multi_array.hpp>

#include <array>
#include <stdexcept>
#include <type_traits>

#include "kyrender/VoxelTypes.h"
#include "kyvoxel/SliceParams.h"

namespace Ky {

class KyaRasterSliceImageCreator;
class VoxelPrimitiveQuantizer;
class VoxelElementBlender;

// The segment parameter of volumes without a segment volume.
struct NoSegment {};

// Kernel modes.
struct ColorTable {};
struct SegU8 {};
struct SegU16 {};
struct DirectGray {};
struct Copy {};

// Output pixels.
using Gray = unsigned char;
using Color = ON_Color;
using UInt16 = unsigned short;
using UInt32 = unsigned int;
using UInt64 = unsigned long long;

// The drawer's conversion sources, borrowed for one kernel call.
struct SliceColorLookup {
    const VoxelPrimitiveQuantizer* quantizer = nullptr;
    const VoxelElementBlender* blender = nullptr;
    const std::array<ON_Color, 65536>* volumeColorTable = nullptr;
    const std::array<ON_Color, 65536>* segmentColorTable = nullptr;
};

// Whether an element has a direct gray value: one-channel unsigned char and unsigned short only.
template <class E>
inline constexpr bool kHasGrayRule = std::is_same_v<E, unsigned char> || std::is_same_v<E, unsigned short>;

// Never returns: std::runtime_error "unsupported gray conversion type".
[[noreturn]] void ThrowUnsupportedGrayConversion();

// The direct gray value of one element: the value of an unsigned char, the high byte of an unsigned short;
// every other element has none and throws without reading it.
template <class E>
unsigned char ConvertToGray(const E& element)
{
    if constexpr (std::is_same_v<E, unsigned char>)
        return element;
    else if constexpr (std::is_same_v<E, unsigned short>)
        return static_cast<unsigned char>(element >> 8);
    else
        ThrowUnsupportedGrayConversion();
}

// The stateless conversion object of the direct-gray and copy modes.
struct GrayConverter {
    template <class E>
    unsigned char operator()(const E& element) const
    {
        return ConvertToGray(element);
    }
};

// The segment argument: the identifier array, or nothing.
template <class S>
using SliceSegmentArg =
    std::conditional_t<std::is_same_v<S, NoSegment>, const NoSegment*, const boost::multi_array<S, 3>&>;

// Cuts the layer m_axisSlice of volume into a std::shared_ptr<boost::multi_array<Out,2>> in request.m_result.
// Instances: the 48 volume types with S = NoSegment, unsigned char, unsigned short and Out = unsigned char
// or ON_Color; identifiers unsigned short -> unsigned short, unsigned short -> unsigned int,
// unsigned int -> unsigned int, unsigned long long -> unsigned long long (NoSegment, N = 1).
// Refusals, in order, all before any kernel and with m_result unchanged: "unsupported" (no axis slice),
// "unsuported conversion", "invalid dir", "invalid index", "invalid segment shape", "no voxel quantizer",
// "no voxel blender"; then the kernel's "unsupported gray conversion type" and "invalid segment color
// encoding".
template <class T, std::size_t N, class S, class Out>
void SliceAxisDispatch(const KyaRasterSliceImageCreator& creator, Params& request,
                       const boost::multi_array<VoxelElement<T, N>, 3>& volume, SliceSegmentArg<S> segment);

#define KY_SLICE_DISPATCH_EXTERN(T, N)                                                                               \
    extern template void SliceAxisDispatch<T, N, NoSegment, Gray>(const KyaRasterSliceImageCreator&, Params&,        \
                                                                  const boost::multi_array<VoxelElement<T, N>, 3>&,  \
                                                                  SliceSegmentArg<NoSegment>);                       \
    extern template void SliceAxisDispatch<T, N, unsigned char, Gray>(                                               \
        const KyaRasterSliceImageCreator&, Params&, const boost::multi_array<VoxelElement<T, N>, 3>&,                \
        SliceSegmentArg<unsigned char>);                                                                             \
    extern template void SliceAxisDispatch<T, N, unsigned short, Gray>(                                              \
        const KyaRasterSliceImageCreator&, Params&, const boost::multi_array<VoxelElement<T, N>, 3>&,                \
        SliceSegmentArg<unsigned short>);                                                                            \
    extern template void SliceAxisDispatch<T, N, NoSegment, Color>(const KyaRasterSliceImageCreator&, Params&,       \
                                                                   const boost::multi_array<VoxelElement<T, N>, 3>&, \
                                                                   SliceSegmentArg<NoSegment>);                      \
    extern template void SliceAxisDispatch<T, N, unsigned char, Color>(                                              \
        const KyaRasterSliceImageCreator&, Params&, const boost::multi_array<VoxelElement<T, N>, 3>&,                \
        SliceSegmentArg<unsigned char>);                                                                             \
    extern template void SliceAxisDispatch<T, N, unsigned short, Color>(                                             \
        const KyaRasterSliceImageCreator&, Params&, const boost::multi_array<VoxelElement<T, N>, 3>&,                \
        SliceSegmentArg<unsigned short>);
KY_VOXEL_FOR_ALL(KY_SLICE_DISPATCH_EXTERN)
#undef KY_SLICE_DISPATCH_EXTERN

extern template void SliceAxisDispatch<unsigned short, 1, NoSegment, UInt16>(
    const KyaRasterSliceImageCreator&, Params&, const boost::multi_array<unsigned short, 3>&, const NoSegment*);
extern template void SliceAxisDispatch<unsigned short, 1, NoSegment, UInt32>(
    const KyaRasterSliceImageCreator&, Params&, const boost::multi_array<unsigned short, 3>&, const NoSegment*);
extern template void SliceAxisDispatch<unsigned int, 1, NoSegment, UInt32>(const KyaRasterSliceImageCreator&, Params&,
                                                                           const boost::multi_array<unsigned int, 3>&,
                                                                           const NoSegment*);
extern template void SliceAxisDispatch<unsigned long long, 1, NoSegment, UInt64>(
    const KyaRasterSliceImageCreator&, Params&, const boost::multi_array<unsigned long long, 3>&, const NoSegment*);

}  // namespace Ky
