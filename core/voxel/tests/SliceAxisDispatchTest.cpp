// The axis dispatch and its kernels against a slicer written here by direct indexing, over volume types,
// segments, directions, flips, modes, outputs, extents and thread counts.
#include <gtest/gtest.h>
#include <kyvoxel/KyaRasterSliceImageCreator.h>
#include <kyvoxel/SliceAxisDispatch.h>
#include <omp.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DirtyHeapSupport.h"
#include "SliceReferenceSupport.h"

using namespace Ky;
using namespace KySliceReference;

namespace {

template <class Out>
Outcome<Out> TakeImage(Params& params)
{
    Outcome<Out> o;
    auto image = boost::any_cast<std::shared_ptr<boost::multi_array<Out, 2>>>(params.m_result);
    o.pixels = image->shape()[0];
    o.rows = image->shape()[1];
    for (std::size_t r = 0; r < o.rows; ++r)
        for (std::size_t c = 0; c < o.pixels; ++c) o.image.push_back((*image)[c][r]);
    return o;
}

template <class T, std::size_t N, class S, class Out>
Outcome<Out> RunDispatch(const Request& q, const boost::multi_array<VoxelElement<T, N>, 3>& volume,
                         const boost::multi_array<S, 3>* segment)
{
    static const KyaRasterSliceImageCreator creator;
    Params params;
    params.m_axisSlice = std::pair{q.dir, q.index};
    params.m_flip = q.flip;
    params.m_directConversion = q.direct;
    params.m_drawer = q.drawer ? &TestDrawer() : nullptr;
    params.m_result = std::string("before");
    try {
        if constexpr (std::is_same_v<S, NoSegment>)
            SliceAxisDispatch<T, N, NoSegment, Out>(creator, params, volume, nullptr);
        else
            SliceAxisDispatch<T, N, S, Out>(creator, params, volume, *segment);
    } catch (const std::runtime_error& e) {
        Outcome<Out> o;
        o.error = e.what();
        // A refusal leaves the result as it was.
        if (boost::any_cast<std::string>(&params.m_result) == nullptr) o.error += " (result changed)";
        return o;
    }
    return TakeImage<Out>(params);
}

std::string Describe(const Request& q, const Shape& s, int threads)
{
    return "dir " + std::to_string(q.dir) + " index " + std::to_string(q.index) + " flip " + std::to_string(q.flip) +
           " drawer " + std::to_string(q.drawer) + " direct " + std::to_string(q.direct) + " extents " +
           std::to_string(s[0]) + "x" + std::to_string(s[1]) + "x" + std::to_string(s[2]) + " threads " +
           std::to_string(threads);
}

template <class S>
constexpr bool kNoSegment = std::is_same_v<S, NoSegment>;

// Extents and the thread counts to cut them with.
struct ExtentCase {
    Shape shape;
    std::vector<int> threads;
};

// Small slices, each a single chunk: every index; the first at 3 and 8 threads too.
const std::vector<ExtentCase> kSmallExtents = {
    {{5, 3, 4}, {1, 3, 8}}, {{5, 3, 1}, {1}}, {{0, 3, 4}, {1}}, {{4, 3, 0}, {1}}};

// The indices cut along an axis of n voxels: all of them and one past each end, or for long axes the
// ends, the middle and one past each end.
std::vector<int> SliceIndices(int n)
{
    if (n <= 8) {
        std::vector<int> all;
        for (int i = -1; i <= n; ++i) all.push_back(i);
        return all;
    }
    return {-1, 0, n / 2, n - 1, n};
}

// Every direction, index (one past each end too), flip, mode, output, extent and thread count of one
// (T, N, S); the gray image is also the colour image's red byte.
template <class T, std::size_t N, class S>
void CheckAgainstReference(const std::vector<ExtentCase>& extents = kSmallExtents)
{
    using SegmentId = boost::multi_array<std::conditional_t<kNoSegment<S>, unsigned char, S>, 3>;
    const int savedThreads = omp_get_max_threads();
    for (const auto& [shape, threadCounts] : extents) {
        const auto volume = MakeVolume<T, N>(shape);
        std::shared_ptr<SegmentId> segments;
        if constexpr (!kNoSegment<S>) segments = MakeSegments<S>(shape);
        for (int threads : threadCounts) {
            omp_set_num_threads(threads);
            for (int dir = -1; dir <= 3; ++dir)
                for (int index : SliceIndices(dir >= 0 && dir <= 2 ? int(shape[dir]) : 0))
                    for (int mode = 0; mode < 3; ++mode)
                        for (bool flip : {false, true}) {
                            const Request q{dir, index, flip, mode == 0, mode == 1};
                            // The table modes read the segments; the others ignore them.
                            const SegmentId* seg = q.drawer ? segments.get() : nullptr;
                            const auto grayRef = Reference<T, N, SegmentId, Gray>(q, *volume, seg);
                            const auto colorRef = Reference<T, N, SegmentId, Color>(q, *volume, seg);
                            Outcome<Gray> gray;
                            Outcome<Color> color;
                            if constexpr (kNoSegment<S>) {
                                gray = RunDispatch<T, N, NoSegment, Gray>(q, *volume, nullptr);
                                color = RunDispatch<T, N, NoSegment, Color>(q, *volume, nullptr);
                            } else {
                                gray = RunDispatch<T, N, S, Gray>(q, *volume, segments.get());
                                color = RunDispatch<T, N, S, Color>(q, *volume, segments.get());
                            }
                            const std::string what = Describe(q, shape, threads);
                            ASSERT_EQ(gray.error, grayRef.error) << what;
                            ASSERT_EQ(color.error, colorRef.error) << what;
                            if (!gray.error.empty()) continue;
                            ASSERT_EQ(gray.pixels, grayRef.pixels) << what;
                            ASSERT_EQ(gray.rows, grayRef.rows) << what;
                            ASSERT_TRUE(SameBytes(gray.image, grayRef.image)) << what;
                            if (!color.error.empty()) continue;
                            ASSERT_EQ(color.pixels, colorRef.pixels) << what;
                            ASSERT_TRUE(SameBytes(color.image, colorRef.image)) << what;
                            for (std::size_t i = 0; i < gray.image.size(); ++i)
                                ASSERT_EQ(gray.image[i], color.image[i].Red()) << what;
                        }
        }
    }
    omp_set_num_threads(savedThreads);
}

template <class T, std::size_t N>
void CheckVolumeType()
{
    CheckAgainstReference<T, N, NoSegment>();
    CheckAgainstReference<T, N, unsigned char>();
    CheckAgainstReference<T, N, unsigned short>();
}

}  // namespace

TEST(SliceAxisDispatch, UnsignedCharVolumesMatchTheReference)
{
    CheckVolumeType<unsigned char, 1>();
    CheckVolumeType<unsigned char, 2>();
    CheckVolumeType<unsigned char, 3>();
    CheckVolumeType<unsigned char, 5>();
    CheckVolumeType<unsigned char, 16>();
}

TEST(SliceAxisDispatch, UnsignedShortVolumesMatchTheReference)
{
    CheckVolumeType<unsigned short, 1>();
    CheckVolumeType<unsigned short, 2>();
    CheckVolumeType<unsigned short, 3>();
    CheckVolumeType<unsigned short, 5>();
    CheckVolumeType<unsigned short, 16>();
}

// Slices of several chunks along each direction in turn (Y: the full and partial tiles of its walk, and
// source rows over several bands, the last one short; on 8 threads also in two row blocks, the second
// longer), the last chunk short, each flipped; the byte volumes at 1 and 8 threads (3 for the Y walk),
// the tiles of wider elements at one.
TEST(SliceAxisDispatch, ChunkedSlicesMatchTheReference)
{
    const std::vector<ExtentCase> threaded = {
        {{3, 150, 40}, {1, 8}}, {{40, 3, 150}, {1, 3, 8}}, {{150, 40, 3}, {1, 8}}, {{530, 2, 21}, {1, 3, 8}}};
    CheckAgainstReference<unsigned char, 1, NoSegment>(threaded);
    CheckAgainstReference<unsigned char, 1, unsigned char>(threaded);
    const std::vector<ExtentCase> single = {
        {{3, 150, 40}, {1}}, {{40, 3, 150}, {1}}, {{150, 40, 3}, {1}}, {{530, 2, 21}, {1}}};
    CheckAgainstReference<unsigned short, 1, unsigned short>(single);
    CheckAgainstReference<float, 3, NoSegment>(single);
    CheckAgainstReference<unsigned char, 16, NoSegment>(single);
}

// The kernels and the single-layer copy write every pixel of the images they hand out: slices of
// several chunks along each direction, flipped or not, in every mode, equal the reference whether the
// heap they are cut from held zeros or ones.
TEST(SliceAxisDispatch, ImagesDoNotDependOnTheMemoryTheyGet)
{
    using SegArray = boost::multi_array<unsigned char, 3>;
    const int savedThreads = omp_get_max_threads();
    omp_set_num_threads(8);
    for (const Shape& shape : {Shape{3, 150, 40}, Shape{40, 3, 150}, Shape{150, 40, 3}, Shape{150, 40, 1}}) {
        const auto volume = MakeVolume<unsigned char, 1>(shape);
        const auto segments = MakeSegments<unsigned char>(shape);
        for (int dir = 0; dir < 3; ++dir)
            for (int mode = 0; mode < 3; ++mode)
                for (bool flip : {false, true})
                    for (unsigned char pattern : {0x00, 0xFF}) {
                        const Request q{dir, int(shape[dir]) / 2, flip, mode == 0, mode == 1};
                        const SegArray* seg = q.drawer ? segments.get() : nullptr;
                        const std::string what = Describe(q, shape, 8) + " heap " + std::to_string(pattern);
                        KyVoxelTest::DirtyHeap(pattern, std::size_t{1} << 20);
                        const auto gray =
                            RunDispatch<unsigned char, 1, unsigned char, Gray>(q, *volume, segments.get());
                        KyVoxelTest::DirtyHeap(pattern, std::size_t{1} << 20);
                        const auto color =
                            RunDispatch<unsigned char, 1, unsigned char, Color>(q, *volume, segments.get());
                        const auto grayRef = Reference<unsigned char, 1, SegArray, Gray>(q, *volume, seg);
                        const auto colorRef = Reference<unsigned char, 1, SegArray, Color>(q, *volume, seg);
                        ASSERT_EQ(gray.error, grayRef.error) << what;
                        ASSERT_EQ(color.error, colorRef.error) << what;
                        EXPECT_TRUE(SameBytes(gray.image, grayRef.image)) << what;
                        EXPECT_TRUE(SameBytes(color.image, colorRef.image)) << what;
                    }
    }
    omp_set_num_threads(savedThreads);
}

TEST(SliceAxisDispatch, FloatVolumesMatchTheReference)
{
    CheckVolumeType<float, 1>();
    CheckVolumeType<float, 2>();
    CheckVolumeType<float, 3>();
    CheckVolumeType<float, 5>();
    CheckVolumeType<float, 16>();
}
