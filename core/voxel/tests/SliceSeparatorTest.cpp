// Segment separators, segment-id images of slices, the cached sampler slices and octree cell borders.
#include <gtest/gtest.h>
#include <kyvoxel/CachedSamplerSlice.h>
#include <kyvoxel/DefaultSampler.h>
#include <kyvoxel/HoldsOctreeLeaves.h>
#include <kyvoxel/KyaRasterSliceImageCreator.h>
#include <kyvoxel/MortonOrderSampler.h>
#include <kyvoxel/OctreeVoxelSampler.h>
#include <kyvoxel/SegmentSeparator.h>
#include <kyvoxel/SliceSegmentIds.h>
#include <omp.h>

#include <boost/any.hpp>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "SliceTestSupport.h"

using namespace Ky;
using namespace KySliceTest;

namespace {

// The storage order is a run-time property of the array, not part of this type: an image made
// without one has its last index fastest, so the helpers below pass fortran_storage_order to get
// the first index fastest.
template <class T>
using Image = boost::multi_array<T, 2>;
using Separator = std::shared_ptr<Image<unsigned char>>;

// W x H, first index fastest, from the rows listed top to bottom.
template <class T>
Image<T> IdImage(std::size_t w, std::size_t h, const std::vector<unsigned long long>& rows)
{
    Image<T> image(boost::extents[w][h], boost::fortran_storage_order());
    for (std::size_t j = 0; j < h; ++j)
        for (std::size_t i = 0; i < w; ++i) image[i][j] = static_cast<T>(rows[j * w + i]);
    return image;
}

// The pixels row after row.
template <class T>
std::vector<unsigned long long> RowsOf(const Image<T>& image)
{
    std::vector<unsigned long long> rows;
    for (std::size_t j = 0; j < image.shape()[1]; ++j)
        for (std::size_t i = 0; i < image.shape()[0]; ++i) rows.push_back(image[i][j]);
    return rows;
}

// The separator rule pixel by pixel, for images too large for a table.
template <class T>
std::vector<unsigned long long> ReferenceSeparator(const Image<T>& ids)
{
    const std::size_t w = ids.shape()[0], h = ids.shape()[1];
    std::vector<unsigned long long> rows;
    for (std::size_t j = 0; j < h; ++j)
        for (std::size_t i = 0; i < w; ++i) {
            // Bit 1 means the pixel to the right has another id, bit 2 that the one below has. The
            // last column has no right neighbour and the last line none below, so those bits stay
            // clear there. The tests are written i + 1 < w because w - 1 would wrap around for an
            // image without columns.
            unsigned bits = 0;
            if (i + 1 < w && ids[i][j] != ids[i + 1][j]) bits |= 1;
            if (j + 1 < h && ids[i][j] != ids[i][j + 1]) bits |= 2;
            rows.push_back(bits);
        }
    return rows;
}

// f at every entry of a position image.
template <class T, class F>
Image<T> MapPositions(const Image<unsigned long long>& positions, F f)
{
    // The cast comes after f, so a value too large for T is cut the way a sampler of that type
    // cuts it: position 100 tripled is 300, which as unsigned char is 44.
    Image<T> ids(boost::extents[positions.shape()[0]][positions.shape()[1]], boost::fortran_storage_order());
    for (std::size_t j = 0; j < positions.shape()[1]; ++j)
        for (std::size_t i = 0; i < positions.shape()[0]; ++i) ids[i][j] = static_cast<T>(f(positions[i][j]));
    return ids;
}

// Guards the tests against passing on a slice that shows nothing: true when at least one pixel has
// no border and at least one has. An image with no pixels gives false.
bool HasBorders(const std::vector<unsigned long long>& separator)
{
    return std::count(separator.begin(), separator.end(), 0ull) > 0 &&
           std::count(separator.begin(), separator.end(), 0ull) < std::ptrdiff_t(separator.size());
}

// Tilted against all three axes, with its origin at half of each extent of kRaster, so a step
// along a row or column of pixels changes x, y and z together.
const ON_Plane kRasterPlane(ON_3dPoint(3, 2.5, 2), ON_3dVector(1, 0.5, 0.25), ON_3dVector(-0.5, 1, 0.5));
const Shape kRaster{6, 5, 4};

// Segment ids in blocks of 2 x 3 x 2 voxels, times `scale`.
unsigned BlockId(std::size_t x, std::size_t y, std::size_t z, unsigned scale)
{
    // Within kRaster x / 2 is 0 to 2 and the other two quotients 0 or 1, so the weights 1, 3 and 6
    // give the twelve blocks the ids 0 to 11. Voxel (3, 4, 1) gets 1 + 3 + 0 = 4. With a scale of
    // 256 the largest id is 2816, which still fits 16 bits.
    return scale * unsigned(x / 2 + 3 * (y / 3) + 6 * (z / 2));
}

// A segment volume of S (N channels) holding BlockId, x fastest.
template <class S, std::size_t N = 1>
std::shared_ptr<KyaVoxel<S, N>> SegmentVolume(const Shape& shape, unsigned scale)
{
    auto voxel = MakeVoxel<S, N>();
    voxel->Resize(shape);
    // Taken after Resize, which gives the array the extents the offsets below are computed from.
    // The offset x + shape[0] * (y + shape[1] * z) is the same numbering the position images of a
    // raster use.
    auto* cell = voxel->GetArray().data();
    for (std::size_t z = 0; z < shape[2]; ++z)
        for (std::size_t y = 0; y < shape[1]; ++y)
            for (std::size_t x = 0; x < shape[0]; ++x) {
                const auto id = static_cast<S>(BlockId(x, y, z, scale));
                if constexpr (N == 1)
                    cell[x + shape[0] * (y + shape[1] * z)] = id;
                else
                    cell[x + shape[0] * (y + shape[1] * z)] = array<S, N>(id);
            }
    return voxel;
}

// The raster's segment ids at each pixel of a position image of element offsets.
template <class S>
Image<S> SegmentsAt(const RasterScene& scene, const Image<unsigned long long>& positions)
{
    // An unchecked cast: S must be the type the image's segments really have, with one channel.
    // The offsets in `positions` are applied straight to the segment data, so the segments must
    // also have the extents of the raster the positions came from.
    const auto& segments = static_cast<const KyaVoxel<S, 1>&>(*scene.image->GetAnySegments());
    const S* data = segments.GetArray().data();
    return MapPositions<S>(positions, [&](unsigned long long p) { return data[p]; });
}

// Positions of a raster on a creator of its own, which keeps nothing.
std::shared_ptr<Image<unsigned long long>> PositionsOf(const ON_Plane& plane,
                                                       boost::intrusive_ptr<const KymIVoxel> voxel)
{
    return KyaRasterSliceImageCreator().GetSliceId(plane, std::move(voxel), ShapeType(0));
}
// The same for layer `index` across `axis`. A raster gives element offsets and an octree gives
// voxel keys, so the result goes to the SegmentsAt that belongs to the shape.
std::shared_ptr<Image<unsigned long long>> PositionsOf(int axis, int index, boost::intrusive_ptr<const KymIVoxel> voxel)
{
    return KyaRasterSliceImageCreator().GetSliceId(axis, index, std::move(voxel), ShapeType(0));
}

// An octree of side 8: 4 x 4 x 4 blocks where x < 4, single cells elsewhere, with a segment per leaf.
struct BlockOctree {
    BlockOctree()
    {
        // The half with x < 4 takes the values 0, 2, 4 and 6, one for each 4 x 4 x 4 block. The
        // other half adds the cell's own offset x + 8 * y + 64 * z to 100, so no two cells there
        // are equal and none can merge. That makes 4 + 256 = 260 leaves.
        std::vector<float> field(512);
        for (std::size_t z = 0; z < 8; ++z)
            for (std::size_t y = 0; y < 8; ++y)
                for (std::size_t x = 0; x < 8; ++x)
                    field[x + 8 * (y + 8 * z)] =
                        x < 4 ? float(2 * (y / 4) + 4 * (z / 4)) : float(100 + x + 8 * y + 64 * z);
        octree->SetOctreeVoxel(KyOctreeTest::Param(8.0f), KyOctreeTest::OctantsOfField(field, 3));
    }
    // Segment leaves whose id is leaf / 5 times 300, so ids differ above their low byte.
    void AddSegments()
    {
        auto store = octree->GetModifiableOctreeVoxel(false, true);
        std::vector<Stored::OctantSegment> segments(store->GetLeafSize());
        // Runs of five leaves share a segment: leaves 0 to 4 get 0, leaves 5 to 9 get 300. A leaf
        // border inside a run is therefore no segment border. The last of the 260 leaves gets 300
        // * 51 = 15300, so the cast loses nothing.
        for (std::size_t i = 0; i < segments.size(); ++i) segments[i].m_segment = std::uint16_t(300 * (i / 5));
        store->SetSegments(segments);
    }
    void MakeCells()
    {
        auto store = octree->GetModifiableOctreeVoxel(false, true);
        // One cell id for all leaves, so borders found in a slice of the cell leaves cannot come
        // from the cell id.
        store->SetCellId(std::vector<unsigned int>(store->GetLeafSize(), 7u));
    }
    // Asked from the octree each time and not kept in a member: ShapesAreReleased drops `octree`
    // and `model` and then expects the store to be gone while the BlockOctree still exists.
    std::shared_ptr<const KyaOctreeVoxel> Store() const { return octree->GetOctreeVoxel(); }
    // A bare pointer that owns nothing; it depends on the store keeping its sampler. It also
    // serves as the cache key, so repeated calls have to give the same address for a layer to be
    // found again.
    const MortonOrderSampler* Morton() const { return Store()->GetMortonOrderSampler().get(); }
    // The segment of each pixel's leaf.
    template <class Leaf>
    Image<unsigned short> SegmentsAt(const Image<unsigned long long>& keys) const
    {
        // Goes from key to leaf id at the greatest depth, then from leaf id to segment. `Leaf`
        // must be the kind the store holds, or the sampler's constructor throws
        // boost::bad_any_cast. The local `store` keeps the leaves alive while `leaf` works through
        // a plain pointer.
        const auto store = Store();
        const OctreeSegmentSampler<Leaf> segments(store, ShapeType(0));
        const GetOctreeLeafIdOfKey leaf{store.get(), store->DepthMax()};
        return MapPositions<unsigned short>(keys, [&](unsigned long long k) { return segments.Sampling(leaf(k)); });
    }

    // The declaration order matters: `octree` is created from `model`, and members are initialised
    // from top to bottom before the constructor's body fills the octree.
    boost::intrusive_ptr<KymModel> model = KymModel::CreateModel();
    boost::intrusive_ptr<KymOctree> octree = model->Create<KymOctree>();
};

const ON_Plane kOctreePlane(ON_3dPoint(1.3, 0.7, 1.1), ON_3dVector(1, 0.3, 0.2), ON_3dVector(-0.2, 1, 0.4));

}  // namespace

// The rule on small images of every identifier type.
TEST(SegmentSeparator, IdImageCases)
{
    // In the 3 x 2 case the lines are 1 1 2 and 1 3 2. The middle pixel of the first line differs
    // from the 2 on its right and the 3 below it, so it gets 1 + 2 = 3. The last two cases have no
    // pixels and must still give an image of the same extents, not null.
    const struct {
        const char* name;
        std::size_t w, h;
        std::vector<unsigned long long> ids, separator;
    } cases[] = {
        {"2 x 2", 2, 2, {1, 2, 1, 1}, {1, 2, 0, 0}},
        {"3 x 2", 3, 2, {1, 1, 2, 1, 3, 2}, {0, 3, 0, 1, 1, 0}},
        {"one line", 4, 1, {5, 5, 6, 5}, {0, 1, 1, 0}},
        {"one column", 1, 4, {5, 5, 6, 5}, {0, 2, 2, 0}},
        {"1 x 1", 1, 1, {9}, {0}},
        {"all equal", 3, 3, {4, 4, 4, 4, 4, 4, 4, 4, 4}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"no lines", 3, 0, {}, {}},
        {"no columns", 0, 2, {}, {}},
    };
    // The tag is passed for its type alone; its value is not used. A failed ASSERT leaves this
    // lambda and not the test, so the other identifier types are still checked.
    auto check = [&](auto tag, const char* type) {
        using T = decltype(tag);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(type) + ", " + c.name);
            const Separator separator = MakeSegmentSeparator(IdImage<T>(c.w, c.h, c.ids));
            ASSERT_TRUE(separator);
            EXPECT_EQ(separator->shape()[0], c.w);
            EXPECT_EQ(separator->shape()[1], c.h);
            EXPECT_EQ(RowsOf(*separator), c.separator);
            // First index fastest.
            EXPECT_EQ(separator->strides()[0], 1);
            EXPECT_EQ(separator->strides()[1], std::ptrdiff_t(c.w));
        }
    };
    check((unsigned char)0, "unsigned char");
    check((unsigned short)0, "unsigned short");
    check(0u, "unsigned int");
    check(0ull, "unsigned long long");
}

// Identifiers that differ only in their upper bits are different identifiers.
TEST(SegmentSeparator, IdsAreComparedWhole)
{
    // In each image one small id stands at the upper right among three large ones: the first pixel
    // differs from its right neighbour (1) and the small id from the one below it (2).
    const std::vector<unsigned long long> expected{1, 2, 0, 0};
    // Cut to 32 bits this is 7, the other id in the image, and every border would vanish. The
    // 0x10003 and 0x103 below do the same for a cut to 16 and to 8 bits.
    const unsigned long long wide = (1ull << 32) | 7;
    EXPECT_EQ(RowsOf(*MakeSegmentSeparator(IdImage<unsigned long long>(2, 2, {wide, 7, wide, wide}))), expected);
    const unsigned long long top = (1ull << 63) | 7;
    EXPECT_EQ(RowsOf(*MakeSegmentSeparator(IdImage<unsigned long long>(2, 2, {top, 7, top, top}))), expected);
    EXPECT_EQ(RowsOf(*MakeSegmentSeparator(IdImage<unsigned int>(2, 2, {0x10003, 3, 0x10003, 0x10003}))), expected);
    EXPECT_EQ(RowsOf(*MakeSegmentSeparator(IdImage<unsigned short>(2, 2, {0x103, 3, 0x103, 0x103}))), expected);
}

// A large image gives the rule's result on any number of threads, and in any storage order.
TEST(SegmentSeparator, AnyThreadCountAndStorageOrder)
{
    // mt19937 with a fixed seed gives the same numbers on every run, so a failure can be repeated.
    // Three ids are few enough that many neighbours are equal, and neither 61 nor 47 divides by 3
    // or 8, so the threads get unequal shares.
    std::mt19937 random(17);
    const std::size_t w = 61, h = 47;
    std::vector<unsigned long long> values(w * h);
    for (auto& v : values) v = random() % 3;
    const auto ids = IdImage<unsigned short>(w, h, values);
    const auto expected = ReferenceSeparator(ids);
    ASSERT_TRUE(HasBorders(expected));
    // Made with the default order, last index fastest. The assignment copies element by element
    // and leaves that layout as it is; it needs the extents to match already.
    Image<unsigned short> rowMajor(boost::extents[w][h]);
    rowMajor = ids;
    // The thread count is a setting that outlasts the test, so it is put back at the end. The
    // checks in the loop are EXPECT and not ASSERT, so a failed one does not skip that.
    const int before = omp_get_max_threads();
    for (int threads : {1, 3, 8}) {
        omp_set_num_threads(threads);
        EXPECT_EQ(RowsOf(*MakeSegmentSeparator(ids)), expected) << threads;
        EXPECT_EQ(RowsOf(*MakeSegmentSeparator(rowMajor)), expected) << threads;
    }
    omp_set_num_threads(before);
}

// The leaf kind of a store, whichever way it was made.
TEST(OctreeLeafKinds, HoldsOctreeLeaves)
{
    const auto base = KyaOctreeVoxel::New<OctreeLeafBaseType>(KyOctreeTest::Param(), KyOctreeTest::NineOctants());
    const auto segment = KyaOctreeVoxel::New<OctreeLeafSegmentType>(KyOctreeTest::Param(), KyOctreeTest::NineOctants());
    const auto cell = KyaOctreeVoxel::New<OctreeLeafCellType>(KyOctreeTest::Param(), KyOctreeTest::NineOctants());
    // A copy, so that `base` itself still holds base leaves for the first row. Giving the copy
    // segments must turn its leaves into segment leaves, even when all those segments are default
    // values.
    auto converted = std::make_shared<KyaOctreeVoxel>(*base);
    converted->SetSegments(std::vector<Stored::OctantSegment>(converted->GetLeafSize()));
    const struct {
        const char* name;
        const KyaOctreeVoxel& store;
        bool base, segment, cell;
    } cases[] = {
        {"base", *base, true, false, false},
        {"segment", *segment, false, true, false},
        {"cell", *cell, false, false, true},
        {"base given segments", *converted, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HoldsOctreeLeaves<OctreeLeafBaseType>(c.store), c.base);
        EXPECT_EQ(HoldsOctreeLeaves<OctreeLeafSegmentType>(c.store), c.segment);
        EXPECT_EQ(HoldsOctreeLeaves<OctreeLeafCellType>(c.store), c.cell);
    }
}

// A given sampler decides alone; without one the shape's own segment type counts.
TEST(SegmentType, SamplerDecidesAlone)
{
    RasterScene none(kRaster), bytes(kRaster), shorts(kRaster), floats(kRaster), channels(kRaster);
    bytes.image->SetAnySegments(SegmentVolume<unsigned char>(kRaster, 1));
    shorts.image->SetAnySegments(SegmentVolume<unsigned short>(kRaster, 1));
    floats.image->SetAnySegments(SegmentVolume<float>(kRaster, 1));
    channels.image->SetAnySegments(SegmentVolume<unsigned char, 3>(kRaster, 1));
    BlockOctree plain, segmented;
    segmented.AddSegments();
    const CountingSampler<unsigned char> u8;
    const CountingSampler<unsigned short> u16;
    const CountingSampler<unsigned int> u32;
    const CountingSampler<float> f32;
    // Each row answers yes to at most one type. Without a sampler, float segments, several
    // channels and a null shape are a plain no, not an error. The rows with a sampler pair it with
    // a shape whose own segments have another type or are absent, so the shape cannot supply the
    // answer.
    const struct {
        const char* name;
        boost::intrusive_ptr<const KymIVoxel> voxel;
        const VoxelSamplerBase* sampler;
        bool u8, u16, u32;
    } cases[] = {
        {"raster without segments", none.Voxel(), nullptr, false, false, false},
        {"raster, u8 segments", bytes.Voxel(), nullptr, true, false, false},
        {"raster, u16 segments", shorts.Voxel(), nullptr, false, true, false},
        {"raster, float segments", floats.Voxel(), nullptr, false, false, false},
        {"raster, three-channel u8 segments", channels.Voxel(), nullptr, false, false, false},
        {"octree, base leaves", plain.octree, nullptr, false, false, false},
        {"octree, segment leaves", segmented.octree, nullptr, false, true, false},
        {"null shape", nullptr, nullptr, false, false, false},
        {"u16 segments, u8 sampler", shorts.Voxel(), &u8, true, false, false},
        {"u8 segments, u16 sampler", bytes.Voxel(), &u16, false, true, false},
        {"no segments, u32 sampler", none.Voxel(), &u32, false, false, true},
        {"octree, u8 sampler", segmented.octree, &u8, true, false, false},
        {"u8 segments, float sampler", bytes.Voxel(), &f32, false, false, false},
        {"null shape, u16 sampler", nullptr, &u16, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSegmentType<unsigned char>(c.voxel, c.sampler), c.u8);
        EXPECT_EQ(IsSegmentType<unsigned short>(c.voxel, c.sampler), c.u16);
        EXPECT_EQ(IsSegmentType<unsigned int>(c.voxel, c.sampler), c.u32);
    }
}

// The image's own 8-bit and 16-bit segments on a plane: the rule on the segment under each pixel; the
// resampled segment layer is not cached.
TEST(RasterSegmentSeparator, OwnSegmentsOnAPlane)
{
    RasterScene bytes(kRaster), shorts(kRaster);
    bytes.image->SetAnySegments(SegmentVolume<unsigned char>(kRaster, 1));
    // Multiples of 256: an id cut to a byte would show no border at all.
    shorts.image->SetAnySegments(SegmentVolume<unsigned short>(kRaster, 256));
    const auto positions = PositionsOf(kRasterPlane, bytes.Voxel());
    const auto expected8 = ReferenceSeparator(SegmentsAt<unsigned char>(bytes, *positions));
    const auto expected16 = ReferenceSeparator(SegmentsAt<unsigned short>(shorts, *positions));
    ASSERT_TRUE(HasBorders(expected8));
    // Multiplying ids by 256 keeps equal ids equal and different ones different, so both
    // separators must agree. The loop below relies on this and compares both scenes with
    // `expected8`.
    ASSERT_EQ(expected8, expected16);
    for (const RasterScene* scene : {&bytes, &shorts}) {
        const KyaRasterSliceImageCreator creator;
        const Separator separator =
            creator.GetRasterSliceSegmentSeparator(kRasterPlane, scene->Voxel(), ShapeType(0), nullptr);
        ASSERT_TRUE(separator);
        EXPECT_EQ(separator->shape()[0], positions->shape()[0]);
        EXPECT_EQ(separator->shape()[1], positions->shape()[1]);
        EXPECT_EQ(RowsOf(*separator), expected8);
        EXPECT_EQ(creator.GetSliceCacheSize(), 0u);
        ASSERT_TRUE(creator.GetSlicePositions());
        EXPECT_EQ(RowsOf(*creator.GetSlicePositions()), RowsOf(*positions));
    }
}

// A sampler's type picks the branch whatever the image holds; it is resampled once per creator, and again
// after its entry is cleared.
TEST(RasterSegmentSeparator, SamplerBranchesAndTheirCache)
{
    RasterScene scene(kRaster);
    // The image holds 16-bit segments throughout, so a result cut to 8 bits or kept at 32 can come
    // from the sampler's type alone.
    scene.image->SetAnySegments(SegmentVolume<unsigned short>(kRaster, 256));
    const auto positions = PositionsOf(kRasterPlane, scene.Voxel());
    const int pixels = int(positions->num_elements());
    // The counting samplers give 3 x position, cut to their type.
    auto run = [&](const auto& sampler, std::vector<unsigned long long> expected) {
        // Each run has a creator of its own, so the counts start from an empty cache: the first
        // request samples every pixel once, the second reads the layer, and after ClearSliceCache
        // the third samples every pixel again, which makes 2 * pixels.
        KyaRasterSliceImageCreator creator;
        auto separate = [&] {
            return RowsOf(*creator.GetRasterSliceSegmentSeparator(kRasterPlane, scene.Voxel(), ShapeType(0), &sampler));
        };
        EXPECT_EQ(separate(), expected);
        EXPECT_EQ(sampler.calls.load(), pixels);
        EXPECT_EQ(separate(), expected);
        EXPECT_EQ(sampler.calls.load(), pixels);
        EXPECT_EQ(creator.GetSliceCacheSize(), 1u);
        creator.ClearSliceCache(&sampler);
        EXPECT_EQ(separate(), expected);
        EXPECT_EQ(sampler.calls.load(), 2 * pixels);
    };
    const CountingSampler<unsigned char> u8;
    const CountingSampler<unsigned short> u16;
    const CountingSampler<unsigned int> u32;
    // The expectation is cut to the sampler's type before the neighbours are compared. At position
    // 86 the product is 258, which the 8-bit sampler gives as 2.
    const auto times3 = [](unsigned long long p) { return 3 * p; };
    {
        SCOPED_TRACE("u8");
        run(u8, ReferenceSeparator(MapPositions<unsigned char>(*positions, times3)));
    }
    {
        SCOPED_TRACE("u16");
        run(u16, ReferenceSeparator(MapPositions<unsigned short>(*positions, times3)));
    }
    {
        SCOPED_TRACE("u32");
        run(u32, ReferenceSeparator(MapPositions<unsigned int>(*positions, times3)));
    }
}

// A cached layer belongs to the raster it was resampled on: a request through another plane resamples the
// sampler for that plane (and drops the layers of the old one) instead of reading the old plane's layer.
TEST(RasterSegmentSeparator, AnotherPlaneIsResampled)
{
    RasterScene scene(kRaster);
    const ON_Plane other(ON_3dPoint(3, 2.5, 2), ON_3dVector(0.2, 1, 0), ON_3dVector(0, 0.3, 1));
    const auto first = PositionsOf(kRasterPlane, scene.Voxel());
    const auto second = PositionsOf(other, scene.Voxel());
    // If both planes gave the same positions, reading the old layer would go unnoticed.
    ASSERT_NE(RowsOf(*first), RowsOf(*second));
    // `bystander` is sampled on the first plane and not asked again. That its layer is gone
    // afterwards shows that a change of plane clears the old layers of other samplers too, not
    // just that of the sampler in use.
    const CountingSampler<unsigned short> sampler, bystander;
    const KyaRasterSliceImageCreator creator;
    creator.GetRasterSliceSegmentSeparator(kRasterPlane, scene.Voxel(), ShapeType(0), &bystander);
    creator.GetRasterSliceSegmentSeparator(kRasterPlane, scene.Voxel(), ShapeType(0), &sampler);
    EXPECT_EQ(creator.GetSliceCacheSize(), 2u);
    const auto times3 = [](unsigned long long p) { return 3 * p; };
    EXPECT_EQ(RowsOf(*creator.GetRasterSliceSegmentSeparator(other, scene.Voxel(), ShapeType(0), &sampler)),
              ReferenceSeparator(MapPositions<unsigned short>(*second, times3)));
    EXPECT_EQ(sampler.calls.load(), int(first->num_elements() + second->num_elements()));
    EXPECT_EQ(creator.GetSliceCacheSize(), 1u);
    EXPECT_FALSE(creator.FindCachedSlice<unsigned short>(&bystander));
}

// Axis forms: the segment layer itself without a sampler, the sampler through the layer's axis slicer with one.
TEST(RasterSegmentSeparator, AxisForms)
{
    RasterScene scene(kRaster);
    scene.image->SetAnySegments(SegmentVolume<unsigned char>(kRaster, 1));
    const auto& segments = static_cast<const KyaVoxel<unsigned char, 1>&>(*scene.image->GetAnySegments()).GetArray();
    const int index[3] = {3, 2, 1};
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        const int k = index[axis];
        // The layer as the axis kernels lay it out: X (y, z), Y (z, x), Z (x, y).
        const std::size_t w = kRaster[(axis + 1) % 3], h = kRaster[(axis + 2) % 3];
        Image<unsigned char> layer(boost::extents[w][h], boost::fortran_storage_order());
        for (std::size_t j = 0; j < h; ++j)
            for (std::size_t i = 0; i < w; ++i)
                layer[i][j] = axis == 0 ? segments[k][i][j] : axis == 1 ? segments[j][k][i] : segments[i][j][k];
        const KyaRasterSliceImageCreator creator;
        const Separator own = creator.GetRasterSliceSegmentSeparator(axis, k, scene.image, ShapeType(0), nullptr);
        EXPECT_EQ(RowsOf(*own), ReferenceSeparator(layer));
        EXPECT_TRUE(HasBorders(RowsOf(*own)));
        // Cutting the layer straight from the segment array needs no position image, so none is
        // left behind. The sampler further down is asked with each pixel's element offset instead.
        EXPECT_FALSE(creator.GetSlicePositions());
        EXPECT_EQ(creator.GetSliceCacheSize(), 0u);

        const CountingSampler<unsigned char> sampler;
        const auto positions = PositionsOf(axis, k, scene.Voxel());
        const Separator sampled = creator.GetRasterSliceSegmentSeparator(axis, k, scene.image, ShapeType(0), &sampler);
        EXPECT_EQ(RowsOf(*sampled),
                  ReferenceSeparator(MapPositions<unsigned char>(*positions, [](auto p) { return 3 * p; })));
        EXPECT_EQ(creator.GetSliceCacheSize(), 1u);
    }
}

// A direction outside 0..2 is refused before any cache, slicer or sampler is used.
TEST(RasterSegmentSeparator, InvalidDirection)
{
    RasterScene scene(kRaster);
    scene.image->SetAnySegments(SegmentVolume<unsigned char>(kRaster, 1));
    const CountingSampler<unsigned char> sampler;
    // The nearest values on either side of the valid range. Layer 1 exists on each axis, so the
    // direction is the one thing to refuse.
    for (int dir : {-1, 3}) {
        SCOPED_TRACE(dir);
        const KyaRasterSliceImageCreator creator;
        EXPECT_EQ(ErrorOf([&] { creator.GetRasterSliceSegmentSeparator(dir, 1, scene.image, ShapeType(0), nullptr); }),
                  "invalid dir");
        EXPECT_EQ(ErrorOf([&] { creator.GetRasterSliceSegmentSeparator(dir, 1, scene.image, ShapeType(0), &sampler); }),
                  "invalid dir");
        EXPECT_EQ(sampler.calls.load(), 0);
        EXPECT_FALSE(creator.GetSlicePositions());
        EXPECT_EQ(creator.GetSliceCacheSize(), 0u);
    }
}

// The separator's refusals on raster images; a refused request resamples and caches nothing.
TEST(RasterSegmentSeparator, Refusals)
{
    RasterScene none(kRaster), floats(kRaster), channels(kRaster), shorter(kRaster);
    floats.image->SetAnySegments(SegmentVolume<float>(kRaster, 1));
    channels.image->SetAnySegments(SegmentVolume<unsigned char, 3>(kRaster, 1));
    // One layer short of the image: the offsets of a 6 x 5 x 4 raster go up to 119, while these
    // segments have 90 elements.
    shorter.image->SetAnySegments(SegmentVolume<unsigned char>({6, 5, 3}, 1));
    const CountingSampler<float> f32;
    // Axis and plane form word the null case differently, without and with a full stop, and the
    // comparison is exact. Each call gets a new creator as its argument, so what one case leaves
    // behind cannot affect the next.
    const struct {
        const char* name;
        std::function<void(const KyaRasterSliceImageCreator&)> call;
        const char* error;
    } cases[] = {
        {"no segments",
         [&](auto& c) { c.GetRasterSliceSegmentSeparator(kRasterPlane, none.Voxel(), ShapeType(0), nullptr); },
         "unsupported segment type"},
        {"float segments",
         [&](auto& c) { c.GetRasterSliceSegmentSeparator(kRasterPlane, floats.Voxel(), ShapeType(0), nullptr); },
         "unsupported segment type"},
        {"three-channel segments",
         [&](auto& c) { c.GetRasterSliceSegmentSeparator(1, 1, channels.image, ShapeType(0), nullptr); },
         "unsupported segment type"},
        {"float sampler",
         [&](auto& c) { c.GetRasterSliceSegmentSeparator(kRasterPlane, none.Voxel(), ShapeType(0), &f32); },
         "unsupported segment type"},
        {"segments of other extents, plane",
         [&](auto& c) { c.GetRasterSliceSegmentSeparator(kRasterPlane, shorter.Voxel(), ShapeType(0), nullptr); },
         "invalid segment shape"},
        {"null image, axis", [&](auto& c) { c.GetRasterSliceSegmentSeparator(2, 0, nullptr, ShapeType(0), nullptr); },
         "unsupported voxel type"},
        {"null shape, plane",
         [&](auto& c) { c.GetRasterSliceSegmentSeparator(kRasterPlane, nullptr, ShapeType(0), nullptr); },
         "unsupported voxel type."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KyaRasterSliceImageCreator creator;
        EXPECT_EQ(ErrorOf([&] { c.call(creator); }), c.error);
        EXPECT_FALSE(creator.GetSlicePositions());
        EXPECT_EQ(creator.GetSliceCacheSize(), 0u);
    }
    EXPECT_EQ(f32.calls.load(), 0);
    // On an axis the layer is cut from the segment array itself, which holds that layer.
    const KyaRasterSliceImageCreator creator;
    // Layer 2 is the last one the segments have, and its second extent is the 5 of y. Layer 3 lies
    // inside the image but outside the segments, so it is refused by index and not by shape.
    EXPECT_EQ(creator.GetRasterSliceSegmentSeparator(2, 2, shorter.image, ShapeType(0), nullptr)->shape()[1], 5u);
    EXPECT_EQ(ErrorOf([&] { creator.GetRasterSliceSegmentSeparator(2, 3, shorter.image, ShapeType(0), nullptr); }),
              "invalid index");
}

// A caller's dense segment sampler must be a volume of the image's extents (one kept from before the image was
// resized reads beyond its array), and an axis layer must lie inside the image, with a sampler or without:
// both are refused on every road, before anything is cached.
TEST(RasterSegmentSeparator, SamplersOfOtherExtentsAndLayersOutsideAreRefused)
{
    RasterScene scene(kRaster);
    scene.image->SetAnySegments(SegmentVolume<unsigned char>(kRaster, 1));
    // `same` has the extents and ids of the image's own segments but is another array, so what is
    // checked is the extents and not whose array it is. These variables keep the volumes alive
    // while the samplers use their arrays.
    const auto smaller = SegmentVolume<unsigned char>({3, 2, 2}, 1),
               larger = SegmentVolume<unsigned char>({9, 5, 4}, 1), same = SegmentVolume<unsigned char>(kRaster, 1);
    const DefaultSampler<boost::multi_array<unsigned char, 3>> small(smaller->GetArray()), large(larger->GetArray()),
        fits(same->GetArray());
    const CountingSampler<unsigned char> counting;
    // A larger volume is refused too, although no read would leave it: offset 6 is voxel (0, 1, 0)
    // in the image but (6, 0, 0) in a volume 9 wide, so the ids would belong to other voxels.
    // Layer 4 of 4 is the first index past the end.
    const struct {
        const char* name;
        std::function<void(const KyaRasterSliceImageCreator&)> call;
        const char* error;
    } cases[] = {
        {"smaller sampler, plane",
         [&](auto& c) { c.GetRasterSliceSegmentSeparator(kRasterPlane, scene.Voxel(), ShapeType(0), &small); },
         "invalid segment shape"},
        {"larger sampler, plane",
         [&](auto& c) { c.GetRasterSliceSegmentSeparator(kRasterPlane, scene.Voxel(), ShapeType(0), &large); },
         "invalid segment shape"},
        {"smaller sampler, axis",
         [&](auto& c) { c.GetRasterSliceSegmentSeparator(2, 1, scene.image, ShapeType(0), &small); },
         "invalid segment shape"},
        {"layer 99, sampler",
         [&](auto& c) { c.GetRasterSliceSegmentSeparator(0, 99, scene.image, ShapeType(0), &fits); }, "invalid index"},
        {"layer -5, sampler",
         [&](auto& c) { c.GetRasterSliceSegmentSeparator(1, -5, scene.image, ShapeType(0), &fits); }, "invalid index"},
        {"layer 4 of 4, counting sampler",
         [&](auto& c) { c.GetRasterSliceSegmentSeparator(2, 4, scene.image, ShapeType(0), &counting); },
         "invalid index"},
        {"layer 99, own segments",
         [&](auto& c) { c.GetRasterSliceSegmentSeparator(0, 99, scene.image, ShapeType(0), nullptr); },
         "invalid index"},
        {"layer -5, slice ids", [&](auto& c) { c.GetSliceId(1, -5, scene.Voxel(), ShapeType(0)); }, "invalid index"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KyaRasterSliceImageCreator creator;
        EXPECT_EQ(ErrorOf([&] { c.call(creator); }), c.error);
        EXPECT_EQ(creator.GetSliceCacheSize(), 0u);
    }
    EXPECT_EQ(counting.calls.load(), 0);
    // A sampler of the image's own extents reads the same borders as the image's own segments.
    const KyaRasterSliceImageCreator creator;
    EXPECT_EQ(RowsOf(*creator.GetRasterSliceSegmentSeparator(kRasterPlane, scene.Voxel(), ShapeType(0), &fits)),
              RowsOf(*creator.GetRasterSliceSegmentSeparator(kRasterPlane, scene.Voxel(), ShapeType(0), nullptr)));
    EXPECT_EQ(RowsOf(*creator.GetRasterSliceSegmentSeparator(2, 3, scene.image, ShapeType(0), &fits)),
              RowsOf(*creator.GetRasterSliceSegmentSeparator(2, 3, scene.image, ShapeType(0), nullptr)));
}

// An octree's own segment and cell leaves, and caller's samplers; the call's own leaf sampler leaves no cache
// entry behind.
TEST(OctreeSegmentSeparator, LeavesAndSamplers)
{
    BlockOctree tree;
    tree.AddSegments();
    const auto keys = PositionsOf(kOctreePlane, tree.octree);
    ASSERT_GT(keys->num_elements(), 50u);
    const auto segmentsExpected = ReferenceSeparator(tree.SegmentsAt<OctreeLeafSegmentType>(*keys));
    ASSERT_TRUE(HasBorders(segmentsExpected));
    {
        SCOPED_TRACE("segment leaves");
        const KyaRasterSliceImageCreator creator;
        const Separator separator =
            creator.GetRasterSliceSegmentSeparator(kOctreePlane, tree.octree, ShapeType(0), nullptr);
        EXPECT_EQ(RowsOf(*separator), segmentsExpected);
        // The sampler made for this call is gone when the call returns. A layer cached under its
        // address could later be taken for that of another sampler placed there, so the cache has
        // to stay empty.
        EXPECT_EQ(creator.GetSliceCacheSize(), 0u);
        EXPECT_EQ(RowsOf(*creator.GetSlicePositions()), RowsOf(*keys));
        // A second request makes its own sampler again, at whatever address.
        EXPECT_EQ(RowsOf(*creator.GetRasterSliceSegmentSeparator(kOctreePlane, tree.octree, ShapeType(0), nullptr)),
                  segmentsExpected);
        EXPECT_EQ(creator.GetSliceCacheSize(), 0u);
    }
    {
        SCOPED_TRACE("caller's u16 and u32 samplers, asked by key");
        const CountingSampler<unsigned short> u16;
        const CountingSampler<unsigned int> u32;
        const KyaRasterSliceImageCreator creator;
        // The samplers get the voxel key itself and not the leaf id, so the expected value is
        // three times the key, cut to the sampler's type.
        auto times3 = [](unsigned long long k) { return 3 * k; };
        EXPECT_EQ(RowsOf(*creator.GetRasterSliceSegmentSeparator(kOctreePlane, tree.octree, ShapeType(0), &u16)),
                  ReferenceSeparator(MapPositions<unsigned short>(*keys, times3)));
        EXPECT_EQ(RowsOf(*creator.GetRasterSliceSegmentSeparator(kOctreePlane, tree.octree, ShapeType(0), &u32)),
                  ReferenceSeparator(MapPositions<unsigned int>(*keys, times3)));
        EXPECT_EQ(u16.calls.load(), int(keys->num_elements()));
        // One layer for each of the two samplers, side by side; asking for the 16-bit one again
        // reads its layer and calls nothing.
        EXPECT_EQ(creator.GetSliceCacheSize(), 2u);
        creator.GetRasterSliceSegmentSeparator(kOctreePlane, tree.octree, ShapeType(0), &u16);
        EXPECT_EQ(u16.calls.load(), int(keys->num_elements()));
    }
    // Done after the blocks above, which need segment leaves. `keys` from before is used again,
    // since a new leaf kind must not move any pixel.
    tree.MakeCells();
    ASSERT_TRUE(HoldsOctreeLeaves<OctreeLeafCellType>(*tree.Store()));
    {
        SCOPED_TRACE("cell leaves");
        const KyaRasterSliceImageCreator creator;
        EXPECT_EQ(RowsOf(*creator.GetRasterSliceSegmentSeparator(kOctreePlane, tree.octree, ShapeType(0), nullptr)),
                  ReferenceSeparator(tree.SegmentsAt<OctreeLeafCellType>(*keys)));
        EXPECT_EQ(creator.GetSliceCacheSize(), 0u);
    }
    BlockOctree plain;
    const CountingSampler<unsigned char> u8;
    const KyaRasterSliceImageCreator creator;
    // The octree took the 16-bit and 32-bit samplers above but refuses an 8-bit one, which a
    // raster accepts.
    EXPECT_EQ(ErrorOf([&] { creator.GetRasterSliceSegmentSeparator(kOctreePlane, tree.octree, ShapeType(0), &u8); }),
              "unsupported segment type");
    EXPECT_EQ(
        ErrorOf([&] { creator.GetRasterSliceSegmentSeparator(kOctreePlane, plain.octree, ShapeType(0), nullptr); }),
        "unsupported segment type");
    EXPECT_EQ(u8.calls.load(), 0);
}

// The octree workers' checks, in their order.
TEST(OctreeSegmentSeparator, WorkerRefusals)
{
    BlockOctree tree;
    tree.AddSegments();
    const CountingSampler<unsigned short> u16;
    const KyaRasterSliceImageCreator creator;
    // Calls the worker directly, with the request filled by hand so that each field can be left
    // out. The tag's type is the id type asked for.
    auto worker = [&](auto tag, bool axis, bool slicer, const VoxelSamplerBase* sampler) {
        using T = decltype(tag);
        return ErrorOf([&] {
            Params request;
            if (axis) request.m_axisSlice = std::make_pair(2, 0);
            if (slicer) request.m_slicer = std::make_shared<PlaneSlicer>(kOctreePlane, tree.octree, ShapeType(0));
            GetOctreeSegmentIdSlice<T>(creator, request, tree.octree, sampler, ShapeType(0));
        });
    };
    using u8 = unsigned char;
    using u16t = unsigned short;
    // The type is checked first: this request also names an axis layer and has no slicer, yet the
    // type is what gets reported. With a valid type, an axis layer is refused even when a slicer
    // and a fitting sampler are there.
    EXPECT_EQ(worker(u8(), true, false, nullptr), "invalid segment type");
    EXPECT_EQ(worker(0u, false, true, nullptr), "invalid segment type");
    EXPECT_EQ(worker(u16t(), true, true, nullptr), "unsupported octree layer.");
    EXPECT_EQ(worker(u16t(), true, true, &u16), "unsupported octree layer.");
    EXPECT_EQ(worker(u16t(), false, false, &u16), "invalid.");
    EXPECT_EQ(worker(u8(), false, true, &u16), "invalid segment type");
    // "no error" is what ErrorOf gives when nothing was thrown. Even this successful call leaves
    // the cache empty, as the last check shows.
    EXPECT_EQ(worker(u16t(), false, true, nullptr), "no error");
    EXPECT_EQ(u16.calls.load(), 0);
    EXPECT_EQ(creator.GetSliceCacheSize(), 0u);
}

// The octree separator outlines the leaves the slice crosses: its Morton-order ids change exactly where the
// leaf does; the layer is cached under the store's sampler.
TEST(OctreeSliceSeparator, OutlinesTheLeaves)
{
    BlockOctree tree;
    const auto store = tree.Store();
    const GetOctreeLeafIdOfKey leaf{store.get(), store->DepthMax()};
    // The expected id without going through the sampler: the key is turned back into x, y, z, and
    // the store is asked for the Morton order there at its greatest depth.
    const auto morton = [&](unsigned long long k) {
        const auto p = KyaOctreeVoxel::Position(k);
        return store->GetMortonOrder(p[0], p[1], p[2], KyaOctreeVoxel::OptDepth(store->DepthMax()));
    };
    const auto keys = PositionsOf(kOctreePlane, tree.octree);
    const auto expected = ReferenceSeparator(MapPositions<unsigned long long>(*keys, morton));
    ASSERT_TRUE(HasBorders(expected));
    // Morton order and leaf id may number the leaves differently, but both are constant inside a
    // leaf and change from one leaf to the next, so the outlines must be equal.
    EXPECT_EQ(expected, ReferenceSeparator(MapPositions<unsigned long long>(*keys, leaf)));

    const KyaRasterSliceImageCreator creator;
    EXPECT_EQ(RowsOf(*creator.GetOctreeSliceSeparator(kOctreePlane, tree.octree, tree.Morton(), ShapeType(0))),
              expected);
    EXPECT_EQ(creator.GetSliceCacheSize(), 1u);
    const auto layer = creator.FindCachedSlice<unsigned long long>(tree.Morton());
    ASSERT_TRUE(layer);
    EXPECT_EQ(RowsOf(*creator.GetOctreeSliceSeparator(kOctreePlane, tree.octree, tree.Morton(), ShapeType(0))),
              expected);
    // Compares the pointers: the second request has to come back to the same layer, not to an
    // equal new one.
    EXPECT_EQ(creator.FindCachedSlice<unsigned long long>(tree.Morton()), layer);

    // Layer 5 across x lies wholly among the single cells, while the layers across y and z cut
    // 4-cell blocks as well.
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        const KyaRasterSliceImageCreator own;
        const auto layerKeys = PositionsOf(axis, 5, tree.octree);
        const auto cut = ReferenceSeparator(MapPositions<unsigned long long>(*layerKeys, morton));
        EXPECT_EQ(RowsOf(*own.GetOctreeSliceSeparator(axis, 5, tree.octree, tree.Morton(), ShapeType(0))), cut);
        EXPECT_TRUE(HasBorders(cut));
    }
}

// A sampler that is no Morton-order sampler, or a bad direction, is refused before the cache is read.
TEST(OctreeSliceSeparator, Refusals)
{
    BlockOctree tree;
    // It has the element type of the Morton layers, so it can be told from a Morton-order sampler
    // by its class but not by the type of its values.
    const CountingSampler<unsigned long long> other;
    const struct {
        const char* name;
        std::function<void(const KyaRasterSliceImageCreator&)> call;
        const char* error;
    } cases[] = {
        {"null sampler, plane",
         [&](auto& c) { c.GetOctreeSliceSeparator(kOctreePlane, tree.octree, nullptr, ShapeType(0)); },
         "invalid sampler"},
        {"null sampler, axis", [&](auto& c) { c.GetOctreeSliceSeparator(2, 1, tree.octree, nullptr, ShapeType(0)); },
         "invalid sampler"},
        {"other sampler", [&](auto& c) { c.GetOctreeSliceSeparator(kOctreePlane, tree.octree, &other, ShapeType(0)); },
         "invalid sampler"},
        {"direction 3", [&](auto& c) { c.GetOctreeSliceSeparator(3, 1, tree.octree, tree.Morton(), ShapeType(0)); },
         "invalid dir"},
        {"direction -1", [&](auto& c) { c.GetOctreeSliceSeparator(-1, 1, tree.octree, tree.Morton(), ShapeType(0)); },
         "invalid dir"},
        {"null octree", [&](auto& c) { c.GetOctreeSliceSeparator(kOctreePlane, nullptr, tree.Morton(), ShapeType(0)); },
         "unsupported voxel type."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KyaRasterSliceImageCreator creator;
        EXPECT_EQ(ErrorOf([&] { c.call(creator); }), c.error);
        EXPECT_FALSE(creator.GetSlicePositions());
        EXPECT_EQ(creator.GetSliceCacheSize(), 0u);
    }
    EXPECT_EQ(other.calls.load(), 0);
}

// The plane entry of the voxel display: the ids themselves, and the refusals of its workers.
TEST(SliceSegmentIds, PlaneEntry)
{
    RasterScene bytes(kRaster), shorts(kRaster);
    bytes.image->SetAnySegments(SegmentVolume<unsigned char>(kRaster, 1));
    shorts.image->SetAnySegments(SegmentVolume<unsigned short>(kRaster, 256));
    const auto positions = PositionsOf(kRasterPlane, bytes.Voxel());
    // One creator serves the three requests in turn, across two images and a change of id type, so
    // ids of one must not turn up in the next.
    const KyaRasterSliceImageCreator creator;
    const auto ids8 = GetSliceSegmentIds<unsigned char>(creator, kRasterPlane, bytes.Voxel(), ShapeType(0), nullptr);
    EXPECT_EQ(RowsOf(*ids8), RowsOf(SegmentsAt<unsigned char>(bytes, *positions)));
    const auto ids16 = GetSliceSegmentIds<unsigned short>(creator, kRasterPlane, shorts.Voxel(), ShapeType(0), nullptr);
    EXPECT_EQ(RowsOf(*ids16), RowsOf(SegmentsAt<unsigned short>(shorts, *positions)));
    const CountingSampler<unsigned int> u32;
    const auto ids32 = GetSliceSegmentIds<unsigned int>(creator, kRasterPlane, bytes.Voxel(), ShapeType(0), &u32);
    EXPECT_EQ(RowsOf(*ids32), RowsOf(MapPositions<unsigned int>(*positions, [](auto p) { return 3 * p; })));

    BlockOctree tree;
    tree.AddSegments();
    const KyaRasterSliceImageCreator octreeCreator;
    const auto keys = PositionsOf(kOctreePlane, tree.octree);
    EXPECT_EQ(
        RowsOf(*GetSliceSegmentIds<unsigned short>(octreeCreator, kOctreePlane, tree.octree, ShapeType(0), nullptr)),
        RowsOf(tree.SegmentsAt<OctreeLeafSegmentType>(*keys)));

    const CountingSampler<unsigned short> u16;
    // The type asked for must be exactly that of the sampler or, without one, of the segments;
    // even widening 8 bits to 32 is refused. With the 16-bit sampler the image's fitting 8-bit
    // segments do not help. The calls take no creator because they use the two above.
    const struct {
        const char* name;
        std::function<void()> call;
        const char* error;
    } cases[] = {
        {"null shape",
         [&] { GetSliceSegmentIds<unsigned char>(creator, kRasterPlane, nullptr, ShapeType(0), nullptr); },
         "unsupported voxel type."},
        {"u16 segments as u8",
         [&] { GetSliceSegmentIds<unsigned char>(creator, kRasterPlane, shorts.Voxel(), ShapeType(0), nullptr); },
         "invalid segment type"},
        {"u8 segments as u32",
         [&] { GetSliceSegmentIds<unsigned int>(creator, kRasterPlane, bytes.Voxel(), ShapeType(0), nullptr); },
         "invalid segment type"},
        {"u16 sampler as u8",
         [&] { GetSliceSegmentIds<unsigned char>(creator, kRasterPlane, bytes.Voxel(), ShapeType(0), &u16); },
         "invalid segment type"},
        {"octree as u8",
         [&] { GetSliceSegmentIds<unsigned char>(octreeCreator, kOctreePlane, tree.octree, ShapeType(0), nullptr); },
         "invalid segment type"},
        {"octree as u32",
         [&] { GetSliceSegmentIds<unsigned int>(octreeCreator, kOctreePlane, tree.octree, ShapeType(0), nullptr); },
         "invalid segment type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(c.call), c.error);
    }
    EXPECT_EQ(u16.calls.load(), 0);
}

// The members of the cached sampler slice: a copy of the sampler's layer, or "unsuported conversion" with the
// layer kept; the layer is resampled once; a layer of another type under the key is boost::bad_any_cast.
namespace {

// S is the sampler's type and Out that of the requested image; `form` is the member under test,
// and `error` what ErrorOf must give for it. The checks run in order on one creator: a first
// request that fills the cache, a second that reads it, then a layer of a foreign type under the
// same key and a null sampler.
template <class S, class Out>
void CheckCachedSamplerSlice(void (*form)(const KyaRasterSliceImageCreator&, Params&, const VoxelSampler<S>*),
                             const ON_Plane& plane, boost::intrusive_ptr<const KymIVoxel> voxel,
                             const std::string& error)
{
    const CountingSampler<S> sampler;
    const KyaRasterSliceImageCreator creator;
    Params request;
    request.m_slicer = std::make_shared<PlaneSlicer>(plane, voxel, ShapeType(0));
    EXPECT_EQ(ErrorOf([&] { form(creator, request, &sampler); }), error);
    EXPECT_EQ(request.m_axisSlice, std::make_pair(2, 0));
    ASSERT_TRUE(creator.GetSlicePositions());
    const auto& positions = *creator.GetSlicePositions();
    EXPECT_EQ(RowsOf(positions), RowsOf(*PositionsOf(plane, voxel)));
    // Found in both outcomes: the sampler is resampled and its layer stored before a conversion is
    // refused.
    const auto layer = creator.FindCachedSlice<S>(&sampler);
    ASSERT_TRUE(layer);
    const int calls = sampler.calls;
    EXPECT_EQ(calls, int(positions.num_elements()));
    // The expected value is cut to S first and then given as Out. A refused conversion must leave
    // m_result empty, with no half-made image.
    if (error == "no error")
        EXPECT_EQ(RowsOf(*boost::any_cast<std::shared_ptr<Image<Out>>>(request.m_result)),
                  RowsOf(MapPositions<Out>(positions, [](unsigned long long p) { return S(3 * p); })));
    else
        EXPECT_TRUE(request.m_result.empty());

    // A new request with a new slicer for the same plane. The cache belongs to the creator, so the
    // count must not move and the layer must be the same pointer.
    Params again;
    again.m_slicer = std::make_shared<PlaneSlicer>(plane, voxel, ShapeType(0));
    EXPECT_EQ(ErrorOf([&] { form(creator, again, &sampler); }), error);
    EXPECT_EQ(sampler.calls.load(), calls);
    EXPECT_EQ(creator.FindCachedSlice<S>(&sampler), layer);

    using Other = std::conditional_t<std::is_same_v<S, unsigned char>, unsigned short, unsigned char>;
    // Replaces the cached layer by one of the right extents and a wrong element type, so the type
    // is the one thing that can fail. A layer is a three-dimensional array whose last extent is 1.
    StoreCachedSlice<Other>(
        creator, &sampler,
        std::make_shared<boost::multi_array<Other, 3>>(boost::extents[layer->shape()[0]][layer->shape()[1]][1],
                                                       boost::fortran_storage_order()));
    EXPECT_THROW(form(creator, again, &sampler), boost::bad_any_cast);
    EXPECT_EQ(ErrorOf([&] { form(creator, again, nullptr); }), "invalid.");
    EXPECT_EQ(sampler.calls.load(), calls);
}

}  // namespace

// The result has the sampler's type or there is none: the 16-bit sampler is refused for an 8-bit
// image and equally for a 32-bit one that could hold every value. Octree and raster members go
// through the same checks, each with a plane and shape that belong together.
TEST(CachedSamplerSlice, Members)
{
    RasterScene raster(kRaster);
    BlockOctree tree;
    const boost::intrusive_ptr<const KymIVoxel> octree = tree.octree;
    using u8 = unsigned char;
    using u16 = unsigned short;
    using u32 = unsigned int;
    using u64 = unsigned long long;
    {
        SCOPED_TRACE("octree u8 -> u8");
        CheckCachedSamplerSlice<u8, u8>(&CachedOctreeSamplerSlice<u8, u8>, kOctreePlane, octree, "no error");
    }
    {
        SCOPED_TRACE("raster u8 -> u8");
        CheckCachedSamplerSlice<u8, u8>(&CachedRasterSamplerSlice<u8, u8>, kRasterPlane, raster.Voxel(), "no error");
    }
    {
        SCOPED_TRACE("octree u16 -> u8");
        CheckCachedSamplerSlice<u16, u8>(&CachedOctreeSamplerSlice<u16, u8>, kOctreePlane, octree,
                                         "unsuported conversion");
    }
    {
        SCOPED_TRACE("octree u16 -> u16");
        CheckCachedSamplerSlice<u16, u16>(&CachedOctreeSamplerSlice<u16, u16>, kOctreePlane, octree, "no error");
    }
    {
        SCOPED_TRACE("raster u16 -> u16");
        CheckCachedSamplerSlice<u16, u16>(&CachedRasterSamplerSlice<u16, u16>, kRasterPlane, raster.Voxel(),
                                          "no error");
    }
    {
        SCOPED_TRACE("octree u16 -> u32");
        CheckCachedSamplerSlice<u16, u32>(&CachedOctreeSamplerSlice<u16, u32>, kOctreePlane, octree,
                                          "unsuported conversion");
    }
    {
        SCOPED_TRACE("octree u32 -> u32");
        CheckCachedSamplerSlice<u32, u32>(&CachedOctreeSamplerSlice<u32, u32>, kOctreePlane, octree, "no error");
    }
    {
        SCOPED_TRACE("raster u32 -> u32");
        CheckCachedSamplerSlice<u32, u32>(&CachedRasterSamplerSlice<u32, u32>, kRasterPlane, raster.Voxel(),
                                          "no error");
    }
    {
        SCOPED_TRACE("octree u64 -> u64");
        CheckCachedSamplerSlice<u64, u64>(&CachedOctreeSamplerSlice<u64, u64>, kOctreePlane, octree, "no error");
    }
}

// No operation keeps a reference to a shape or a store, whether it succeeds or fails.
TEST(SliceSeparators, ShapesAreReleased)
{
    // Declared outside the block so that it outlives the shapes, and the weak pointers watch
    // without holding. A creator keeps its last positions, so this is where a stray reference to a
    // shape could sit.
    const KyaRasterSliceImageCreator creator;
    std::weak_ptr<const KyaAnyVoxel> segments;
    std::weak_ptr<const KyaOctreeVoxel> store;
    {
        RasterScene scene(kRaster);
        scene.image->SetAnySegments(SegmentVolume<unsigned char>(kRaster, 1));
        segments = scene.image->GetAnySegments();
        BlockOctree tree;
        tree.AddSegments();
        store = tree.Store();
        creator.GetRasterSliceSegmentSeparator(kRasterPlane, scene.Voxel(), ShapeType(0), nullptr);
        creator.GetRasterSliceSegmentSeparator(1, 2, scene.image, ShapeType(0), nullptr);
        // The failing calls count as well: an exception on the way out must release what the call
        // had taken.
        EXPECT_ANY_THROW(creator.GetRasterSliceSegmentSeparator(4, 2, scene.image, ShapeType(0), nullptr));
        const KyaRasterSliceImageCreator octreeCreator;
        octreeCreator.GetRasterSliceSegmentSeparator(kOctreePlane, tree.octree, ShapeType(0), nullptr);
        octreeCreator.GetOctreeSliceSeparator(kOctreePlane, tree.octree, tree.Morton(), ShapeType(0));
        EXPECT_ANY_THROW(octreeCreator.GetOctreeSliceSeparator(kOctreePlane, tree.octree, nullptr, ShapeType(0)));
        GetSliceSegmentIds<unsigned short>(octreeCreator, kOctreePlane, tree.octree, ShapeType(0), nullptr);
        EXPECT_ANY_THROW(
            GetSliceSegmentIds<unsigned char>(octreeCreator, kOctreePlane, tree.octree, ShapeType(0), nullptr));
        // Dropped by hand and not by the end of the block, because `octreeCreator` has to be still
        // alive when the two checks below are made.
        scene.image.reset();
        scene.model.reset();
        tree.octree.reset();
        tree.model.reset();
        EXPECT_TRUE(segments.expired());
        EXPECT_TRUE(store.expired());
    }
}
