// The slice image creator: its caches, slice ids, slice planes, and the caches following the raster.
#include <gtest/gtest.h>
#include <kyvoxel/DefaultSampler.h>
#include <kyvoxel/KyaRasterSliceImageCreator.h>
#include <kyvoxel/OctreeVoxelSampler.h>

#include <new>

#include "SliceTestSupport.h"

using namespace Ky;
using namespace KySliceTest;

namespace {

// Runs one creator through sequences of resampling, slice-id requests and hand-filed layers, and
// checks which images it hands back again and which it builds anew. Two things are cached: the
// position or leaf-id image of the last resampled slice, and finished layers filed under a sampler
// pointer, which may be null. Both belong to the slice they were made for, so the tests change
// plane, extents, octree store or depth between calls and compare pointers as well as contents.
// Scene voxels hold their own linear index, x fastest, which lets an expected pixel be worked out
// by hand.
template <class S>
std::shared_ptr<boost::multi_array<S, 3>> Layer(std::size_t w, std::size_t h, S value)
{
    auto layer = std::make_shared<boost::multi_array<S, 3>>(boost::extents[w][h][1], boost::fortran_storage_order());
    std::fill_n(layer->data(), layer->num_elements(), value);
    return layer;
}

// Distance within 1e-12 instead of equality, since plane axes and centres come out of
// floating-point work. A failure prints both points.
testing::AssertionResult Near(const ON_3dPoint& a, const ON_3dPoint& b)
{
    if (a.DistanceTo(b) < 1e-12) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

using UShortSampler = DefaultSampler<boost::multi_array<unsigned short, 3>>;

// Slicer and sampler are built anew on each call and the sampler dies on return, so whatever two
// calls share comes from the creator's own caches, matched by the slice and not by the identity of
// these objects.
std::shared_ptr<boost::multi_array<unsigned short, 3>> Resample(const KyaRasterSliceImageCreator& creator,
                                                                const RasterScene& scene, const ON_Plane& plane)
{
    Params request;
    request.m_slicer = std::make_shared<PlaneSlicer>(plane, scene.Voxel(), ShapeType(0));
    const UShortSampler sampler(scene.Array());
    return creator.ResampleRasterSlice<unsigned short>(request, &sampler);
}

}  // namespace

TEST(RasterSliceCreator, SliceCacheStoreFindClear)
{
    KyaRasterSliceImageCreator creator;
    EXPECT_EQ(creator.GetSliceCacheSize(), 0u);
    EXPECT_FALSE(creator.GetSlicePositions());
    EXPECT_FALSE(creator.GetSliceLeafIds());
    const CountingSampler<unsigned short> a, b;
    const auto bytes = Layer<unsigned char>(2, 3, 7);
    // A weak pointer watches the layer without holding it, so the use count further down shows
    // whether the cache has let go.
    std::weak_ptr<boost::multi_array<unsigned char, 3>> dropped = bytes;
    StoreCachedSlice<unsigned char>(creator, &a, bytes);
    StoreCachedSlice<unsigned int>(creator, nullptr, Layer<unsigned int>(2, 3, 9));
    // The cache hands back the very array that was filed, not a copy.
    EXPECT_EQ(creator.FindCachedSlice<unsigned char>(&a), bytes);
    EXPECT_FALSE(creator.FindCachedSlice<unsigned char>(&b));
    EXPECT_EQ(creator.FindCachedSlice<unsigned int>(nullptr)->data()[5], 9u);
    // The key exists but holds another element type. That throws instead of returning null, so
    // null keeps the one meaning of not found.
    EXPECT_THROW(creator.FindCachedSlice<unsigned short>(&a), boost::bad_any_cast);

    // Another element type under the same key replaces the layer.
    StoreCachedSlice<unsigned short>(creator, &a, Layer<unsigned short>(2, 3, 11));
    EXPECT_EQ(creator.FindCachedSlice<unsigned short>(&a)->data()[0], 11);
    EXPECT_EQ(dropped.use_count(), 1);  // only `bytes` holds it now
    // Two keys are in use, &a and null; the replacement added no third.
    EXPECT_EQ(creator.GetSliceCacheSize(), 2u);

    creator.ClearSliceCache(&b);  // absent: no change
    EXPECT_EQ(creator.GetSliceCacheSize(), 2u);
    creator.ClearSliceCache(nullptr);
    EXPECT_FALSE(creator.FindCachedSlice<unsigned int>(nullptr));
    EXPECT_TRUE(creator.FindCachedSlice<unsigned short>(&a));
    creator.ClearSliceCache(&a);
    EXPECT_EQ(creator.GetSliceCacheSize(), 0u);
}

// A layer filed by a sampler that is gone is never served to another sampler at its address.
TEST(RasterSliceCreator, NewSamplerAtADestroyedOnesAddress)
{
    const KyaRasterSliceImageCreator creator;
    // Raw storage fixes the address: both samplers are placed in it, and destroying the first by
    // hand ends its life without giving the memory back.
    alignas(CountingSampler<unsigned char>) unsigned char storage[sizeof(CountingSampler<unsigned char>)];
    auto* first = new (storage) CountingSampler<unsigned char>;
    StoreCachedSlice<unsigned char>(creator, first, Layer<unsigned char>(1, 1, 1));
    ASSERT_TRUE(creator.FindCachedSlice<unsigned char>(first));
    first->~CountingSampler();
    auto* second = new (storage) CountingSampler<unsigned char>;
    // If the base parts lay at different addresses, the lookup below would miss for the wrong
    // reason and the test would prove nothing.
    ASSERT_EQ(static_cast<const VoxelSamplerBase*>(second), static_cast<const VoxelSamplerBase*>(first));
    EXPECT_FALSE(creator.FindCachedSlice<unsigned char>(second));
    StoreCachedSlice<unsigned char>(creator, second, Layer<unsigned char>(1, 1, 2));
    EXPECT_EQ(creator.FindCachedSlice<unsigned char>(second)->data()[0], 2);
    // The dead sampler's entry does not linger beside the new one.
    EXPECT_EQ(creator.GetSliceCacheSize(), 1u);
    second->~CountingSampler();
}

TEST(RasterSliceCreator, SliceIdNewAfterAResampleAndRefused)
{
    RasterScene scene({4, 4, 4});
    const KyaRasterSliceImageCreator creator;
    const auto fresh = creator.GetSliceId(PlaneZ(2.5), scene.Voxel(), ShapeType(0));
    ASSERT_TRUE(fresh);
    // Height 2.5 cuts voxel layer 2, which begins at 2 * 16 = 32. Pixel 5 of a row width of 4 is
    // (1, 1), adding 4 + 1.
    EXPECT_EQ(fresh->data()[5], 32u + 4 + 1);
    // Asking for ids alone does not fill the position cache; the resample below does, and from
    // then on the same plane gets the cached table back.
    EXPECT_FALSE(creator.GetSlicePositions());
    Resample(creator, scene, PlaneZ(2.5));
    const auto cached = creator.GetSliceId(PlaneZ(2.5), scene.Voxel(), ShapeType(0));
    EXPECT_EQ(cached, creator.GetSlicePositions());
    EXPECT_EQ(creator.GetSliceId(PlaneZ(2.5), scene.Voxel(), ShapeType(0)), cached);
    // Another plane: its own table, the cached one untouched.
    const auto other = creator.GetSliceId(PlaneZ(0.5), scene.Voxel(), ShapeType(0));
    EXPECT_NE(other, cached);
    EXPECT_EQ(other->data()[5], 5u);
    // A request for another plane must not evict the table, or a mere id query would cost the next
    // resample its cache.
    EXPECT_EQ(creator.GetSlicePositions(), cached);

    // For axis 1 the image runs along z across and along x down, so the voxel's x comes from the
    // row and its z from the column.
    const auto axis = creator.GetSliceId(1, 2, scene.Voxel(), ShapeType(0));
    ASSERT_EQ(axis->num_elements(), 16u);
    EXPECT_EQ(axis->data()[4 * 1 + 3], 1u + 8 + 16 * 3);  // pixel (3, 1) = voxel (1, 2, 3)
    EXPECT_EQ(ErrorOf([&] { creator.GetSliceId(3, 0, scene.Voxel(), ShapeType(0)); }), "invalid dir");
    EXPECT_EQ(ErrorOf([&] { creator.GetSliceId(-1, 0, scene.Voxel(), ShapeType(0)); }), "invalid dir");

    OctreeScene octree;
    const auto keys = creator.GetSliceId(2, 3, octree.Voxel(), ShapeType(0));
    // Octree slices carry packed coordinates in place of a linear index: 21 bits each, x lowest,
    // then y, then z. Pixel (1, 2) of slice 3 is voxel (1, 2, 3).
    EXPECT_EQ(keys->data()[8 * 2 + 1], 1ull | 2ull << 21 | 3ull << 42);
}

// Two planes of one raster size each get their own voxels; a larger raster after a smaller gets a table of
// its own size, and the layers filed for the old raster go with the old table.
TEST(RasterSliceCreator, CachesFollowTheRaster)
{
    RasterScene scene({4, 4, 4});
    KyaRasterSliceImageCreator creator;
    const auto low = Resample(creator, scene, PlaneZ(0.5));
    StoreCachedSlice<unsigned short>(creator, nullptr, Layer<unsigned short>(4, 4, 1));
    Params same;
    same.m_slicer = std::make_shared<PlaneSlicer>(PlaneZ(0.5), scene.Voxel(), ShapeType(0));
    // Found although this slicer is a different object from the one used in the resample: what has
    // to agree is the slice it describes.
    EXPECT_TRUE(creator.FindCachedSlice<unsigned short>(nullptr, same));
    Params other;
    other.m_slicer = std::make_shared<PlaneSlicer>(PlaneZ(2.5), scene.Voxel(), ShapeType(0));
    EXPECT_FALSE(creator.FindCachedSlice<unsigned short>(nullptr, other));
    const auto before = creator.GetSlicePositions();
    // Clearing a layer leaves the position image alone.
    creator.ClearSliceCache(nullptr);
    Resample(creator, scene, PlaneZ(0.5));
    // Same pointer, so the resample reused the table instead of building an equal one.
    EXPECT_EQ(creator.GetSlicePositions(), before);

    const auto high = Resample(creator, scene, PlaneZ(2.5));
    for (unsigned p = 0; p < 16; ++p) {
        // The first result is read after the second resample, which shows that the two do not
        // share a buffer. Layer 2 of the 4 x 4 x 4 scene starts at 32.
        EXPECT_EQ(low->data()[p], static_cast<unsigned short>(p));
        EXPECT_EQ(high->data()[p], static_cast<unsigned short>(32 + p));
    }
    EXPECT_NE(creator.GetSlicePositions(), before);
    EXPECT_EQ(before->data()[15], 15u);  // a table handed out never changes
    EXPECT_EQ(creator.GetSliceCacheSize(), 0u);

    RasterScene big({9, 7, 3});
    const auto large = Resample(creator, big, PlaneZ(1.5));
    ASSERT_EQ(large->num_elements(), 63u);
    // Height 1.5 is layer 1, which starts at 9 * 7 = 63. A table left from the 4 x 4 raster would
    // have 16 entries for these 63 pixels.
    for (unsigned p = 0; p < 63; ++p) EXPECT_EQ(large->data()[p], static_cast<unsigned short>(63 + p));
    // Back to the first: a third table, not the second one read with the wrong extents.
    const auto again = Resample(creator, scene, PlaneZ(0.5));
    for (unsigned p = 0; p < 16; ++p) EXPECT_EQ(again->data()[p], static_cast<unsigned short>(p));
}

// A replaced octree store has other leaves: the leaf-id image of the old one is not read for it.
TEST(RasterSliceCreator, ReplacedOctreeStore)
{
    OctreeScene scene;
    const KyaRasterSliceImageCreator creator;
    Params request;
    request.m_slicer = std::make_shared<AxisSlicer<2>>(scene.Voxel(), 6, ShapeType(0));
    {
        const OctreeVolumeSampler<OctreeLeafBaseType> values(scene.octree->GetOctreeVoxel(), ShapeType(0));
        // Pixel 9 of a row width of 8 is (1, 1), and slice 6 adds 64 * 6. The sampler ends with
        // this block, before the store it reads is replaced.
        EXPECT_EQ(creator.ResampleOctreeSlice<float>(request, &values)->data()[9], float(1 + 8 + 64 * 6));
    }
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the image held now, against the one after
    const auto oldIds = creator.GetSliceLeafIds();
    // Same shape, one odd voxel: 22 leaves instead of 512.
    std::vector<float> field(512, 5.0f);
    // Voxel 0 splits its block at three levels: 7 leaves remain at the first, 7 at the second and
    // 8 at the third, which makes 22.
    field[0] = 1.0f;
    scene.octree->SetOctreeVoxel(KyOctreeTest::Param(8.0f), KyOctreeTest::OctantsOfField(field, 3));
    ASSERT_EQ(scene.octree->GetLeafSize(), 22u);
    const OctreeVolumeSampler<OctreeLeafBaseType> values(scene.octree->GetOctreeVoxel(), ShapeType(0));
    const auto slice = creator.ResampleOctreeSlice<float>(request, &values);
    EXPECT_NE(creator.GetSliceLeafIds(), oldIds);
    // The odd voxel lies at z = 0 and the slice at z = 6, so the whole slice has the common value.
    for (std::size_t p = 0; p < slice->num_elements(); ++p) EXPECT_EQ(slice->data()[p], 5.0f);
    // Ids of the old store ran up to 511; used with the new one they would point past its 22
    // leaves.
    for (std::size_t p = 0; p < slice->num_elements(); ++p) EXPECT_LT(creator.GetSliceLeafIds()->data()[p], 22);
    // Another depth of the same store is another leaf-id image too.
    boost::multi_array<float, 3> dense;
    scene.octree->GetOctreeVoxel()->ConvertVolume(dense, KyaOctreeVoxel::OptDepth(1));
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the image held now, against the one after
    const auto ids = creator.GetSliceLeafIds();
    const OctreeVolumeSampler<OctreeLeafBaseType> coarse(scene.octree->GetOctreeVoxel(), ShapeType(1));
    creator.ResampleOctreeSlice<float>(request, &coarse);
    EXPECT_NE(creator.GetSliceLeafIds(), ids);
}

TEST(RasterSliceCreator, SlicePlanes)
{
    RasterScene scene({10, 20, 30}, {10, 0, 0}, {0, 20, 0}, {0, 0, 30});
    const KyaRasterSliceImageCreator creator;
    KyuLimitPlane out;
    ASSERT_TRUE(creator.GetSlicePlane(2, 0, scene.Voxel(), out));
    // The origin is the centre of the slice, and along the axis it is the middle of the voxel:
    // index 0 lies at 0.5.
    EXPECT_TRUE(Near(ON_3dPoint(out.origin), ON_3dPoint(5, 10, 0.5)));
    EXPECT_TRUE(Near(ON_3dPoint(out.xaxis), ON_3dPoint(1, 0, 0)));
    EXPECT_TRUE(Near(ON_3dPoint(out.yaxis), ON_3dPoint(0, 1, 0)));
    EXPECT_TRUE(Near(ON_3dPoint(out.zaxis), ON_3dPoint(0, 0, 1)));
    EXPECT_NEAR(out.Width(), 10.0, 1e-12);
    EXPECT_NEAR(out.Height(), 20.0, 1e-12);
    ASSERT_TRUE(creator.GetSlicePlane(1, 19, scene.Voxel(), out));
    EXPECT_TRUE(Near(ON_3dPoint(out.origin), ON_3dPoint(5, 19.5, 15)));
    // Axis 1 takes z across and x down. This cyclic order keeps the frame right-handed, as z cross
    // x is y.
    EXPECT_TRUE(Near(ON_3dPoint(out.xaxis), ON_3dPoint(0, 0, 1)));
    EXPECT_NEAR(out.Width(), 30.0, 1e-12);
    EXPECT_NEAR(out.Height(), 10.0, 1e-12);

    ASSERT_TRUE(creator.GetSlicePlane(PlaneZ(0), scene.Voxel(), out));
    // A free plane keeps its own height, here 0, without the half voxel that an index adds; the
    // origin is moved to the middle of the volume's cut.
    EXPECT_TRUE(Near(ON_3dPoint(out.origin), ON_3dPoint(5, 10, 0)));
    EXPECT_NEAR(out.Width(), 10.0, 1e-12);
    EXPECT_NEAR(out.Height(), 20.0, 1e-12);
    // Turned 90 degrees about Z: the axes stay, the sizes swap.
    ASSERT_TRUE(creator.GetSlicePlane(ON_Plane(ON_3dPoint(0, 0, 7), ON_3dVector(0, 1, 0), ON_3dVector(-1, 0, 0)),
                                      scene.Voxel(), out));
    EXPECT_TRUE(Near(ON_3dPoint(out.origin), ON_3dPoint(5, 10, 7)));
    EXPECT_TRUE(Near(ON_3dPoint(out.xaxis), ON_3dPoint(0, 1, 0)));
    EXPECT_NEAR(out.Width(), 20.0, 1e-12);
    EXPECT_NEAR(out.Height(), 10.0, 1e-12);

    const KyuLimitPlane kept = out;
    // Valid indices end at extent - 1, so 10, 20 and 30 are the first ones refused along their
    // axes. A refusal returns false and leaves the output as it was.
    for (const auto& [axis, index] : {std::pair{1, -1}, {1, 20}, {0, 10}, {2, 30}, {3, 0}, {-1, 0}}) {
        EXPECT_FALSE(creator.GetSlicePlane(axis, index, scene.Voxel(), out)) << axis << " " << index;
        EXPECT_EQ(out, kept);
    }
    scene.image->SetAnyVolumes(nullptr);
    EXPECT_EQ(ErrorOf([&] { creator.GetSlicePlane(0, 0, scene.Voxel(), out); }), "empty voxel");
    // The axis is judged before the voxel: a bad axis returns false even on an empty shape, where
    // a good one throws.
    EXPECT_FALSE(creator.GetSlicePlane(5, 0, scene.Voxel(), out));
}

// The creator keeps no reference to a shape, whether its operation succeeds or fails.
TEST(RasterSliceCreator, ShapesAreReleased)
{
    const KyaRasterSliceImageCreator creator;
    // The creator outlives the scene below, so a reference it kept would hold this volume alive
    // past the block.
    std::weak_ptr<const KyaAnyVoxel> volume;
    {
        RasterScene scene({4, 4, 4});
        volume = scene.image->GetAnyVolumes();
        KyuLimitPlane out;
        creator.GetSliceId(PlaneZ(1.5), scene.Voxel(), ShapeType(0));
        creator.GetSliceId(0, 1, scene.Voxel(), ShapeType(0));
        // The failing path matters as well: an exception must not leave the shape behind in the
        // creator.
        EXPECT_ANY_THROW(creator.GetSliceId(7, 1, scene.Voxel(), ShapeType(0)));
        creator.GetSlicePlane(PlaneZ(1.5), scene.Voxel(), out);
        creator.GetSlicePlane(2, 1, scene.Voxel(), out);
        Resample(creator, scene, PlaneZ(1.5));
        scene.image.reset();
        scene.model.reset();
    }
    EXPECT_TRUE(volume.expired());
}
