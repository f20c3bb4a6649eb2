// Plane-slice drivers and loops: every value type through one position image, octree leaf ids, failures.
#include <gtest/gtest.h>
#include <kyvoxel/DefaultSampler.h>
#include <kyvoxel/KyaRasterSliceImageCreator.h>
#include <kyvoxel/MortonOrderSampler.h>
#include <kyvoxel/OctreeVoxelSampler.h>
#include <kyvoxel/SliceSampling.h>
#include <omp.h>

#include <cstring>
#include <vector>

#include "SliceTestSupport.h"
#include "VoxelTestTypes.h"

using namespace Ky;
using namespace KySliceTest;

namespace {

// The voxel of a position image entry of a 5 x 4 x 3 raster volume.
const ON_Plane kTilted(ON_3dPoint(2.5, 2, 1.5), ON_3dVector(1, 0.5, 0.25), ON_3dVector(-0.5, 1, 0.5));

// Compares one element with all its channels, scalar or array alike. Being bytewise, it also tells
// 0.0 from -0.0.
template <class V>
bool SameBytes(const V& a, const V& b)
{
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}

// An octree sampler of a multi-channel value type, which the library never makes: the leaf id in every channel.
class ArrayOctreeSampler final : public OctreeVoxelSampler<array<float, 3>> {
public:
    using OctreeVoxelSampler<array<float, 3>>::OctreeVoxelSampler;
    using OctreeVoxelSampler<array<float, 3>>::Sampling;
    // An override hides the base class's other Sampling overloads; the using declaration above
    // keeps them visible.
    array<float, 3> Sampling(std::uint64_t leaf) const override { return array<float, 3>(float(leaf)); }
};

// Makes a store whose grid has 2^depth cells per axis, 8 by default. Each leaf gets segment 7 * i,
// so leaf 3 has segment 21 and a leaf id returned in place of a segment is noticed for any leaf
// but 0. The 16-bit cast loses nothing at the depths used here: depth 4 has at most 4096 leaves,
// which ends at 28665.
std::shared_ptr<KyaOctreeVoxel> NamingStore(unsigned depth = 3)
{
    auto store = KyaOctreeVoxel::New<OctreeLeafSegmentType>(KyOctreeTest::Param(8.0f),
                                                            KyOctreeTest::OctantsOfField(NamingField(depth), depth));
    std::vector<Stored::OctantSegment> segments(store->GetLeafSize());
    for (std::size_t i = 0; i < segments.size(); ++i) segments[i].m_segment = static_cast<std::uint16_t>(7 * i);
    store->SetSegments(segments);
    return store;
}

}  // namespace

// One position image serves all 48 element types and unsigned int; each pixel gets its voxel's element whole.
TEST(SliceResample, EveryValueTypeThroughOnePositionImage)
{
    RasterScene scene({5, 4, 3});
    // One creator serves the whole test because the position image is cached in it; a new one per
    // type would have nothing to reuse.
    const KyaRasterSliceImageCreator creator;
    Params request;
    request.m_slicer = std::make_shared<PlaneSlicer>(kTilted, scene.Voxel(), ShapeType(0));
    const std::size_t w = request.m_slicer->m_width, h = request.m_slicer->m_height;
    // Guards against a plane that barely meets the volume, which would leave the comparisons below
    // with next to nothing to check.
    ASSERT_GT(w * h, 20u);
    // Address of the first position image. Later types must find the same address, which shows
    // that the image was reused and not built again.
    const unsigned long long* cached = nullptr;
    KyVoxelTest::ForEachVoxelKind([&](auto kind) {
        using Kind = decltype(kind);
        using E = typename Kind::element_type;
        // The inner parentheses keep the comma between the template arguments from splitting the
        // macro's argument.
        SCOPED_TRACE((KyVoxelTest::KindName<typename Kind::value_type, Kind::channels>()));
        const auto volume = NamingVolume<typename Kind::value_type, Kind::channels>({5, 4, 3});
        const DefaultSampler<boost::multi_array<E, 3>> sampler(volume->GetArray());
        const auto slice = creator.ResampleRasterSlice<E>(request, &sampler);
        ASSERT_EQ(slice->shape()[0], w);
        ASSERT_EQ(slice->shape()[1], h);
        ASSERT_EQ(slice->shape()[2], 1u);
        const auto& positions = creator.GetSlicePositions();
        ASSERT_TRUE(positions);
        if (!cached) cached = positions->data();
        EXPECT_EQ(positions->data(), cached);
        // The slice and the positions share one pixel order, so entry p of the positions is the
        // flat index of the volume element expected at pixel p.
        for (std::size_t p = 0; p < w * h; ++p)
            ASSERT_TRUE(SameBytes(slice->data()[p], volume->GetArray().data()[positions->data()[p]])) << p;
    });
    // A sampler without a volume behind it: it answers three times the position it is given and
    // counts its calls. It must be called exactly once per pixel and leave the cached image in
    // place.
    const CountingSampler<unsigned int> ids;
    const auto slice = creator.ResampleRasterSlice<unsigned int>(request, &ids);
    EXPECT_EQ(creator.GetSlicePositions()->data(), cached);
    EXPECT_EQ(ids.calls.load(), int(w * h));
    for (std::size_t p = 0; p < w * h; ++p) EXPECT_EQ(slice->data()[p], 3 * creator.GetSlicePositions()->data()[p]);
    // The image is handed back as the return value; the request's own result fields must stay as
    // they were.
    EXPECT_FALSE(request.m_axisSlice);
    EXPECT_TRUE(request.m_result.empty());
}

// Goes through the smallest rasters, none and one pixel, and then through the arguments that have
// to be refused.
TEST(SliceResample, EmptyAndSinglePixelRasters)
{
    OctreeScene empty;
    // An octree given no octants leaves the slicer without a raster, so the result has no elements
    // and the sampler isn't called.
    empty.octree->SetOctreeVoxel(KyOctreeTest::Param(), {});
    const KyaRasterSliceImageCreator creator;
    Params request;
    request.m_slicer = std::make_shared<PlaneSlicer>(PlaneZ(0), empty.Voxel(), ShapeType(1));
    const CountingSampler<unsigned short> sampler;
    EXPECT_EQ(creator.ResampleOctreeSlice<unsigned short>(request, &sampler)->num_elements(), 0u);
    EXPECT_EQ(sampler.calls.load(), 0);

    RasterScene one({1, 1, 1});
    // A second creator, so that nothing cached for the empty raster above can play a part.
    const KyaRasterSliceImageCreator single;
    Params pixel;
    pixel.m_slicer = std::make_shared<TestSlicer>(one.Voxel(), Shape{1, 1, 1}, 1, 1);
    const CountingSampler<float> counting;
    const auto slice = single.ResampleRasterSlice<float>(pixel, &counting);
    EXPECT_EQ(counting.calls.load(), 1);
    // The single pixel must ask for position 0, and three times 0 is the 0.0 expected below.
    EXPECT_EQ(counting.last.load(), 0u);
    EXPECT_EQ(slice->data()[0], 0.0f);

    // An image of other extents than the slicer's raster is never read or written.
    const auto positions = single.GetSlicePositions();
    // Two pixels wide where the raster has one. The call count stays at 1 afterwards, so the
    // mismatch is found before any sampling.
    const auto wrong = std::make_shared<boost::multi_array<float, 3>>(boost::extents[2][1][1]);
    EXPECT_EQ(ErrorOf([&] { SampleSliceImage<float>(pixel, positions, &counting, wrong); }), "invalid slice image");
    EXPECT_EQ(counting.calls.load(), 1);

    Params noSlicer;
    EXPECT_EQ(ErrorOf([&] { creator.ResampleRasterSlice<float>(noSlicer, &counting); }), "invalid.");
    // A missing sampler is refused with the same message as a missing slicer, even though this
    // creator already holds a position image for the request.
    EXPECT_EQ(ErrorOf([&] { single.ResampleRasterSlice<float>(pixel, nullptr); }), "invalid.");
}

// Octree samplers read by leaf id; the leaf-id image is built once for the store and depth.
TEST(SliceResample, OctreeSamplersShareOneLeafIdImage)
{
    const auto store = NamingStore();
    OctreeScene scene;
    const KyaRasterSliceImageCreator creator;
    Params request;
    request.m_slicer = std::make_shared<PlaneSlicer>(
        ON_Plane(ON_3dPoint(1, 1, 1), ON_3dVector(1, 0, 0.3), ON_3dVector(0, 1, 0)), scene.Voxel(), ShapeType(0));
    // Two samplers of different value types over the same store, so the second call can take over
    // the leaf ids found for the first.
    const OctreeVolumeSampler<OctreeLeafSegmentType> values(store, ShapeType(0));
    const OctreeSegmentSampler<OctreeLeafSegmentType> segments(store, ShapeType(0));
    const auto slice = creator.ResampleOctreeSlice<float>(request, &values);
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the image held now, against the one after
    const auto leafIds = creator.GetSliceLeafIds();
    ASSERT_TRUE(leafIds);
    const auto ids = creator.ResampleOctreeSlice<unsigned short>(request, &segments);
    // Compares the shared pointers. As the first image is still held by leafIds, a rebuilt one
    // could not turn up at the same address and pass unnoticed.
    EXPECT_EQ(creator.GetSliceLeafIds(), leafIds);
    const auto& keys = *creator.GetSlicePositions();
    const auto& leaves = boost::any_cast<const std::vector<OctreeLeafSegmentType>&>(store->GetLeaves());
    for (std::size_t p = 0; p < keys.num_elements(); ++p) {
        // Octree slices cache packed keys, not flat indices, so each entry is unpacked into x, y
        // and z before the store is asked for the leaf.
        const auto [x, y, z] = KyaOctreeVoxel::Position(keys.data()[p]);
        const int leaf = store->GetLeafId(x, y, z, 3);
        EXPECT_EQ(leafIds->data()[p], leaf);
        // The field names each cell by its index in the 8 x 8 x 8 grid: cell (1, 2, 3) holds 1 +
        // 16 + 192 = 209.
        EXPECT_EQ(slice->data()[p], float(x + 8 * y + 64 * z));
        // The segment is looked up in the store's own leaf array, which checks the sampler without
        // using it.
        EXPECT_EQ(ids->data()[p], leaves[std::size_t(leaf)].segment);
    }
}

// The leaf-id loop hands each pixel's leaf id to the sampler as its position, leaf 0 as 0.
TEST(SliceResample, LeafIdsReachTheSamplerAsPositions)
{
    const auto store = NamingStore();
    OctreeScene scene;
    // Answers 3 * leaf + 1, so leaf 0 gives 1 and can't be confused with a pixel that was left at
    // zero.
    struct Leaves final : OctreeVoxelSampler<unsigned int> {
        using OctreeVoxelSampler<unsigned int>::OctreeVoxelSampler;
        using OctreeVoxelSampler<unsigned int>::Sampling;
        unsigned int Sampling(std::uint64_t leaf) const override { return static_cast<unsigned int>(3 * leaf + 1); }
    } sampler(store, ShapeType(0));
    const KyaRasterSliceImageCreator creator;
    Params request;
    // Layer 0 along z is 8 x 8 pixels with x running fastest, so pixel 13 is cell (5, 1, 0).
    request.m_slicer = std::make_shared<AxisSlicer<2>>(scene.Voxel(), 0, ShapeType(0));
    const auto slice = creator.ResampleOctreeSlice<unsigned int>(request, &sampler);
    const auto& leafIds = *creator.GetSliceLeafIds();
    ASSERT_EQ(leafIds.num_elements(), 64u);
    // Records that leaf 0 does occur in this layer; without it the zero case would go untested and
    // the test would still pass.
    bool sawLeafZero = false;
    for (std::size_t p = 0; p < 64; ++p) {
        const int leaf = store->GetLeafId(p % 8, p / 8, 0, 3);
        EXPECT_EQ(leafIds.data()[p], leaf);
        EXPECT_EQ(slice->data()[p], static_cast<unsigned int>(3 * leaf + 1));
        sawLeafZero = sawLeafZero || leaf == 0;
    }
    EXPECT_TRUE(sawLeafZero);
}

// A multi-channel octree sampler on a fresh creator: refused, the index image cached all the same; once a
// scalar driver has built the store's leaf-id image, it is read through that one.
TEST(SliceResample, MultiChannelOctreeSamplerNeedsACachedLeafIdImage)
{
    const auto store = NamingStore();
    OctreeScene scene;
    const KyaRasterSliceImageCreator creator;
    Params request;
    // An axis slicer at layer 5, so that expected values follow directly from the pixel number.
    request.m_slicer = std::make_shared<AxisSlicer<2>>(scene.Voxel(), 5, ShapeType(0));
    const ArrayOctreeSampler arrays(store, ShapeType(0));
    EXPECT_EQ(ErrorOf([&] { creator.ResampleRasterSlice<array<float, 3>>(request, &arrays); }),
              "unsupported octree type");
    // The refusal comes after the position image has been stored but leaves no leaf-id image. The
    // calls below start from exactly this state.
    EXPECT_TRUE(creator.GetSlicePositions());
    EXPECT_FALSE(creator.GetSliceLeafIds());

    // An index image is no key image: the leaf ids come from the keys of the same raster.
    const OctreeVolumeSampler<OctreeLeafSegmentType> values(store, ShapeType(0));
    // The scalar sampler goes through the same raster driver and builds the leaf-id image on the
    // way. Pixel 13 is cell (5, 1, 5), with value 5 + 8 + 320 = 333.
    const auto slice = creator.ResampleRasterSlice<float>(request, &values);
    for (std::size_t p = 0; p < slice->num_elements(); ++p) {
        const std::size_t x = p % 8, y = p / 8;
        EXPECT_EQ(slice->data()[p], float(x + 8 * y + 64 * 5)) << p;
    }
    // The same call that was refused above now succeeds, because the leaf ids for this store and
    // raster are cached. The last channel is checked, which would be wrong if just the first were
    // filled.
    const auto layer = creator.ResampleRasterSlice<array<float, 3>>(request, &arrays);
    for (std::size_t p = 0; p < layer->num_elements(); ++p)
        EXPECT_EQ(layer->data()[p][2], float(creator.GetSliceLeafIds()->data()[p]));
    // Pins the leaf ids to the store itself; the loop above only shows that the slice agrees with
    // the cached image.
    EXPECT_EQ(creator.GetSliceLeafIds()->data()[0], store->GetLeafId(0, 0, 5, 3));
}

// Morton-order ids by packed key; a sampler whose store is gone fails on the calling thread.
TEST(SliceResample, MortonOrderSamplerAndItsDetachedFailure)
{
    // Not const, unlike in the other tests, because the store is released halfway through.
    auto store = NamingStore();
    OctreeScene scene;
    const KyaRasterSliceImageCreator creator;
    Params request;
    request.m_slicer = std::make_shared<PlaneSlicer>(
        ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0.2, 0), ON_3dVector(0, 1, 0.4)), scene.Voxel(), ShapeType(0));
    const auto morton = store->GetMortonOrderSampler();
    const auto ids = creator.ResampleOctreeSlice<unsigned long long>(request, morton.get());
    const auto& keys = *creator.GetSlicePositions();
    for (std::size_t p = 0; p < keys.num_elements(); ++p) {
        const auto [x, y, z] = KyaOctreeVoxel::Position(keys.data()[p]);
        // The expected order is taken at the depth the sampler reports, since a Morton order
        // depends on the depth it is computed for.
        EXPECT_EQ(ids->data()[p], store->GetMortonOrder(x, y, z, KyaOctreeVoxel::OptDepth(morton->GetDepth())));
    }
    // This sampler reads the keys directly, so its slice must not leave a leaf-id image in the
    // cache.
    EXPECT_FALSE(creator.GetSliceLeafIds());
    // Drops the test's reference to the store while the sampler lives on; the sampler doesn't keep
    // the store alive.
    store.reset();
    const int before = omp_get_max_threads();
    // An exception that leaves an OpenMP region on a worker thread ends the program, so with 8
    // threads ErrorOf sees the message only if it was carried over to the calling thread.
    for (int threads : {1, 8}) {
        omp_set_num_threads(threads);
        EXPECT_EQ(ErrorOf([&] { creator.ResampleOctreeSlice<unsigned long long>(request, morton.get()); }),
                  "octree store destroyed");
    }
    omp_set_num_threads(before);
}

// A failing row does not escape the parallel loop: the first failure is raised once the loop is done.
TEST(SliceResample, RowFailuresAreRaisedAfterTheLoop)
{
    // Rows 3, 19, 35 and 51 throw. Which of them fails first depends on the scheduling, so just
    // the first four characters of the message are compared.
    EXPECT_EQ(ErrorOf([&] {
                  detail::ForEachSliceRow(64, [&](std::int64_t r) {
                      if (r % 16 == 3) throw std::runtime_error("row " + std::to_string(r));
                  });
              }).substr(0, 4),
              "row ");
    // With no rows the body must not run. A plain int is enough as a counter, since no two threads
    // ever increment it.
    int count = 0;
    detail::ForEachSliceRow(0, [&](std::int64_t) { ++count; });
    EXPECT_EQ(count, 0);
}

// Compares the raw bytes of slices and cached images, one raster and one octree case, between
// thread counts.
TEST(SliceResample, LayersIdenticalWithAnyThreadCount)
{
    RasterScene scene({31, 17, 13});
    const auto volume = NamingVolume<float, 4>({31, 17, 13});
    const DefaultSampler<boost::multi_array<array<float, 4>, 3>> sampler(volume->GetArray());
    // Depth 4 gives 16 cells per axis, matching the depth of the octree scene below.
    const auto store = NamingStore(4);
    OctreeScene octree(4);
    const OctreeSegmentSampler<OctreeLeafSegmentType> segments(store, ShapeType(0));
    const ON_Plane plane(ON_3dPoint(15, 8, 6), ON_3dVector(1, 0.3, 0.7), ON_3dVector(0.2, 1, -0.4));
    // Baselines from the run with one thread, the raster case at 0 and the octree case at 1.
    std::vector<unsigned char> first[2];
    const int before = omp_get_max_threads();
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        // New creators for each thread count. A reused one would return its cached positions and
        // leaf ids, and the parallel build of those images would go untested.
        const KyaRasterSliceImageCreator raster, tree;
        Params r, t;
        r.m_slicer = std::make_shared<PlaneSlicer>(plane, scene.Voxel(), ShapeType(0));
        t.m_slicer = std::make_shared<PlaneSlicer>(plane, octree.Voxel(), ShapeType(0));
        const auto a = raster.ResampleRasterSlice<array<float, 4>>(r, &sampler);
        const auto b = tree.ResampleOctreeSlice<unsigned short>(t, &segments);
        std::vector<unsigned char> bytes[2];
        // Appends the bytes of a buffer, so that a slice and its cached image can be compared as
        // one block.
        const auto append = [](std::vector<unsigned char>& out, const void* data, std::size_t size) {
            out.insert(out.end(), static_cast<const unsigned char*>(data),
                       static_cast<const unsigned char*>(data) + size);
        };
        append(bytes[0], a->data(), a->num_elements() * sizeof(array<float, 4>));
        // The literal sizes have to follow the element types: 8 bytes for a position, and below 2
        // for an unsigned short segment and 4 for a leaf id. A smaller number would leave the tail
        // of the image uncompared, a larger one would read past its end.
        append(bytes[0], raster.GetSlicePositions()->data(), raster.GetSlicePositions()->num_elements() * 8);
        append(bytes[1], b->data(), b->num_elements() * 2);
        append(bytes[1], tree.GetSliceLeafIds()->data(), tree.GetSliceLeafIds()->num_elements() * 4);
        for (int i = 0; i < 2; ++i) {
            // The list of thread counts must begin with 1, otherwise the first comparison would be
            // made against an empty baseline.
            if (threads == 1) first[i] = bytes[i];
            EXPECT_EQ(bytes[i], first[i]);
        }
    }
    omp_set_num_threads(before);
}
