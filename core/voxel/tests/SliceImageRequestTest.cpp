// The creator's grayscale and colour images of raster images against the reference slicer: axis requests in
// every direction, axis-aligned and oblique planes, the request record and the cached segment layer.
#include <gtest/gtest.h>
#include <kyvoxel/KyaRasterSliceImageCreator.h>
#include <kyvoxel/Slicer.h>
#include <omp.h>

#include <memory>
#include <set>
#include <string>
#include <type_traits>

#include "SliceImageTestSupport.h"

using namespace Ky;
using namespace KySliceImageTest;
using KySliceReference::Outcome;
using KySliceReference::Reference;
using KySliceReference::Request;
using KySliceReference::TestDrawer;
using KySliceTest::ErrorOf;
using KySliceTest::PlaneZ;
using KySliceTest::ShapeType;

namespace {

// Chooses at compile time between images with and without segments; the helpers below and the
// scene's constructor branch on it.
template <class S>
constexpr bool kNoSegment = std::is_same_v<S, NoSegment>;
// NoSegment is a tag and not an id type, so unsigned char takes its place. That keeps SegmentArray
// and the segments member well formed in the unsegmented case, where the pointer to them stays
// null.
template <class S>
using SegmentId = std::conditional_t<kNoSegment<S>, unsigned char, S>;
template <class S>
using SegmentArray = boost::multi_array<SegmentId<S>, 3>;

// A raster image of the reference volume (T, N) with reference segments unless S is NoSegment.
template <class T, std::size_t N, class S>
struct ReferenceScene {
    // The reference volume is built from the same shape as the raster scene, so its extents match
    // the image it is put into.
    explicit ReferenceScene(const Shape& shape) : raster(shape), volume(ReferenceVoxel<T, N>(shape))
    {
        // The volume pointer stays in the scene as well, so a check can hand the reference the
        // very values the creator slices.
        raster.image->SetAnyVolumes(volume);
        // With NoSegment nothing is set here: segments stays null, and Segments() passes that null
        // on to the reference as "no segments".
        if constexpr (!kNoSegment<S>) {
            segments = ReferenceSegments<S>(shape);
            raster.image->SetAnySegments(segments);
        }
    }
    const SegmentArray<S>* Segments() const { return segments ? &segments->GetArray() : nullptr; }
    // The same image under two types: axis requests take the raster image, plane requests the
    // voxel interface.
    boost::intrusive_ptr<const KymRasterImage3D> Image() const { return raster.image; }
    boost::intrusive_ptr<const KymIVoxel> Voxel() const { return raster.image; }

    KySliceTest::RasterScene raster;
    std::shared_ptr<KyaVoxel<T, N>> volume;
    std::shared_ptr<KyaVoxel<SegmentId<S>, 1>> segments;
};

// Names the failing case in an assertion message. The bool goes through std::to_string as an int,
// so flip reads 0 or 1.
std::string Describe(int dir, int index, bool flip, int threads)
{
    return "dir " + std::to_string(dir) + " index " + std::to_string(index) + " flip " + std::to_string(flip) +
           " threads " + std::to_string(threads);
}

// The state expected after axis requests, and after plane requests refused before resampling: no
// positions, no leaf ids, no filed layer. The expectations are non-fatal, so one failure still
// lets the others report.
void ExpectCachesUntouched(const KyaRasterSliceImageCreator& creator)
{
    EXPECT_FALSE(creator.GetSlicePositions());
    EXPECT_FALSE(creator.GetSliceLeafIds());
    EXPECT_EQ(creator.GetSliceCacheSize(), 0u);
}

// Every direction and layer (one past each end too), flip, gray, colour with and without a drawer, 1 and 8
// threads, on one creator whose caches stay empty.
template <class T, std::size_t N, class S>
void CheckAxisRequests()
{
    // Three different extents, so an image with swapped axes already fails on its size.
    const Shape shape{5, 4, 3};
    const ReferenceScene<T, N, S> scene(shape);
    // One creator serves all the requests of this instantiation, so anything one request left
    // behind could show up in a later one.
    const KyaRasterSliceImageCreator creator;
    const auto& volume = scene.volume->GetArray();
    // The OpenMP thread count outlives this function, so it is put back at the end for the tests
    // that follow.
    const int savedThreads = omp_get_max_threads();
    for (int threads : {1, 8}) {
        omp_set_num_threads(threads);
        // Directions -1 and 3 are no axis, and the bounds test keeps shape[dir] from being read
        // for them; they get indices -1 and 0. Direction 0 has 5 layers and gets -1 to 5, of which
        // 0 to 4 exist.
        for (int dir = -1; dir <= 3; ++dir)
            for (int index = -1; index <= (dir >= 0 && dir <= 2 ? int(shape[dir]) : 0); ++index)
                for (bool flip : {false, true}) {
                    const std::string what = Describe(dir, index, flip, threads);
                    // Run turns a std::runtime_error into its message, so a refused direction or
                    // index is compared by error text and a good one by pixels.
                    const auto gray = Run<Gray>([&] {
                        return creator.GetRasterSliceGrayScaleImage(dir, index, flip, scene.Image(), ShapeType(0));
                    });
                    // The reference gets no segments even where the image has them: direct gray
                    // must come out the same either way. The last two flags of the request are
                    // false, true here, true, false for colour with a drawer and false, false for
                    // colour without one.
                    EXPECT_TRUE(SameOutcome(gray, Reference<T, N, SegmentArray<S>, Gray>(
                                                      Request{dir, index, flip, false, true}, volume, nullptr)))
                        << what;
                    // Shape type 1 here against 0 for the others: the reference is not told the
                    // type, so it must make no difference to a raster axis request.
                    const auto colour = Run<Color>([&] {
                        return creator.GetRasterSliceColorImage(dir, index, flip, scene.Image(), &TestDrawer(),
                                                                ShapeType(1));
                    });
                    EXPECT_TRUE(
                        SameOutcome(colour, Reference<T, N, SegmentArray<S>, Color>(
                                                Request{dir, index, flip, true, false}, volume, scene.Segments())))
                        << what;
                    // Without a drawer the reference again gets null segments, so segments in the
                    // image must not change this outcome, whether it is an image or an error.
                    const auto bare = Run<Color>([&] {
                        return creator.GetRasterSliceColorImage(dir, index, flip, scene.Image(), nullptr, ShapeType(0));
                    });
                    EXPECT_TRUE(SameOutcome(bare, Reference<T, N, SegmentArray<S>, Color>(
                                                      Request{dir, index, flip, false, false}, volume, nullptr)))
                        << what;
                }
    }
    omp_set_num_threads(savedThreads);
    ExpectCachesUntouched(creator);
}

// Check has to be a class template, as a function template cannot be a template template argument.
// That is why each check function has a small struct around it whose Run() calls it.
template <template <class, std::size_t, class> class Check, class T>
void ForChannelsAndSegments()
{
    // Three channel counts times three segment kinds: 9 instantiations for each value type, 27 for
    // a test that passes three types.
    Check<T, 1, NoSegment>::Run();
    Check<T, 1, unsigned char>::Run();
    Check<T, 1, unsigned short>::Run();
    Check<T, 3, NoSegment>::Run();
    Check<T, 3, unsigned char>::Run();
    Check<T, 3, unsigned short>::Run();
    Check<T, 16, NoSegment>::Run();
    Check<T, 16, unsigned char>::Run();
    Check<T, 16, unsigned short>::Run();
}

template <class T, std::size_t N, class S>
struct AxisRequests {
    static void Run() { CheckAxisRequests<T, N, S>(); }
};

// The plane through the middle of a layer along dir, its axes those of the image of that layer.
ON_Plane LayerPlane(int dir, double at)
{
    // The axis pairs go round cyclically (yz, zx, xy), so each normal points along +dir. For
    // extents 5, 4, 3 and dir 1 the first image axis runs over the 3 cells in z and the second
    // over the 5 in x; x, z would transpose that image.
    const ON_3dVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    if (dir == 0) return ON_Plane(ON_3dPoint(at, 0, 0), y, z);
    if (dir == 1) return ON_Plane(ON_3dPoint(0, at, 0), z, x);
    return ON_Plane(ON_3dPoint(0, 0, at), x, y);
}

// A plane through a layer gives the image of the layer, on a new creator each.
template <class T, std::size_t N, class S>
void CheckAlignedPlanes()
{
    const Shape shape{5, 4, 3};
    const ReferenceScene<T, N, S> scene(shape);
    for (int dir = 0; dir < 3; ++dir)
        for (int index = 0; index < int(shape[dir]); ++index)
            for (bool flip : {false, true}) {
                const std::string what = Describe(dir, index, flip, omp_get_max_threads());
                // Half a cell in keeps the plane off the border between two layers: index 2 gives
                // 2.5, the middle of the layer from 2 to 3.
                const ON_Plane plane = LayerPlane(dir, index + 0.5);
                // A plane request leaves its segment layer in the creator for later requests.
                // Fresh creators keep one case's layer from reaching the next.
                const KyaRasterSliceImageCreator planes, axes;
                const auto gray = Run<Gray>(
                    [&] { return planes.GetRasterSliceGrayScaleImage(plane, flip, scene.Voxel(), ShapeType(0)); });
                EXPECT_TRUE(SameOutcome(gray, Run<Gray>([&] {
                                            return axes.GetRasterSliceGrayScaleImage(dir, index, flip, scene.Image(),
                                                                                     ShapeType(0));
                                        })))
                    << what;
                const auto colour = Run<Color>([&] {
                    return planes.GetRasterSliceColorImage(plane, flip, scene.Voxel(), &TestDrawer(), ShapeType(0));
                });
                // SameOutcome also accepts two equal errors, so a colour request failing on both
                // paths would pass without this. The assertion returns from this function alone;
                // the caller goes on with its next instantiation.
                ASSERT_EQ(colour.error, "") << what;
                EXPECT_TRUE(SameOutcome(colour, Run<Color>([&] {
                                            return axes.GetRasterSliceColorImage(dir, index, flip, scene.Image(),
                                                                                 &TestDrawer(), ShapeType(0));
                                        })))
                    << what;
            }
}

template <class T, std::size_t N, class S>
struct AlignedPlanes {
    static void Run() { CheckAlignedPlanes<T, N, S>(); }
};

// The elements of array at the offsets of ids, as a layer of the ids' extents.
template <class E>
boost::multi_array<E, 3> Gather(const boost::multi_array<E, 3>& array,
                                const boost::multi_array<unsigned long long, 2>& ids)
{
    // Both arrays are walked by raw offset, so pixel (x, y) lands in the right place only if ids
    // is stored with its first index fastest too. For ids 6 wide, pixel (2, 1) is at 2 + 6 * 1 = 8
    // in both.
    boost::multi_array<E, 3> layer(boost::extents[ids.shape()[0]][ids.shape()[1]][1], boost::fortran_storage_order());
    for (std::size_t i = 0; i < ids.num_elements(); ++i) {
        // An id is an offset into the array's storage and not a coordinate: for extents 6, 5, 4
        // the valid ones are 0 to 119.
        EXPECT_LT(ids.data()[i], array.num_elements());
        layer.data()[i] = array.data()[ids.data()[i]];
    }
    return layer;
}

// A plane tilted 45 degrees about X: every pixel is the reference pixel of the voxel that GetSliceId names.
// The colour image is made after the gray one on the same creator, from the segment layer it filed.
template <class T, std::size_t N, class S>
void CheckObliquePlane()
{
    const Shape shape{6, 5, 4};
    const ReferenceScene<T, N, S> scene(shape);
    // The origin is the centre of the 6 x 5 x 4 box. Along (0, 1, 1) the cut ends where z does, 2
    // either way, so it is 4 * sqrt(2), about 5.66 long, against 5 cells in y.
    const ON_Plane plane(ON_3dPoint(3, 2.5, 2), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 1));
    for (bool flip : {false, true}) {
        // A new creator for each flip, so the cache size below counts this case's layer alone.
        const KyaRasterSliceImageCreator creator;
        const auto gray =
            Run<Gray>([&] { return creator.GetRasterSliceGrayScaleImage(plane, flip, scene.Voxel(), ShapeType(0)); });
        const auto ids = creator.GetSliceId(plane, scene.Voxel(), ShapeType(0));
        ASSERT_TRUE(ids);
        // Compares pointers: the ids handed out are the creator's own stored positions, not a
        // copy.
        EXPECT_EQ(ids, creator.GetSlicePositions());
        // Cut through the middle: more rows than the volume's height.
        EXPECT_GT(ids->shape()[1], shape[1]);
        const auto layer = Gather(scene.volume->GetArray(), *ids);
        // The gathered voxels form a volume of one layer, hence direction 2 and index 0. Flip goes
        // to the reference, since the ids are laid out unflipped.
        EXPECT_TRUE(
            SameOutcome(gray, Reference<T, N, SegmentArray<S>, Gray>(Request{2, 0, flip, false, true}, layer, nullptr)))
            << "flip " << flip;
        // Gray pixels do not use segments, yet the gray request has already filed the layer that
        // the colour request below will take.
        EXPECT_EQ(creator.GetSliceCacheSize(), kNoSegment<S> ? 0u : 1u);
        const auto colour = Run<Color>(
            [&] { return creator.GetRasterSliceColorImage(plane, flip, scene.Voxel(), &TestDrawer(), ShapeType(0)); });
        std::shared_ptr<SegmentArray<S>> segmentLayer;
        // Without segments the pointer stays null, and the reference then colours by the volume
        // alone.
        if (scene.Segments()) segmentLayer = std::make_shared<SegmentArray<S>>(Gather(*scene.Segments(), *ids));
        EXPECT_TRUE(SameOutcome(colour, Reference<T, N, SegmentArray<S>, Color>(Request{2, 0, flip, true, false}, layer,
                                                                                segmentLayer.get())))
            << "flip " << flip;
        // Still the same pointer, so the colour request did not replace the positions of this
        // plane.
        EXPECT_EQ(creator.GetSliceId(plane, scene.Voxel(), ShapeType(0)), ids);
    }
}

template <class T, std::size_t N, class S>
struct ObliquePlane {
    static void Run() { CheckObliquePlane<T, N, S>(); }
};

using UShortVoxel = KyaVoxel<unsigned short, 1>;
using ByteVoxel = KyaVoxel<unsigned char, 1>;

// Segments with one id throughout, so a test can change a single voxel and know what all the
// others hold.
std::shared_ptr<ByteVoxel> Segments(const Shape& shape, unsigned char id)
{
    auto segments = MakeVoxel<unsigned char, 1>();
    segments->Resize(shape);
    std::fill_n(segments->GetArray().data(), segments->GetArray().num_elements(), id);
    return segments;
}

}  // namespace

TEST(SliceImageRequest, AxisRequestsMatchTheReference)
{
    ForChannelsAndSegments<AxisRequests, unsigned char>();
    ForChannelsAndSegments<AxisRequests, unsigned short>();
    ForChannelsAndSegments<AxisRequests, float>();
}

// One thread: the thread counts are the axis requests' and the oblique plane's to vary.
TEST(SliceImageRequest, AlignedPlanesAreTheirLayers)
{
    const int savedThreads = omp_get_max_threads();
    omp_set_num_threads(1);
    ForChannelsAndSegments<AlignedPlanes, unsigned char>();
    ForChannelsAndSegments<AlignedPlanes, unsigned short>();
    ForChannelsAndSegments<AlignedPlanes, float>();
    // Reached even when a check stops at its ASSERT, because that returns from the check function
    // and not from this test.
    omp_set_num_threads(savedThreads);
}

TEST(SliceImageRequest, ObliquePlanePixelsAreTheirVoxels)
{
    const int savedThreads = omp_get_max_threads();
    // The whole set of instantiations is repeated for each thread count, with expected values that
    // do not depend on it.
    for (int threads : {1, 8}) {
        omp_set_num_threads(threads);
        ForChannelsAndSegments<ObliquePlane, unsigned char>();
        ForChannelsAndSegments<ObliquePlane, unsigned short>();
        ForChannelsAndSegments<ObliquePlane, float>();
    }
    omp_set_num_threads(savedThreads);
}

// A plane request leaves the record at layer 0 along Z, whatever pair it held; an axis request keeps its pair.
TEST(SliceImageRequest, RecordOfAPlaneEndsAtLayerZeroAlongZ)
{
    KySliceTest::RasterScene scene({4, 3, 2});
    // The order matters: the image is shared by both rounds, and segments once set stay for the
    // rest of the test.
    for (bool segmented : {false, true}) {
        if (segmented) scene.image->SetAnySegments(Segments({4, 3, 2}, 4));
        const KyaRasterSliceImageCreator creator;
        Params plane;
        plane.m_slicer = std::make_shared<PlaneSlicer>(PlaneZ(1.5), scene.Voxel(), ShapeType(0));
        // Layer 7 does not exist along Y, which has 3. The request can succeed only if this pair
        // is replaced before it is used.
        plane.m_axisSlice = std::pair{1, 7};
        plane.m_drawer = &TestDrawer();
        const auto image = creator.GetSliceImage_DispatchShapeType<Color>(plane, scene.Voxel(), ShapeType(0));
        // The plane is resampled into a single layer, which then goes through the axis dispatch as
        // layer 0 along Z.
        EXPECT_EQ(plane.m_axisSlice, (std::pair<std::int32_t, std::int32_t>{2, 0}));
        EXPECT_EQ(image->shape()[0], 4u);
        EXPECT_EQ(image->shape()[1], 3u);

        Params axis;
        // The last valid layer along Y. With no slicer set, the pair itself says what to slice.
        axis.m_axisSlice = std::pair{1, 2};
        axis.m_directConversion = true;
        creator.GetSliceImage_DispatchShapeType<Gray>(axis, scene.Voxel(), ShapeType(0));
        EXPECT_EQ(axis.m_axisSlice, (std::pair<std::int32_t, std::int32_t>{1, 2}));
        EXPECT_FALSE(axis.m_slicer);
    }
}

// The segment layer under the null key is resampled once: a changed volume shows at once, a changed segment
// only after ClearSliceCache(nullptr).
TEST(SliceImageRequest, SegmentLayerIsResampledOnceAndReused)
{
    const Shape shape{4, 4, 2};
    KySliceTest::RasterScene scene(shape);
    scene.image->SetAnySegments(Segments(shape, 4));  // alpha 141: the volume colour shows
    // Not const, because ClearSliceCache is called on it; requests file layers on const creators
    // too.
    KyaRasterSliceImageCreator creator;
    const ON_Plane plane = PlaneZ(0.5);
    const auto& table = TestDrawer().GetVolumeColorTable();
    // Each call makes a whole new image on the same creator, so what differs between calls is down
    // to what the creator kept. The first index is the column, the second the row.
    auto colorAt = [&](std::size_t x, std::size_t y) {
        return (*creator.GetRasterSliceColorImage(plane, false, scene.Voxel(), &TestDrawer(), ShapeType(0)))[x][y];
    };
    // Entry 9 is 1 + 4 * 2, the offset of voxel (1, 2, 0) with x running fastest.
    EXPECT_EQ(colorAt(1, 2), table[9]);
    // The type argument has to be the id type of the filed layer, here the bytes made by
    // Segments().
    const auto layer = creator.FindCachedSlice<unsigned char>(nullptr);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->shape()[0], 4u);
    EXPECT_EQ(layer->shape()[1], 4u);
    EXPECT_EQ(layer->shape()[2], 1u);
    EXPECT_EQ(creator.GetSliceCacheSize(), 1u);

    // Written straight into the volume without telling the creator, so the next image shows
    // whether values are read afresh.
    static_cast<UShortVoxel&>(*scene.image->GetModifiableAnyVolumes()).GetArray()[1][2][0] = 77;
    EXPECT_EQ(colorAt(1, 2), table[77]);
    EXPECT_EQ(creator.FindCachedSlice<unsigned char>(nullptr), layer);

    static_cast<ByteVoxel&>(*scene.image->GetModifiableAnySegments()).GetArray()[1][2][0] = 0;  // alpha 40: black
    // The new id 0 would give black; the old colour shows that the filed layer, still holding 4,
    // was used.
    EXPECT_EQ(colorAt(1, 2), table[77]);
    creator.ClearSliceCache(nullptr);
    EXPECT_EQ(colorAt(1, 2), ON_Color(0));
    // A different layer under the same key: the size below stays 1 because the new one takes the
    // place of the cleared one.
    EXPECT_NE(creator.FindCachedSlice<unsigned char>(nullptr), layer);
    EXPECT_EQ(creator.GetSliceCacheSize(), 1u);
}

// A gray plane image is the same with segments as without them; the segments' layer is filed all the same.
TEST(SliceImageRequest, GrayPlaneDoesNotDependOnSegments)
{
    const Shape shape{5, 4, 3};
    const ON_Plane plane(ON_3dPoint(2.5, 2, 1.5), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 1));
    // Separate creators, so the layer filed for the segmented image cannot be counted for the
    // plain one.
    const KyaRasterSliceImageCreator with, without;
    KySliceTest::RasterScene segmented(shape), plain(shape);
    segmented.image->SetAnyVolumes(ReferenceVoxel<unsigned char, 1>(shape));
    segmented.image->SetAnySegments(ReferenceSegments<unsigned short>(shape));
    plain.image->SetAnyVolumes(ReferenceVoxel<unsigned char, 1>(shape));
    // OutcomeOf and not Run: an exception then fails the test, where Run would let two equal error
    // messages pass as equal images.
    const auto a = OutcomeOf<Gray>(with.GetRasterSliceGrayScaleImage(plane, true, segmented.Voxel(), ShapeType(0)));
    const auto b = OutcomeOf<Gray>(without.GetRasterSliceGrayScaleImage(plane, true, plain.Voxel(), ShapeType(0)));
    EXPECT_TRUE(SameOutcome(a, b));
    // More than five distinct grays, so the equality above is not that of two blank images.
    EXPECT_GT(std::set<unsigned char>(a.image.begin(), a.image.end()).size(), 5u);
    EXPECT_TRUE(with.FindCachedSlice<unsigned short>(nullptr));
    EXPECT_EQ(without.GetSliceCacheSize(), 0u);
}

// A creator whose null key holds a layer of byte ids meets word ids: boost::bad_any_cast, the layer kept.
TEST(SliceImageRequest, OtherSegmentIdTypeOnOneCreator)
{
    const Shape shape{4, 4, 2};
    KySliceTest::RasterScene scene(shape);
    scene.image->SetAnySegments(Segments(shape, 4));
    KyaRasterSliceImageCreator creator;
    const ON_Plane plane = PlaneZ(1.5);
    // Made for its side effect: even a gray request files the byte layer that the word ids will
    // meet.
    creator.GetRasterSliceGrayScaleImage(plane, false, scene.Voxel(), ShapeType(0));
    const auto layer = creator.FindCachedSlice<unsigned char>(nullptr);
    ASSERT_TRUE(layer);

    // The image now has word ids while the creator still holds the byte layer, and setting
    // segments does not clear it.
    scene.image->SetAnySegments(ReferenceSegments<unsigned short>(shape));
    EXPECT_THROW(creator.GetRasterSliceColorImage(plane, false, scene.Voxel(), &TestDrawer(), ShapeType(0)),
                 boost::bad_any_cast);
    // Gray fails as well, because it looks up the segment layer although its pixels do not depend
    // on it.
    EXPECT_THROW(creator.GetRasterSliceGrayScaleImage(plane, false, scene.Voxel(), ShapeType(0)), boost::bad_any_cast);
    EXPECT_EQ(creator.FindCachedSlice<unsigned char>(nullptr), layer);

    creator.ClearSliceCache(nullptr);
    // The same request as the one that threw: clearing the null key is enough, no new creator is
    // needed.
    EXPECT_TRUE(creator.GetRasterSliceColorImage(plane, false, scene.Voxel(), &TestDrawer(), ShapeType(0)));
    EXPECT_TRUE(creator.FindCachedSlice<unsigned short>(nullptr));
}

// Segments of other extents are refused on plane requests before anything is resampled or filed; axis requests
// refuse them where the segments are read.
TEST(SliceImageRequest, SegmentsOfOtherExtents)
{
    KySliceTest::RasterScene scene({4, 4, 2});
    // Three cells in x against the volume's four; the other extents agree.
    scene.image->SetAnySegments(Segments({3, 4, 2}, 4));
    const KyaRasterSliceImageCreator creator;
    const ON_Plane plane = PlaneZ(0.5);
    EXPECT_EQ(
        ErrorOf([&] { creator.GetRasterSliceColorImage(plane, false, scene.Voxel(), &TestDrawer(), ShapeType(0)); }),
        "invalid segment shape");
    EXPECT_EQ(ErrorOf([&] { creator.GetRasterSliceGrayScaleImage(plane, false, scene.Voxel(), ShapeType(0)); }),
              "invalid segment shape");
    ExpectCachesUntouched(creator);
    EXPECT_EQ(ErrorOf([&] { creator.GetRasterSliceColorImage(2, 0, false, scene.image, &TestDrawer(), ShapeType(0)); }),
              "invalid segment shape");
    // Direct gray along an axis never reads the segments, so the mismatch goes unnoticed and layer
    // 1 gives its 4 * 4 = 16 pixels.
    EXPECT_EQ(creator.GetRasterSliceGrayScaleImage(2, 1, false, scene.image, ShapeType(0))->num_elements(), 16u);
    ExpectCachesUntouched(creator);
}

// A colour plane request without a drawer is refused in the axis dispatch, after the segment layer was filed.
TEST(SliceImageRequest, ColorPlaneWithoutDrawer)
{
    KySliceTest::RasterScene scene({4, 4, 2});
    const KyaRasterSliceImageCreator creator;
    // The message is compared in full, so it must match the dispatch's text letter for letter.
    EXPECT_EQ(
        ErrorOf([&] { creator.GetRasterSliceColorImage(PlaneZ(0.5), false, scene.Voxel(), nullptr, ShapeType(0)); }),
        "unsuported conversion");
    // This image has had no segments set yet, so there was no layer to file before the refusal.
    EXPECT_EQ(creator.GetSliceCacheSize(), 0u);
    scene.image->SetAnySegments(Segments({4, 4, 2}, 4));
    EXPECT_EQ(
        ErrorOf([&] { creator.GetRasterSliceColorImage(PlaneZ(0.5), false, scene.Voxel(), nullptr, ShapeType(0)); }),
        "unsuported conversion");
    // The refusal does not undo the filing: the layer stays, and a later request on this creator
    // would find it.
    EXPECT_TRUE(creator.FindCachedSlice<unsigned char>(nullptr));
}
