// The octree store against brute force on fields the tests build: nested spherical shells and a
// deep octree whose one segment fills more cells than a 16-bit counter holds.
#include <gtest/gtest.h>
#include <omp.h>

#include <kyvoxel/KyaOctreeVoxel.h>
#include <kyvoxel/MortonOrderSampler.h>

#include <cmath>
#include <map>

#include "OctreeTestSupport.h"

using namespace KyOctreeTest;
using Ky::KyaOctreeVoxel;
using Ky::OctreeLeafSegmentType;
using Opt = KyaOctreeVoxel::OptDepth;

namespace {

constexpr unsigned kDepth = 5;
// Must stay 2 to the power kDepth: 1 << 5 = 32.
constexpr std::size_t kSide = 32;

// Each cell holds its distance from the grid's middle, divided by 3 and rounded down. The corner
// cell is about 26.8 away and gets 8, so the values are whole numbers from 0 to 8 and can be
// turned into segment ids exactly.
std::vector<float> Shells()
{
    std::vector<float> field(kSide * kSide * kSide);
    for (std::size_t z = 0; z < kSide; ++z)
        for (std::size_t y = 0; y < kSide; ++y)
            for (std::size_t x = 0; x < kSide; ++x) {
                const double dx = x + 0.5 - 16, dy = y + 0.5 - 16, dz = z + 0.5 - 16;
                field[x + kSide * (y + kSide * z)] = std::floor(std::sqrt(dx * dx + dy * dy + dz * dz) / 3.0);
            }
    return field;
}

// GoogleTest runs SetUp anew for each test, so a test may convert or change the store without
// affecting the others.
class ShellOctree : public ::testing::Test {
protected:
    void SetUp() override
    {
        field = Shells();
        octants = OctantsOfField(field, kDepth);
        store = KyaOctreeVoxel::New<OctreeLeafSegmentType>(Param(), octants);
        // One segment per shell: shell + 1.
        std::vector<Ky::Stored::OctantSegment> segments;
        // The cast must name the exact vector type held, which follows the leaf type given to New.
        // Segments are pushed in leaf order, one per leaf, as SetSegments expects.
        for (const auto& leaf : boost::any_cast<const std::vector<OctreeLeafSegmentType>&>(store->GetLeaves()))
            segments.push_back({static_cast<std::uint16_t>(leaf.value + 1)});
        store->SetSegments(segments);
        // The segment of leaf 0, which is what a block holding nothing but zeros is expected to
        // report.
        firstSegment = segments[0].m_segment;
    }

    float Field(std::size_t x, std::size_t y, std::size_t z) const { return field[x + kSide * (y + kSide * z)]; }

    // Calls f for every field cell below block (bx, by, bz) of depth d, where d is at most kDepth.
    // At depth 3 a block is 32 >> 3 = 4 cells wide, so block (1, 0, 0) covers x from 4 to 7.
    template <class F>
    void ForBlock(unsigned d, std::size_t bx, std::size_t by, std::size_t bz, F&& f) const
    {
        const std::size_t n = kSide >> d;
        for (std::size_t z = bz * n; z < bz * n + n; ++z)
            for (std::size_t y = by * n; y < by * n + n; ++y)
                for (std::size_t x = bx * n; x < bx * n + n; ++x) f(Field(x, y, z));
    }

    std::vector<float> field;
    std::vector<Octant> octants;
    std::shared_ptr<KyaOctreeVoxel> store;
    std::uint16_t firstSegment = 0;
};

}  // namespace

TEST_F(ShellOctree, ExportGivesTheArrayBack)
{
    // The undivided tree has 1 + 8 + 64 + 512 + 4096 + 32768 = 37449 octants.
    EXPECT_LT(octants.size(), 37449u);  // fewer than the undivided tree: merging did something
    std::vector<Octant> back;
    // SetOctAry fills the vector passed to it. The codes are then compared by index, so the order
    // of the octants has to survive as well.
    store->SetOctAry(back);
    ASSERT_EQ(back.size(), octants.size());
    for (std::size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i].m_code, octants[i].m_code) << i;
}

TEST_F(ShellOctree, VolumeIsTheFieldAndItsBlockMeans)
{
    for (int threads : {1, 8}) {
        omp_set_num_threads(threads);
        boost::multi_array<float, 3> out;
        store->ConvertVolume(out, Opt(kDepth));
        ASSERT_EQ(out.num_elements(), field.size());
        // At full depth nothing is averaged, so the values must be exactly equal.
        for (std::size_t i = 0; i < field.size(); ++i) ASSERT_EQ(out.data()[i], field[i]) << i;
        for (unsigned d = 0; d < kDepth; ++d) {
            // The same array is reused for each depth, so the conversion has to resize it to 8^d
            // elements.
            store->ConvertVolume(out, Opt(static_cast<unsigned char>(d)));
            const std::size_t n = std::size_t(1) << d;
            ASSERT_EQ(out.num_elements(), n * n * n);
            for (std::size_t z = 0; z < n; ++z)
                for (std::size_t y = 0; y < n; ++y)
                    for (std::size_t x = 0; x < n; ++x) {
                        double sum = 0;
                        ForBlock(d, x, y, z, [&](float v) { sum += v; });
                        // A block of depth d holds 8^(kDepth - d) cells, for example 64 at depth
                        // 3.
                        const double mean = sum / std::pow(8.0, kDepth - d);
                        // The added 1 keeps the tolerance above zero where the mean is 0.
                        ASSERT_NEAR(out.data()[x + n * (y + n * z)], mean, 1e-5 * (1 + mean)) << d;
                        EXPECT_NEAR(store->GetVolume(x, y, z, Opt(static_cast<unsigned char>(d))), mean,
                                    1e-5 * (1 + mean));
                    }
        }
    }
    // The thread setting outlives the test, so it is put back to the processor count.
    omp_set_num_threads(omp_get_num_procs());
}

TEST_F(ShellOctree, OneAndEightThreadsAgreeBitForBit)
{
    for (unsigned d : {1u, 3u, 5u}) {
        boost::multi_array<float, 3> one, eight;
        boost::multi_array<unsigned short, 3> segOne, segEight;
        omp_set_num_threads(1);
        store->ConvertVolume(one, Opt(static_cast<unsigned char>(d)));
        // Each segment conversion runs on a new copy, so the run with eight threads does not start
        // from an object that has already converted.
        KyaOctreeVoxel fresh(*store);
        fresh.ConvertSegmentByHighestValue(segOne, Opt(static_cast<unsigned char>(d)));
        omp_set_num_threads(8);
        store->ConvertVolume(eight, Opt(static_cast<unsigned char>(d)));
        KyaOctreeVoxel fresh8(*store);
        fresh8.ConvertSegmentByHighestValue(segEight, Opt(static_cast<unsigned char>(d)));
        ASSERT_EQ(one.num_elements(), eight.num_elements());
        for (std::size_t i = 0; i < one.num_elements(); ++i) {
            // The bits are compared, so even a different order of float additions that changes the
            // last digit would fail.
            ASSERT_EQ(std::memcmp(&one.data()[i], &eight.data()[i], sizeof(float)), 0) << i;
            ASSERT_EQ(segOne.data()[i], segEight.data()[i]) << i;
        }
    }
    omp_set_num_threads(omp_get_num_procs());
}

TEST_F(ShellOctree, SegmentsByHighestValueAndByMode)
{
    // Depth 3 comes back after depth 5, so results kept from the finer conversion would show up as
    // wrong answers.
    for (unsigned d : {3u, 5u, 3u}) {
        boost::multi_array<unsigned short, 3> out;
        store->ConvertSegmentByHighestValue(out, Opt(static_cast<unsigned char>(d)));
        EXPECT_TRUE(store->ReducedDepth() == Opt(static_cast<unsigned char>(d)));
        const std::size_t n = std::size_t(1) << d;
        ASSERT_EQ(out.num_elements(), n * n * n);
        for (std::size_t z = 0; z < n; ++z)
            for (std::size_t y = 0; y < n; ++y)
                for (std::size_t x = 0; x < n; ++x) {
                    float high = 0;
                    std::map<int, std::size_t> counts;
                    ForBlock(d, x, y, z, [&](float v) {
                        high = std::max(high, v);
                        ++counts[int(v) + 1];
                    });
                    // A cell whose highest value is 0 takes the segment of the first leaf, not the
                    // segment 1 that its own leaves carry.
                    const int expected = high > 0 ? int(high) + 1 : firstSegment;
                    ASSERT_EQ(out.data()[x + n * (y + n * z)], expected) << d << " " << x << " " << y << " " << z;
                    int mode = 0;
                    std::size_t best = 0;
                    // The map runs in ascending order and the comparison is strict, so on a tie
                    // the smallest segment wins: four cells each of 3 and 4 give 3.
                    for (const auto& [segment, count] : counts)
                        if (count > best) best = count, mode = segment;
                    ASSERT_EQ(store->GetSegmentByMode(x, y, z, Opt(static_cast<unsigned char>(d))), mode);
                }
    }
}

TEST_F(ShellOctree, SamplerIdsAreEqualExactlyWithinOneLeaf)
{
    auto sampler = store->GetMortonOrderSampler();
    std::map<unsigned long long, int> leafOfId;
    std::map<int, unsigned long long> idOfLeaf;
    for (std::uint64_t z = 0; z < kSide; ++z)
        for (std::uint64_t y = 0; y < kSide; ++y)
            for (std::uint64_t x = 0; x < kSide; ++x) {
                // The key packs x into the lowest 21 bits, y into the next 21 and z above them.
                const unsigned long long id = sampler->Sampling(x | y << 21 | z << 42);
                const int leaf = store->GetLeafId(x, y, z, kDepth);
                // emplace leaves an existing entry alone and returns it, so each line compares
                // with the partner seen first. Together the two maps show that ids and leaves
                // match one to one.
                ASSERT_EQ(leafOfId.emplace(id, leaf).first->second, leaf);
                ASSERT_EQ(idOfLeaf.emplace(leaf, id).first->second, id);
            }
    // Every leaf must have been met in at least one cell.
    EXPECT_EQ(idOfLeaf.size(), store->GetLeafSize());
}

TEST(OctreeDeep, ModeCountsDoNotWrap)
{
    // Seven depth-1 leaves of segment 2; the eighth child fully divided down to depth 6, segment 1.
    std::vector<Octant> o{Octant(-1)};
    for (int k = 0; k < 8; ++k) o.emplace_back(Code(1.0f));
    std::vector<std::size_t> level{8};
    for (int depth = 2; depth <= 6; ++depth) {
        std::vector<std::size_t> next;
        for (std::size_t index : level) {
            // An inner octant holds the negated index of its first child, which is the array size
            // before the children are appended; the first round writes -9 into octant 8. It is
            // addressed by index because appending may move the array.
            o[index] = Octant(-static_cast<int>(o.size()));
            for (int k = 0; k < 8; ++k) {
                next.push_back(o.size());
                o.emplace_back(Code(2.0f));
            }
        }
        level.swap(next);
    }
    auto s = KyaOctreeVoxel::New<OctreeLeafSegmentType>(Param(), o);
    ASSERT_EQ(s->DepthMax(), 6);
    std::vector<Ky::Stored::OctantSegment> segments(s->GetLeafSize(), {1});
    // The undivided children come before the deep ones in leaf order, so they are leaves 0 to 6.
    for (int k = 0; k < 7; ++k) segments[k].m_segment = 2;
    s->SetSegments(segments);
    // Each undivided child covers 32^3 = 32768 cells of depth 6, so segment 2 has 7 * 32768 =
    // 229376 and segment 1 has 32768. Modulo 65536 the larger count would also be 32768, and the
    // tie would go to segment 1.
    EXPECT_EQ(s->GetSegmentByMode(0, 0, 0, Opt(0)), 2);
    EXPECT_EQ(s->GetSegmentByMode(1, 1, 1, Opt(1)), 1);
}
