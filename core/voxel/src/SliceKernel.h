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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "VoxelGridStorage.h"
#include "kyfoundation/ParallelPolicy.h"
#include "kyrender/VoxelPrimitiveQuantizer.h"
#include "kyvoxel/SliceAxisDispatch.h"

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

// Chunks of a slice, one a thread: `size` rows or pixels each, at least kSliceChunkBytes of image or
// volume and a multiple of `align`; a small slice wakes no more threads than it has chunks.
struct SliceChunks {
    std::int64_t size = 1;
    std::int64_t count = 0;
    int threads = 1;
};

inline constexpr std::int64_t kSliceChunkBytes = 4096;
// Tiles of the walk where rows are closer in memory than pixels: kSliceTile rows by kSliceTile pixels.
inline constexpr std::int64_t kSliceTile = 16;

inline SliceChunks MakeSliceChunks(std::int64_t extent, std::int64_t unitBytes, std::int64_t align, int maxThreads)
{
    SliceChunks chunks;
    const std::int64_t parts = std::max(maxThreads, 1);
    const std::int64_t share = (extent + parts - 1) / parts;
    const std::int64_t least = (kSliceChunkBytes + unitBytes - 1) / std::max<std::int64_t>(unitBytes, 1);
    chunks.size = std::max({std::int64_t(1), share, least});
    chunks.size = (chunks.size + align - 1) / align * align;
    chunks.count = (extent + chunks.size - 1) / chunks.size;
    chunks.threads = static_cast<int>(std::min<std::int64_t>(maxThreads, chunks.count));
    return chunks;
}

// Pointers and strides (in elements) of one slice: rows along rowStride, pixels along pixelStride.
template <class V>
struct SliceView {
    const V* base = nullptr;
    std::ptrdiff_t rowStride = 0;
    std::ptrdiff_t pixelStride = 0;

    // Rows closer in memory than pixels (the Y slice): walked in tiles.
    bool IsTiled() const { return rowStride < pixelStride && rowStride > 0; }
};

template <class V>
SliceView<V> MakeSliceView(const boost::multi_array<V, 3>& array, int axis, std::int32_t index, int rowAxis,
                           int pixelAxis)
{
    const auto* strides = array.strides();
    return {array.data() + static_cast<std::ptrdiff_t>(index) * strides[axis], strides[rowAxis], strides[pixelAxis]};
}

#if defined(__SSE2__)
// dst[16 i + j] = src[j stride + i] for i, j < 16: four rounds of interleaving, 8-, 16-, 32- and 64-bit. The
// loops unrolled whole, the rows stay in registers: kept as arrays, each round went through the stack.
inline void TransposeByteTile(const unsigned char* src, std::ptrdiff_t stride, unsigned char* dst)
{
    __m128i a[16], b[16];
#pragma GCC unroll 16
    for (int j = 0; j < 16; ++j) a[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j * stride));
        // b[k], b[k + 8]: rows 2k, 2k + 1 paired, columns 0-7 and 8-15.
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        b[k] = _mm_unpacklo_epi8(a[2 * k], a[2 * k + 1]);
        b[k + 8] = _mm_unpackhi_epi8(a[2 * k], a[2 * k + 1]);
    }
    // a[h + k], a[h + k + 4]: rows 4k to 4k + 3, columns h to h + 3 and h + 4 to h + 7.
#pragma GCC unroll 2
    for (int h = 0; h < 16; h += 8)
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            a[h + k] = _mm_unpacklo_epi16(b[h + 2 * k], b[h + 2 * k + 1]);
            a[h + k + 4] = _mm_unpackhi_epi16(b[h + 2 * k], b[h + 2 * k + 1]);
        }
        // b[g + k], b[g + k + 2]: rows 8k to 8k + 7, columns g, g + 1 and g + 2, g + 3.
#pragma GCC unroll 4
    for (int g = 0; g < 16; g += 4)
#pragma GCC unroll 2
        for (int k = 0; k < 2; ++k) {
            b[g + k] = _mm_unpacklo_epi32(a[g + 2 * k], a[g + 2 * k + 1]);
            b[g + k + 2] = _mm_unpackhi_epi32(a[g + 2 * k], a[g + 2 * k + 1]);
        }
#pragma GCC unroll 4
    for (int g = 0; g < 16; g += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * g), _mm_unpacklo_epi64(b[g], b[g + 1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * (g + 1)), _mm_unpackhi_epi64(b[g], b[g + 1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * (g + 2)), _mm_unpacklo_epi64(b[g + 2], b[g + 3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * (g + 3)), _mm_unpackhi_epi64(b[g + 2], b[g + 3]));
    }
}
#endif

#if defined(__SSE2__) && defined(__x86_64__)
// out[j] = table[index[j]] for j < 16, four colours to a store: one store a pixel held the loop to the
// store port. The tile row is read in one 16-byte load, as it was stored; copied out through memory in
// two 8-byte halves, this ran slower than the loop of one store a pixel.
inline void LookUpSliceColors16(const unsigned char* index, const ON_Color* table, ON_Color* out)
{
    static_assert(sizeof(ON_Color) == 4 && std::is_trivially_copyable_v<ON_Color>);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(index));
    const std::uint64_t half[2] = {std::uint64_t(_mm_cvtsi128_si64(v)),
                                   std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)))};
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        std::uint64_t w = half[h];
#pragma GCC unroll 2
        for (int q = 0; q < 2; ++q, w >>= 32) {
            const __m128i c0 = _mm_loadu_si32(table + (w & 255));
            const __m128i c1 = _mm_loadu_si32(table + ((w >> 8) & 255));
            const __m128i c2 = _mm_loadu_si32(table + ((w >> 16) & 255));
            const __m128i c3 = _mm_loadu_si32(table + ((w >> 24) & 255));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * h + 4 * q),
                             _mm_unpacklo_epi64(_mm_unpacklo_epi32(c0, c1), _mm_unpacklo_epi32(c2, c3)));
        }
    }
}
#endif

// tile[kSliceTile i + j] = the element of row x0 + i (in volume order) and pixel c0 + j, i < nr, j < nc.
template <class V>
void LoadSliceTile(const SliceView<V>& view, std::int64_t x0, std::int64_t c0, std::int64_t nr, std::int64_t nc,
                   V* tile)
{
#if defined(__SSE2__)
    if constexpr (sizeof(V) == 1 && std::is_trivially_copyable_v<V>) {
        if (nr == kSliceTile && nc == kSliceTile && view.rowStride == 1) {
            TransposeByteTile(reinterpret_cast<const unsigned char*>(view.base + x0 + c0 * view.pixelStride),
                              view.pixelStride, reinterpret_cast<unsigned char*>(tile));
            return;
        }
    }
#endif
    for (std::int64_t j = 0; j < nc; ++j) {
        const V* column = view.base + x0 * view.rowStride + (c0 + j) * view.pixelStride;
        for (std::int64_t i = 0; i < nr; ++i) tile[i * kSliceTile + j] = column[i * view.rowStride];
    }
}

// Pixels of a chunk of a tiled walk: whole tiles, and a cache line of each image row where a tile is less.
template <class Out>
inline constexpr std::int64_t kSliceChunkPixels =
    std::max<std::int64_t>(kSliceTile, 64 / sizeof(Out)) / kSliceTile* kSliceTile;

// Source rows of a tiled walk per band: a few cache lines of each pixel's run, the runs of a chunk's
// worth of pixels (a cache line of each image row) staged side by side in kSliceStageBytes.
// 16 KiB: four lines of each byte run; one line (4 KiB) left the reads a page apart and no faster than before.
inline constexpr std::int64_t kSliceStageBytes = 16384;
template <class E, class Out>
inline constexpr std::int64_t kSliceBandRows =
    std::max<std::int64_t>(kSliceTile, kSliceStageBytes / (kSliceChunkPixels<Out> * std::int64_t(sizeof(E)))) /
    kSliceTile* kSliceTile;

// Runs [x0, x0 + nr) of pixels [c0, c0 + nc), each copied whole to stage + j * kRun. The runs
// lie a layer apart, a power of two: read a tile at a time, their lines share one cache set and evict each
// other before the next tile of the band needs them; copied here each line is read once, all of it.
template <std::int64_t kRun, class V>
SliceView<V> StageSliceRuns(const SliceView<V>& view, std::int64_t x0, std::int64_t c0, std::int64_t nr,
                            std::int64_t nc, V* stage)
{
    for (std::int64_t j = 0; j < nc; ++j) {
        const V* run = view.base + x0 * view.rowStride + (c0 + j) * view.pixelStride;
        V* to = stage + j * kRun;
        if (view.rowStride == 1)
            std::copy_n(run, nr, to);
        else
            for (std::int64_t i = 0; i < nr; ++i) to[i] = run[i * view.rowStride];
    }
    return {stage, 1, kRun};
}

// Pixels of an image row before its first cache-line boundary, for a row of whole lines: the allocator
// hands out blocks on 16-byte boundaries, and a line that two threads write goes to and fro between them.
template <class Out>
std::int64_t SliceLeadPixels(const Out* image)
{
    const auto offset = reinterpret_cast<std::uintptr_t>(image) % 64;
    return static_cast<std::int64_t>((64 - offset) % 64 / sizeof(Out));
}

// Source rows of a row block of a tiled walk: whole tiles, and a cache line of each run.
template <class E>
inline constexpr std::int64_t kSliceRowBlockStep = std::max<std::int64_t>(kSliceTile, 64 / std::int64_t(sizeof(E)));

// Row blocks of a tiled walk. Cut by pixels alone, each of 8 threads wrote a sixteenth to a quarter of a
// kilobyte of every image row, between the other threads' parts; cut in two row blocks as well, a 512^3
// Y slice on 8 threads took 21 us for gray (29 before) and 39 us for colour (47). Four blocks were no
// better and rows alone worse (30 and 50 us): each thread then reads a single line of each run. An odd
// count of threads keeps the cut by pixels, which would leave one of them idle.
template <class E>
int SliceRowBlocks(bool tiled, std::int64_t rows, int maxThreads)
{
    if (!tiled || maxThreads < 4 || maxThreads % 2 != 0 || rows < 2 * kSliceRowBlockStep<E>) return 1;
    return 2;
}

// Rows [begin, end) of the image, pixels [pixelBegin, pixelEnd) of each. Where rows are closer in memory
// than pixels (the Y slice) the walk goes by tiles, turned into pixel order, then converted a row at a
// time like a row of a Z slice: each band of source rows reads its lines of each pixel's run once.
template <class E, class Out, class Mode>
void SliceKernelBody(Out* image, const SliceView<E>& volume, const SliceView<SliceSegmentOf<Mode>>& segment,
                     std::int64_t rows, std::int64_t pixels, bool flip, const SlicePixelRule<E, Out, Mode>& rule,
                     std::int64_t begin, std::int64_t end, std::int64_t pixelBegin, std::int64_t pixelEnd,
                     const std::atomic<bool>& failed)
{
    using S = SliceSegmentOf<Mode>;
    constexpr bool kSegmented = !std::is_same_v<S, NoSegment>;
#if defined(__SSE2__) && defined(__x86_64__)
    constexpr bool kByteColors =
        std::is_same_v<E, unsigned char> && std::is_same_v<Mode, ColorTable> && std::is_same_v<Out, ON_Color>;
#else
    constexpr bool kByteColors = false;
#endif
    auto source = [&](std::int64_t r) { return flip ? rows - 1 - r : r; };
    if (volume.IsTiled()) {
        // The source rows of [begin, end), ascending in memory.
        const std::int64_t x0 = flip ? rows - end : begin;
        const std::int64_t x1 = flip ? rows - begin : end;
        constexpr std::int64_t kBand = kSliceBandRows<E, Out>;
        constexpr std::int64_t kGroup = kSliceChunkPixels<Out>;
        alignas(64) E tile[kSliceTile * kSliceTile];
        alignas(64) E stage[kGroup * kBand];
        [[maybe_unused]] S segmentTile[kSegmented ? kSliceTile * kSliceTile : 1];
        [[maybe_unused]] S segmentStage[kSegmented ? kGroup * kBand : 1];
        for (std::int64_t b0 = x0; b0 < x1 && !failed.load(std::memory_order_relaxed); b0 += kBand) {
            const std::int64_t b1 = std::min(x1, b0 + kBand);
            for (std::int64_t g0 = pixelBegin; g0 < pixelEnd; g0 += kGroup) {
                const std::int64_t ng = std::min(kGroup, pixelEnd - g0);
                const SliceView<E> staged = StageSliceRuns<kBand>(volume, b0, g0, b1 - b0, ng, stage);
                [[maybe_unused]] SliceView<S> segmentStaged;
                if constexpr (kSegmented)
                    segmentStaged = StageSliceRuns<kBand>(segment, b0, g0, b1 - b0, ng, segmentStage);
                // Tile rows outer, so the image lines of a group are written whole, one after the other.
                for (std::int64_t t = b0; t < b1; t += kSliceTile) {
                    const std::int64_t nr = std::min(kSliceTile, b1 - t);
                    for (std::int64_t c0 = 0; c0 < ng; c0 += kSliceTile) {
                        const std::int64_t nc = std::min(kSliceTile, ng - c0);
                        LoadSliceTile(staged, t - b0, c0, nr, nc, tile);
                        if constexpr (kSegmented) LoadSliceTile(segmentStaged, t - b0, c0, nr, nc, segmentTile);
                        for (std::int64_t i = 0; i < nr; ++i) {
                            const E* in = tile + i * kSliceTile;
                            Out* out = image + source(t + i) * pixels + g0 + c0;
                            if constexpr (kSegmented) {
                                const S* s = segmentTile + i * kSliceTile;
#pragma GCC unroll 4
                                for (std::int64_t j = 0; j < nc; ++j) out[j] = rule(in[j], s + j);
                            } else if constexpr (kByteColors) {
                                if (nc == kSliceTile)
                                    LookUpSliceColors16(in, rule.conversion->volumeColorTable->data(), out);
                                else
                                    for (std::int64_t j = 0; j < nc; ++j) out[j] = rule(in[j], nullptr);
                            } else if (!kIsTableMode<Mode> && nc == kSliceTile) {
                                // A whole tile row of gray or copied pixels: a fixed count, as vector code.
                                for (std::int64_t j = 0; j < kSliceTile; ++j) out[j] = rule(in[j], nullptr);
                            } else {
#pragma GCC unroll 4
                                for (std::int64_t j = 0; j < nc; ++j) out[j] = rule(in[j], nullptr);
                            }
                        }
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
        // The pixel loops are a few instructions each: unrolled, their speed no longer hangs on where
        // the loop happens to fall against the fetch windows.
        if constexpr (kSegmented) {
            const S* segLine = segment.base + x * segment.rowStride;
#pragma GCC unroll 4
            for (std::int64_t c = pixelBegin; c < pixelEnd; ++c)
                out[c] = rule(line[c * volume.pixelStride], segLine + c * segment.pixelStride);
        } else if (volume.pixelStride == 1) {
#pragma GCC unroll 4
            for (std::int64_t c = pixelBegin; c < pixelEnd; ++c) out[c] = rule(line[c], nullptr);
        } else {
#pragma GCC unroll 4
            for (std::int64_t c = pixelBegin; c < pixelEnd; ++c) out[c] = rule(line[c * volume.pixelStride], nullptr);
        }
    }
}

// Image (pixel-axis extent, row-axis extent), first index fastest, value-initialised.
template <class Out>
std::shared_ptr<boost::multi_array<Out, 2>> MakeSliceImage(std::size_t pixels, std::size_t rows)
{
    return std::make_shared<boost::multi_array<Out, 2>>(boost::extents[pixels][rows], boost::fortran_storage_order());
}

// The same image for a kernel that writes every pixel before the image is handed out. Cleared on the
// calling thread first, its lines (which the last image left in the threads' caches) would travel there
// and back before a pixel is written.
template <class Out>
std::shared_ptr<boost::multi_array<Out, 2>> MakeSliceImageForOverwrite(std::size_t pixels, std::size_t rows)
{
    return detail::MakeMultiArrayForOverwrite<Out, 2>({pixels, rows});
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
                    const boost::multi_array<SliceSegmentOf<Mode>, 3>* segment,
                    const SliceConversionOf<Mode>* conversion)
{
    const int rowAxis = kSliceRowAxis[axis];
    const int pixelAxis = kSlicePixelAxis[axis];
    const std::int64_t rows = static_cast<std::int64_t>(volume.shape()[rowAxis]);
    const std::int64_t pixels = static_cast<std::int64_t>(volume.shape()[pixelAxis]);
    if constexpr (std::is_same_v<Mode, DirectGray> && !kHasGrayRule<E>) {
        RefuseSliceGray<Out>(request, pixels, rows);
    } else {
        auto image = MakeSliceImageForOverwrite<Out>(pixels, rows);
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
            const bool byPixels = view.IsTiled();
            const std::int64_t unitBytes = std::int64_t(std::max(sizeof(E), sizeof(Out))) * (byPixels ? rows : pixels);
            auto run = [&](std::int64_t begin, std::int64_t end, std::int64_t pixelBegin, std::int64_t pixelEnd) {
                try {
                    SliceKernelBody(data, view, segView, rows, pixels, flip, rule, begin, end, pixelBegin, pixelEnd,
                                    failed);
                } catch (...) {
#pragma omp critical(ky_slice_kernel_error)
                    if (!error) error = std::current_exception();
                    failed.store(true, std::memory_order_relaxed);
                }
            };
            // Each thread takes one block, the same for every slice along the axis, as a plain parallel
            // read of the volume splits it: the part of the volume it reads and the lines of the image it
            // writes (the allocator hands back the last image's block) are still in its own caches. Chunks
            // dealt to free threads made X and Y slices on 8 threads up to 1.75 times as slow.
            // A tiled walk is cut by pixels (and in row blocks, SliceRowBlocks): each thread reads the runs
            // of its own pixels, whole lines of them, and touches no more pages of the volume than it has
            // pixels; its chunk edges fall on the image's cache lines. A row walk is cut by source rows,
            // whatever the flip.
            const std::int64_t extent = byPixels ? pixels : rows;
            const int maxThreads = omp_get_max_threads();
            const int rowBlocks = SliceRowBlocks<E>(byPixels, rows, maxThreads);
            const SliceChunks chunks = MakeSliceChunks(extent, unitBytes, byPixels ? kSliceChunkPixels<Out> : 1,
                                                       std::max(1, maxThreads / rowBlocks));
            const std::int64_t step = byPixels ? std::max<std::int64_t>(1, 64 / std::int64_t(sizeof(Out))) : 1;
            const std::int64_t lead = byPixels ? SliceLeadPixels(data) % step : 0;
            // Edge k of the even split, moved to the nearest line edge (every chunk is at least a line wide).
            const auto edge = [&](std::int64_t k) {
                if (k >= chunks.count) return extent;
                const std::int64_t even = k * extent / chunks.count;
                return k == 0 ? 0 : std::clamp<std::int64_t>(lead + (even - lead + step / 2) / step * step, 0, extent);
            };
            // Source row edge j of the row blocks, on a whole tile and cache line of each run.
            const auto rowEdge = [&](std::int64_t j) {
                if (j >= rowBlocks) return rows;
                return (j * rows / rowBlocks + kSliceRowBlockStep<E> / 2) / kSliceRowBlockStep<E> *
                       kSliceRowBlockStep<E>;
            };
            const std::int64_t count = chunks.count * rowBlocks;
            const int threads = static_cast<int>(std::min<std::int64_t>(count, maxThreads));
#pragma omp parallel for schedule(static)                                                                      \
    num_threads(threads) if (threads > 1 && Ky::Parallel::Worth(static_cast <std::size_t>(extent * unitBytes), \
                                                                Ky::Parallel::kCopyUnits))
            for (std::int64_t k = 0; k < count; ++k) {
                const std::int64_t low = edge(k % chunks.count), high = edge(k % chunks.count + 1);
                if (byPixels) {
                    const std::int64_t x0 = rowEdge(k / chunks.count), x1 = rowEdge(k / chunks.count + 1);
                    run(flip ? rows - x1 : x0, flip ? rows - x0 : x1, low, high);
                } else {
                    run(flip ? rows - high : low, flip ? rows - low : high, 0, pixels);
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
void CallSliceKernel(const KyaRasterSliceImageCreator& creator, Params& request, std::int32_t dir, std::int32_t index,
                     const boost::multi_array<E, 3>& volume, const boost::multi_array<SliceSegmentOf<Mode>, 3>* segment,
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
    auto image = MakeSliceImageForOverwrite<E>(shape[0], shape[1]);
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

#define KY_SLICE_DISPATCH_INSTANCE(T, N, S, Out)                                                    \
    template void SliceAxisDispatch<T, N, S, Out>(const KyaRasterSliceImageCreator&, Params&,       \
                                                  const boost::multi_array<VoxelElement<T, N>, 3>&, \
                                                  SliceSegmentArg<S>);
// The six dispatchers of one volume type and one output.
#define KY_SLICE_DISPATCH_VOLUME(T, N, Out)              \
    KY_SLICE_DISPATCH_INSTANCE(T, N, NoSegment, Out)     \
    KY_SLICE_DISPATCH_INSTANCE(T, N, unsigned char, Out) \
    KY_SLICE_DISPATCH_INSTANCE(T, N, unsigned short, Out)

}  // namespace Ky
