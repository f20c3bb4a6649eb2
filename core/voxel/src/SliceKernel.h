#pragma once
// The slice kernel of every axis, element, pixel and mode, and the axis dispatch that picks one. Included
// only by the files that instantiate the dispatch.
#include <kyrender/KyvModelDrawer.h>
#include <kyrender/VoxelElementBlender.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "kyvoxel/SliceAxisDispatch.h"
#include "kyvoxel/VoxelPrimitiveQuantizer.h"

namespace Ky {

template <class Mode>
inline constexpr bool kIsTableMode =
    std::is_same_v<Mode, ColorTable> || std::is_same_v<Mode, SegU8> || std::is_same_v<Mode, SegU16>;

// The segment identifiers a mode reads; NoSegment for the modes that read none.
template <class Mode>
using SliceSegmentOf = std::conditional_t<std::is_same_v<Mode, SegU8>, unsigned char,
                                          std::conditional_t<std::is_same_v<Mode, SegU16>, unsigned short, NoSegment>>;
template <class Mode>
using SliceConversionOf = std::conditional_t<kIsTableMode<Mode>, SliceColorLookup, GrayConverter>;

// The colour-table index of one element: the value, the quantized value, or the blended one.
template <class E>
unsigned short SliceTableIndex(const E& element, const SliceColorLookup& lookup)
{
    if constexpr (std::is_same_v<E, float>) {
        return lookup.quantizer->Quantize(element);
    } else if constexpr (std::is_arithmetic_v<E>) {
        return element;
    } else {
        const auto blended = lookup.blender->Blend(element);
        if constexpr (std::is_same_v<decltype(blended), const float>)
            return lookup.quantizer->Quantize(blended);
        else
            return blended;
    }
}

// A table colour as the output pixel: its red byte, itself, or its packed value cut to the width.
template <class Out>
Out SliceStoreColor(const ON_Color& color)
{
    if constexpr (std::is_same_v<Out, ON_Color>)
        return color;
    else if constexpr (std::is_same_v<Out, unsigned char>)
        return static_cast<unsigned char>(color.Red());
    else
        return static_cast<Out>(static_cast<unsigned int>(color));
}

// A gray level as the output pixel; a colour carries it in its packed value.
template <class Out>
Out SliceStoreGray(unsigned char gray)
{
    if constexpr (std::is_same_v<Out, ON_Color>)
        return ON_Color(static_cast<unsigned int>(gray));
    else
        return static_cast<Out>(gray);
}

// The pixel of one element (and its segment identifier) in one mode.
template <class E, class Out, class Mode>
struct SlicePixelRule {
    const SliceConversionOf<Mode>* conversion;

    Out operator()(const E& element, const SliceSegmentOf<Mode>* segment) const
    {
        if constexpr (std::is_same_v<Mode, ColorTable>) {
            return SliceStoreColor<Out>((*conversion->volumeColorTable)[SliceTableIndex(element, *conversion)]);
        } else if constexpr (kIsTableMode<Mode>) {
            const ON_Color& volumeColor = (*conversion->volumeColorTable)[SliceTableIndex(element, *conversion)];
            return SliceStoreColor<Out>(
                KyvModelDrawer::DecodeSegmentColor(volumeColor, (*conversion->segmentColorTable)[*segment]));
        } else if constexpr (std::is_same_v<Mode, DirectGray>) {
            return SliceStoreGray<Out>(ConvertToGray(element));
        } else {
            static_assert(std::is_same_v<E, Out>);
            return element;
        }
    }
};

// Row blocks as the static schedule without a chunk size deals them.
inline void SliceRowBlock(std::int64_t rows, std::int64_t& begin, std::int64_t& end)
{
    const std::int64_t threads = omp_get_num_threads();
    const std::int64_t thread = omp_get_thread_num();
    const std::int64_t share = rows / threads;
    const std::int64_t extra = rows % threads;
    begin = thread * share + std::min(thread, extra);
    end = begin + share + (thread < extra ? 1 : 0);
}

// Pointers and strides (in elements) of one slice: rows along rowStride, pixels along pixelStride.
template <class V>
struct SliceView {
    const V* base = nullptr;
    std::ptrdiff_t rowStride = 0;
    std::ptrdiff_t pixelStride = 0;
};

template <class V>
SliceView<V> MakeSliceView(const boost::multi_array<V, 3>& array, int axis, std::int32_t index, int rowAxis,
                           int pixelAxis)
{
    const auto* strides = array.strides();
    return {array.data() + static_cast<std::ptrdiff_t>(index) * strides[axis], strides[rowAxis], strides[pixelAxis]};
}

// Rows [begin, end) of the image. Where rows are closer in memory than pixels (the Y slice) the rows are
// walked in tiles, a column at a time, so each cache line of the volume is read once.
template <class E, class Out, class Mode>
void SliceKernelBody(Out* image, const SliceView<E>& volume, const SliceView<SliceSegmentOf<Mode>>& segment,
                     std::int64_t rows, std::int64_t pixels, bool flip, const SlicePixelRule<E, Out, Mode>& rule,
                     std::int64_t begin, std::int64_t end, const std::atomic<bool>& failed)
{
    constexpr bool kSegmented = !std::is_same_v<SliceSegmentOf<Mode>, NoSegment>;
    auto source = [&](std::int64_t r) { return flip ? rows - 1 - r : r; };
    if (volume.rowStride < volume.pixelStride && volume.rowStride > 0) {
        // A page of each column per tile, eight columns at a time: columns a page multiple apart share a
        // cache set, so no more than the ways of L1 are live, and each line read serves 64 rows.
        constexpr std::int64_t kTile = std::max<std::int64_t>(64, 4096 / sizeof(E));
        constexpr std::int64_t kColumns = 8;
        for (std::int64_t r0 = begin; r0 < end && !failed.load(std::memory_order_relaxed); r0 += kTile) {
            const std::int64_t r1 = std::min(end, r0 + kTile);
            for (std::int64_t c0 = 0; c0 < pixels; c0 += kColumns) {
                const std::int64_t c1 = std::min(pixels, c0 + kColumns);
                for (std::int64_t r = r0; r < r1; ++r) {
                    const std::int64_t x = source(r);
                    const E* line = volume.base + x * volume.rowStride;
                    Out* out = image + r * pixels;
                    for (std::int64_t c = c0; c < c1; ++c) {
                        const SliceSegmentOf<Mode>* s = nullptr;
                        if constexpr (kSegmented) s = segment.base + x * segment.rowStride + c * segment.pixelStride;
                        out[c] = rule(line[c * volume.pixelStride], s);
                    }
                }
            }
        }
        return;
    }
    for (std::int64_t r = begin; r < end && !failed.load(std::memory_order_relaxed); ++r) {
        const std::int64_t x = source(r);
        const E* line = volume.base + x * volume.rowStride;
        Out* out = image + r * pixels;
        if constexpr (kSegmented) {
            const SliceSegmentOf<Mode>* segLine = segment.base + x * segment.rowStride;
            for (std::int64_t c = 0; c < pixels; ++c)
                out[c] = rule(line[c * volume.pixelStride], segLine + c * segment.pixelStride);
        } else if (volume.pixelStride == 1) {
            for (std::int64_t c = 0; c < pixels; ++c) out[c] = rule(line[c], nullptr);
        } else {
            for (std::int64_t c = 0; c < pixels; ++c) out[c] = rule(line[c * volume.pixelStride], nullptr);
        }
    }
}

// Image (pixel-axis extent, row-axis extent), first index fastest, value-initialised.
template <class Out>
std::shared_ptr<boost::multi_array<Out, 2>> MakeSliceImage(std::size_t pixels, std::size_t rows)
{
    return std::make_shared<boost::multi_array<Out, 2>>(boost::extents[pixels][rows], boost::fortran_storage_order());
}

// Row axis and pixel axis of a slice along axis: X rows z, pixels y; Y rows x, pixels z; Z rows y, pixels x.
inline constexpr int kSliceRowAxis[3] = {2, 0, 1};
inline constexpr int kSlicePixelAxis[3] = {1, 2, 0};

// The refusing direct-gray kernel, one per output: an empty image on an empty slice.
template <class Out>
void RefuseSliceGray(Params& request, std::size_t pixels, std::size_t rows)
{
    auto image = MakeSliceImage<Out>(pixels, rows);
    if (image->num_elements() > 0) ThrowUnsupportedGrayConversion();
    request.m_result = image;
}

template <class E, class Out, class Mode>
void SliceKernelRun(int axis, Params& request, std::int32_t index, const boost::multi_array<E, 3>& volume,
                    const boost::multi_array<SliceSegmentOf<Mode>, 3>* segment, const SliceConversionOf<Mode>* conversion)
{
    const int rowAxis = kSliceRowAxis[axis];
    const int pixelAxis = kSlicePixelAxis[axis];
    const std::int64_t rows = static_cast<std::int64_t>(volume.shape()[rowAxis]);
    const std::int64_t pixels = static_cast<std::int64_t>(volume.shape()[pixelAxis]);
    if constexpr (std::is_same_v<Mode, DirectGray> && !kHasGrayRule<E>) {
        RefuseSliceGray<Out>(request, pixels, rows);
    } else {
        auto image = MakeSliceImage<Out>(pixels, rows);
        const SliceView<E> view = MakeSliceView(volume, axis, index, rowAxis, pixelAxis);
        SliceView<SliceSegmentOf<Mode>> segView;
        if constexpr (!std::is_same_v<SliceSegmentOf<Mode>, NoSegment>)
            segView = MakeSliceView(*segment, axis, index, rowAxis, pixelAxis);
        const SlicePixelRule<E, Out, Mode> rule{conversion};
        const bool flip = request.m_flip;
        Out* data = image->data();
        std::exception_ptr error;
        std::atomic<bool> failed{false};
        if (rows > 0 && pixels > 0) {
#pragma omp parallel
            {
                std::int64_t begin = 0;
                std::int64_t end = 0;
                SliceRowBlock(rows, begin, end);
                try {
                    SliceKernelBody(data, view, segView, rows, pixels, flip, rule, begin, end, failed);
                } catch (...) {
#pragma omp critical(ky_slice_kernel_error)
                    if (!error) error = std::current_exception();
                    failed.store(true, std::memory_order_relaxed);
                }
            }
        }
        if (error) std::rethrow_exception(error);
        request.m_result = image;
    }
}

// The kernel of one slice axis; the axis only fixes the geometry.
template <int Axis, class E, class Out, class Mode>
void SliceKernel(const KyaRasterSliceImageCreator* /*creator*/, Params& request, std::int32_t index,
                 const boost::multi_array<E, 3>& volume, const boost::multi_array<SliceSegmentOf<Mode>, 3>* segment,
                 const SliceConversionOf<Mode>* conversion)
{
    static_assert(Axis >= 0 && Axis <= 2);
    SliceKernelRun<E, Out, Mode>(Axis, request, index, volume, segment, conversion);
}

// dir 0, 1 or 2 (else "invalid dir"), index inside the volume along it (else "invalid index").
template <class E>
void CheckSliceAxis(const boost::multi_array<E, 3>& volume, std::int32_t dir, std::int32_t index)
{
    if (dir < 0 || dir > 2) throw std::runtime_error("invalid dir");
    if (index < 0 || static_cast<std::size_t>(index) >= volume.shape()[dir]) throw std::runtime_error("invalid index");
}

template <class E, class Out, class Mode>
void CallSliceKernel(const KyaRasterSliceImageCreator& creator, Params& request, std::int32_t dir,
                     std::int32_t index, const boost::multi_array<E, 3>& volume,
                     const boost::multi_array<SliceSegmentOf<Mode>, 3>* segment,
                     const SliceConversionOf<Mode>* conversion)
{
    if (dir == 0)
        SliceKernel<0, E, Out, Mode>(&creator, request, index, volume, segment, conversion);
    else if (dir == 1)
        SliceKernel<1, E, Out, Mode>(&creator, request, index, volume, segment, conversion);
    else
        SliceKernel<2, E, Out, Mode>(&creator, request, index, volume, segment, conversion);
}

// Layer 0 of a single-layer volume stored first index fastest, moved as one block.
template <class E>
bool TryCopySingleLayer(Params& request, std::int32_t dir, std::int32_t index, const boost::multi_array<E, 3>& volume)
{
    const auto* shape = volume.shape();
    const auto* strides = volume.strides();
    if (dir != 2 || index != 0 || shape[2] != 1 || request.m_flip) return false;
    if (shape[0] > 1 && strides[0] != 1) return false;
    if (shape[1] > 1 && strides[1] != static_cast<std::ptrdiff_t>(shape[0])) return false;
    auto image = MakeSliceImage<E>(shape[0], shape[1]);
    if (image->num_elements() > 0) std::memcpy(image->data(), volume.data(), image->num_elements() * sizeof(E));
    request.m_result = image;
    return true;
}

template <class T, std::size_t N, class S, class Out>
void SliceAxisDispatch(const KyaRasterSliceImageCreator& creator, Params& request,
                       const boost::multi_array<VoxelElement<T, N>, 3>& volume, SliceSegmentArg<S> segment)
{
    using E = VoxelElement<T, N>;
    constexpr bool kSegmented = !std::is_same_v<S, NoSegment>;
    // Wide identifiers would index past the 65536-entry table.
    constexpr bool kHasTable = sizeof(T) <= 2 || std::is_same_v<T, float>;
    constexpr bool kHasCopy = std::is_same_v<E, Out>;
    using TableMode = std::conditional_t<std::is_same_v<S, unsigned char>, SegU8,
                                         std::conditional_t<std::is_same_v<S, unsigned short>, SegU16, ColorTable>>;

    (void)segment;
    if (!request.m_axisSlice) throw std::runtime_error("unsupported");
    const std::int32_t dir = request.m_axisSlice->first;
    const std::int32_t index = request.m_axisSlice->second;

    if (request.m_drawer) {
        if constexpr (!kHasTable) {
            throw std::runtime_error("unsuported conversion");
        } else {
            SliceColorLookup lookup;
            {
                const auto blender = request.m_drawer->GetVoxelBlender();
                const auto quantizer = request.m_drawer->GetVoxelQuantizer();
                lookup.blender = blender.get();
                lookup.quantizer = quantizer.get();
                lookup.volumeColorTable = &request.m_drawer->GetVolumeColorTable();
                if constexpr (kSegmented) lookup.segmentColorTable = &request.m_drawer->GetSegmentColorTable();
            }
            CheckSliceAxis(volume, dir, index);
            const boost::multi_array<SliceSegmentOf<TableMode>, 3>* segmentArray = nullptr;
            if constexpr (kSegmented) {
                if (!std::equal(volume.shape(), volume.shape() + 3, segment.shape()))
                    throw std::runtime_error("invalid segment shape");
                segmentArray = &segment;
            }
            if constexpr (std::is_same_v<T, float>)
                if (!lookup.quantizer) throw std::runtime_error("no voxel quantizer");
            if constexpr (N > 1)
                if (!lookup.blender) throw std::runtime_error("no voxel blender");
            CallSliceKernel<E, Out, TableMode>(creator, request, dir, index, volume, segmentArray, &lookup);
        }
        return;
    }
    const GrayConverter converter;
    if (!request.m_directConversion) {
        if constexpr (!kHasCopy) {
            throw std::runtime_error("unsuported conversion");
        } else {
            CheckSliceAxis(volume, dir, index);
            if (TryCopySingleLayer(request, dir, index, volume)) return;
            // An unsigned char is its own gray value: the direct kernel is the copy.
            using CopyMode = std::conditional_t<std::is_same_v<E, unsigned char>, DirectGray, Copy>;
            CallSliceKernel<E, Out, CopyMode>(creator, request, dir, index, volume, nullptr, &converter);
            return;
        }
    }
    CheckSliceAxis(volume, dir, index);
    CallSliceKernel<E, Out, DirectGray>(creator, request, dir, index, volume, nullptr, &converter);
}

#define KY_SLICE_DISPATCH_INSTANCE(T, N, S, Out)                                                                \
    template void SliceAxisDispatch<T, N, S, Out>(const KyaRasterSliceImageCreator&, Params&,                   \
                                                  const boost::multi_array<VoxelElement<T, N>, 3>&, SliceSegmentArg<S>);
// The six dispatchers of one volume type and one output.
#define KY_SLICE_DISPATCH_VOLUME(T, N, Out)             \
    KY_SLICE_DISPATCH_INSTANCE(T, N, NoSegment, Out)     \
    KY_SLICE_DISPATCH_INSTANCE(T, N, unsigned char, Out) \
    KY_SLICE_DISPATCH_INSTANCE(T, N, unsigned short, Out)

}  // namespace Ky
