// The volumes' cells made on all threads: Resize as the array's own resize (kept cells, zeros,
// extents, bases, strides) on any thread count, arrays that own their new block, and whole-volume
// operations whose results do not depend on what memory their new arrays are given.
#include <gtest/gtest.h>
#include <kyvoxel/ChangeVoxelAxis.h>
#include <kyvoxel/GaussianBlurVoxel.h>
#include <kyvoxel/IncreaseVoxel.h>
#include <kyvoxel/ReduceVoxel.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "DirtyHeapSupport.h"
#include "VoxelFilterTestSupport.h"
#include "VoxelTestTypes.h"

using namespace Ky;

namespace KyVoxelStorageTest {

using namespace KyVoxelFilterTest;
using Extents = std::array<std::size_t, 3>;

using KyVoxelTest::DirtyHeap;

// Fills the storage byte by byte with a pattern that depends on position and seed. The final | 1
// makes every byte odd and so never zero: a kept cell cannot pass for a cleared one. For i + seed
// = 1 the byte is 239. Float cells may hold any bit pattern, NaNs included, so compare them by
// bytes.
template <class E>
void FillCells(boost::multi_array<E, 3>& a, unsigned seed)
{
    auto* bytes = reinterpret_cast<unsigned char*>(a.data());
    const std::size_t count = a.num_elements() * sizeof(E);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(((i + seed) * 2654435761u >> 11) | 1);
}

// Compares layout first, then contents, and names the first difference found. Equal bytes alone
// would not do: two arrays can hold the same block and still differ in bases or strides, which
// changes what an index reaches.
template <class E>
::testing::AssertionResult SameArray(const boost::multi_array<E, 3>& actual, const boost::multi_array<E, 3>& expected)
{
    for (int d = 0; d < 3; ++d) {
        if (actual.shape()[d] != expected.shape()[d]) return ::testing::AssertionFailure() << "extent " << d;
        if (actual.index_bases()[d] != expected.index_bases()[d]) return ::testing::AssertionFailure() << "base " << d;
        if (actual.strides()[d] != expected.strides()[d]) return ::testing::AssertionFailure() << "stride " << d;
        if (actual.storage_order().ordering(d) != expected.storage_order().ordering(d))
            return ::testing::AssertionFailure() << "order " << d;
    }
    if (actual.num_elements() != expected.num_elements()) return ::testing::AssertionFailure() << "count";
    // One comparison of the whole block is the usual path; the search for the differing element
    // runs only after a mismatch. Empty arrays skip both.
    if (actual.num_elements() && std::memcmp(actual.data(), expected.data(), actual.num_elements() * sizeof(E)) != 0) {
        for (std::size_t i = 0; i < actual.num_elements(); ++i)
            if (std::memcmp(actual.data() + i, expected.data() + i, sizeof(E)) != 0)
                return ::testing::AssertionFailure() << "element " << i << " of " << actual.num_elements();
    }
    // The same cells by index, through the bases and strides.
    const auto* b = actual.index_bases();
    const std::size_t nx = actual.shape()[0], ny = actual.shape()[1], nz = actual.shape()[2];
    // Samples each axis in steps of a fifth: an extent of 130 gives 0, 26, 52, 78 and 104, one of
    // 7 gives every index. The lower bound of 1 matters because extents below 5 would give a step
    // of 0 and an endless loop.
    for (std::size_t k = 0; k < nz; k += std::max<std::size_t>(1, nz / 5))
        for (std::size_t j = 0; j < ny; j += std::max<std::size_t>(1, ny / 5))
            for (std::size_t i = 0; i < nx; i += std::max<std::size_t>(1, nx / 5))
                if (std::memcmp(&actual[b[0] + i][b[1] + j][b[2] + k], &expected[b[0] + i][b[1] + j][b[2] + k],
                                sizeof(E)) != 0)
                    return ::testing::AssertionFailure() << "cell " << i << ", " << j << ", " << k;
    return ::testing::AssertionSuccess();
}

struct ResizeCase {
    Extents from, to;
    long base;  // the old array's index bases, before the resize
};

// Growing and shrinking each axis, from and to nothing, above and below the size the threads take.
const ResizeCase kResizeCases[] = {
    {{0, 0, 0}, {7, 5, 3}, 0},
    {{0, 0, 0}, {130, 90, 110}, 0},
    {{4, 3, 2}, {9, 1, 5}, 0},
    {{100, 100, 100}, {130, 90, 110}, 0},
    {{100, 100, 100}, {60, 120, 100}, 3},
    {{90, 80, 70}, {90, 80, 70}, 0},
    {{90, 80, 70}, {90, 80, 70}, -2},
    {{90, 80, 70}, {0, 80, 70}, 0},
    {{90, 80, 70}, {200, 0, 0}, 0},
    {{300, 1, 1}, {1, 300, 140}, 0},
};

// Resizes a volume and a plain copy of its array alike and requires equal results, with boost's
// own resize as the reference. That keeps the cells common to both extents and value-initialises
// the others.
template <class T, std::size_t N>
void ExpectResizeAsTheArrays()
{
    using E = VoxelElement<T, N>;
    for (const ResizeCase& c : kResizeCases)
        for (int threads : {1, 8}) {
            SCOPED_TRACE(std::to_string(c.to[0]) + " x " + std::to_string(c.to[1]) + " x " + std::to_string(c.to[2]) +
                         " from " + std::to_string(c.from[0]) + ", base " + std::to_string(c.base) + ", " +
                         std::to_string(threads) + " threads, " + std::to_string(N) + " channels");
            omp_set_num_threads(threads);
            auto voxel = MakeVoxel<T, N>();
            voxel->Resize(c.from);
            FillCells(voxel->GetArray(), unsigned(c.to[0] + N));
            // Copied after the fill and before the reindex, so both arrays start with the same
            // cells; the two reindex calls then shift them alike. With a base of -2, the first
            // cell is at index -2 on each axis, and the resize must leave it there.
            boost::multi_array<E, 3> expected = voxel->GetArray();
            voxel->GetArray().reindex(c.base);
            expected.reindex(c.base);
            expected.resize(boost::extents[c.to[0]][c.to[1]][c.to[2]]);
            // Placed after the reference has been resized and straight before the call under test,
            // so that no other allocation of this loop comes in between.
            DirtyHeap(0xA5);
            voxel->Resize(c.to);
            EXPECT_TRUE(SameArray(voxel->GetArray(), expected));
            EXPECT_EQ(voxel->Shape(), c.to);
        }
    // The thread count set in the loops outlives this function, so it is put back to the processor
    // count for the tests that follow.
    omp_set_num_threads(omp_get_num_procs());
}

TEST(VoxelStorage, ResizeKeepsCellsAndZeroesTheRestAsTheArraysOwnResizeOnAnyThreadCount)
{
    // Elements of 4, 3 and 32 bytes, so a mix-up of cell counts and byte counts cannot go
    // unnoticed.
    ExpectResizeAsTheArrays<float, 1>();
    ExpectResizeAsTheArrays<unsigned char, 3>();
    ExpectResizeAsTheArrays<unsigned short, 16>();
}

// A new volume's cells read as zeros after the heap held other values, on 1 and 8 threads.
TEST(VoxelStorage, ANewVolumeReadsAsZeros)
{
    for (int threads : {1, 8})
        for (const Extents& e : {Extents{64, 48, 40}, Extents{128, 96, 40}}) {
            // The count has to be set before the Resize, the call whose work it is meant to
            // spread.
            omp_set_num_threads(threads);
            DirtyHeap(0xFF);
            auto voxel = MakeVoxel<float, 4>();
            voxel->Resize(e);
            const auto* bytes = reinterpret_cast<const unsigned char*>(voxel->GetArray().data());
            const std::size_t count = voxel->GetArray().num_elements() * sizeof(array<float, 4>);
            std::size_t nonzero = 0;
            // Counts bytes, not float values: a -0.0f left in a cell equals zero but has a nonzero
            // byte.
            for (std::size_t i = 0; i < count; ++i) nonzero += bytes[i] != 0;
            EXPECT_EQ(nonzero, 0u) << e[0] << " x " << e[1] << " x " << e[2] << ", " << threads << " threads";
        }
    omp_set_num_threads(omp_get_num_procs());
}

// Extents whose cell count or byte size has no size_t value are refused before anything changes
// (the array's own resize would wrap the count and allocate too little).
TEST(VoxelStorage, ExtentsBeyondTheAddressableBytesAreRefusedAndChangeNothing)
{
    // With a 64-bit size_t the cell counts are 2^62 * 8 = 2^65 and 2^31 * 2^31 * 4 = 2^64; both
    // wrap to 0, so a plain product would look like an empty volume.
    const Extents huge[] = {{std::size_t{1} << 62, 8, 1}, {std::size_t{1} << 31, std::size_t{1} << 31, 4}};
    for (bool overwrite : {false, true})
        for (const Extents& e : huge) {
            auto voxel = MakeVoxel<float, 1>();
            voxel->Resize({3, 2, 1});
            FillCells(voxel->GetArray(), 5);
            // A full copy, so that the check after the throw covers the extents, bases and strides
            // as well as the six cells.
            const boost::multi_array<float, 3> before = voxel->GetArray();
            if (overwrite)
                EXPECT_THROW(voxel->ResizeForOverwrite(e), std::bad_array_new_length);
            else
                EXPECT_THROW(voxel->Resize(e), std::bad_array_new_length);
            EXPECT_TRUE(SameArray(voxel->GetArray(), before));
        }
}

// After either resize the array owns its block as if it had allocated it: its copy, a volume's
// clone, its own resize and its destruction see the cells.
TEST(VoxelStorage, TheArrayOwnsItsNewCells)
{
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "for overwrite" : "resize");
        auto voxel = MakeVoxel<unsigned short, 3>();
        // Gives the volume a block of its own first, so the larger resize has to replace one and
        // not only fill an empty array.
        voxel->Resize({5, 4, 3});
        const Extents extents{120, 70, 90};
        if (overwrite)
            voxel->ResizeForOverwrite(extents);
        else
            voxel->Resize(extents);
        ASSERT_EQ(voxel->Shape(), extents);
        // Needed before any comparison: after ResizeForOverwrite the cells' contents are not to be
        // relied on until they are written.
        FillCells(voxel->GetArray(), 7);

        const boost::multi_array<array<unsigned short, 3>, 3> copy = voxel->GetArray();
        EXPECT_TRUE(SameArray(copy, voxel->GetArray()));
        // Clone returns the base type; the cast gives access to the array and is null if the clone
        // were of another class.
        const auto clone = std::dynamic_pointer_cast<KyaVoxel<unsigned short, 3>>(voxel->Clone());
        ASSERT_TRUE(clone);
        EXPECT_TRUE(SameArray(clone->GetArray(), voxel->GetArray()));

        auto grown = copy;
        grown.resize(boost::extents[130][71][95]);
        // Calls the array's resize directly, past the volume, so the array itself must release the
        // block it was given and copy the cells over. The reference, grown, does the same from a
        // block it allocated itself.
        voxel->GetArray().resize(boost::extents[130][71][95]);
        EXPECT_TRUE(SameArray(voxel->GetArray(), grown));
        voxel->Resize({3, 2, 1});
        // Only the first three cells can be compared as one run: they are row y = 0, z = 0 in both
        // layouts. The next row starts at cell 3 here but at cell 120 in the copy.
        EXPECT_EQ(std::memcmp(voxel->GetArray().data(), copy.data(), 3 * sizeof(array<unsigned short, 3>)), 0);
    }
}

// The operations that size their new arrays for overwriting: each writes every cell, so what
// the allocator hands back (zeros or other bytes) never shows, on 1 or 8 threads.
TEST(VoxelStorage, WholeVolumeResultsDoNotDependOnTheMemoryTheyGet)
{
    // Whole numbers from 3 to 99, so each value type in use holds them exactly and no cell is
    // zero.
    const auto value = [](std::size_t i, std::size_t j, std::size_t k, std::size_t c) {
        return 3.0 + double((i * 7 + j * 13 + k * 5 + c * 11) % 97);
    };
    const double turn = std::acos(-1.0) / 7.0;
    ON_Plane turned;
    turned.origin = ON_3dPoint(1.0, -2.0, 0.5);
    turned.xaxis = ON_3dVector(std::cos(turn), std::sin(turn), 0.0);
    turned.yaxis = ON_3dVector(-std::sin(turn), std::cos(turn), 0.0);
    turned.zaxis = ON_3dVector(0, 0, 1);
    // The axes and origin were assigned as plain members, which leaves the stored plane equation
    // as it was; this recomputes it from them.
    turned.UpdateEquation();
    struct Operation {
        const char* name;
        std::function<void(const boost::intrusive_ptr<KymRasterImage3D>&)> run;
    };
    const Operation operations[] = {
        {"increase nearest",
         [](const auto& image) {
             IncreaseVoxel(image, InterpolationType::Nearest, {2, 3, 2});
         }},
        {"increase linear",
         [](const auto& image) {
             IncreaseVoxel(image, InterpolationType::Linear, {3, 1, 2});
         }},
        {"increase spline",
         [](const auto& image) {
             IncreaseVoxel(image, InterpolationType::CubicSpline, {2, 2, 1});
         }},
        {"reduce mean",
         [](const auto& image) {
             // 41 and 23 are not multiples of 2, so this reduction also meets blocks that do not
             // fill up at the far ends of x and z.
             ReduceVoxel(image, false, {2, 3, 2});
         }},
        {"reduce first",
         [](const auto& image) {
             ReduceVoxel(image, true, {3, 2, 1});
         }},
        {"blur", [](const auto& image) { GaussianBlurVoxel(image, 2.0, 0); }},
        {"change axis", [&turned](const auto& image) { ChangeVoxelAxis(image, turned, boost::none, boost::none); }},
    };
    // Runs every operation twice on one kind of volume and compares volume and segments. The
    // argument is only a tag that carries the value type and channel count.
    const auto check = [&](auto kind) {
        using Kind = decltype(kind);
        constexpr std::size_t N = Kind::channels;
        using T = typename Kind::value_type;
        const Extents extents{41, 30, 23};
        const auto volume = FilledVoxel<T, N>(extents, value);
        // Labels 0 to 5, constant over blocks of 4 x 3 x 5 voxels, so there are both uniform
        // regions and borders between labels.
        const auto segments = FilledVoxel<unsigned short, 1>(
            extents, [](auto i, auto j, auto k, auto) { return double((i / 4 + j / 3 + k / 5) % 6); });
        for (const Operation& op : operations) {
            SCOPED_TRACE(std::string(op.name) + ", " + std::to_string(N) + " channels");
            // Indexed by run, then 0 for the volume and 1 for the segments. Shared ownership keeps
            // the results alive after the image of each run is destroyed.
            std::shared_ptr<const KyaAnyVoxel> results[2][2];
            for (int run = 0; run < 2; ++run) {
                // Thread count and heap bytes change together between the runs. A mismatch can
                // therefore come from either an unwritten cell or a dependence on the team size.
                omp_set_num_threads(run == 0 ? 8 : 1);
                TestImage t;
                t.image->SetVectors({41, 0, 0}, {0, 30, 0}, {0, 0, 23});
                // The operations work on the image they are given, so each run gets fresh clones
                // and the sources stay the same for all operations.
                t.image->SetAnyVolumes(volume->Clone());
                t.image->SetAnySegments(segments->Clone());
                // Comes after the inputs have been cloned, so those allocations do not use up the
                // prepared memory before the operation starts.
                DirtyHeap(run == 0 ? 0x00 : 0xFF, std::size_t{4} << 20);
                op.run(t.image);
                results[run][0] = t.image->GetAnyVolumes();
                results[run][1] = t.image->GetAnySegments();
            }
            const auto* a = dynamic_cast<const KyaVoxel<T, N>*>(results[0][0].get());
            const auto* b = dynamic_cast<const KyaVoxel<T, N>*>(results[1][0].get());
            // The casts give null if an operation changed the value type or channel count. A
            // failure here leaves only the lambda, so the remaining kinds are still checked.
            ASSERT_TRUE(a && b);
            EXPECT_TRUE(SameArray(a->GetArray(), b->GetArray())) << "volume";
            const auto* sa = dynamic_cast<const KyaVoxel<unsigned short, 1>*>(results[0][1].get());
            const auto* sb = dynamic_cast<const KyaVoxel<unsigned short, 1>*>(results[1][1].get());
            ASSERT_TRUE(sa && sb);
            EXPECT_TRUE(SameArray(sa->GetArray(), sb->GetArray())) << "segments";
        }
    };
    check(KyVoxelTest::VoxelKind<float, 1>{});
    check(KyVoxelTest::VoxelKind<unsigned char, 3>{});
    check(KyVoxelTest::VoxelKind<unsigned short, 16>{});
    omp_set_num_threads(omp_get_num_procs());
}

// The display's reduction into a plain array: every voxel written on any thread count, whatever
// the result array held before.
TEST(VoxelStorage, ArrayReductionWritesEveryVoxel)
{
    const auto volume = FilledVoxel<unsigned char, 1>(
        {130, 97, 64}, [](auto i, auto j, auto k, auto) { return double((i * 3 + j * 5 + k * 7) % 251); });
    const auto& source = volume->GetArray();
    for (bool first : {false, true}) {
        std::vector<boost::multi_array<unsigned char, 3>> results;
        for (int run = 0; run < 2; ++run) {
            omp_set_num_threads(run == 0 ? 8 : 1);
            // Starts as 5 x 5 x 5, so the reduction must also resize the array it is given. The
            // reference is valid only until the next emplace_back, which may move the elements.
            auto& result = results.emplace_back(boost::extents[5][5][5], boost::fortran_storage_order());
            std::memset(result.data(), 0xEE, result.num_elements());
            DirtyHeap(run == 0 ? 0x00 : 0xFF, 65 * 32 * 32);  // the result's size
            ReduceVoxelArray<unsigned char>(source, result, first, {2, 3, 2});
        }
        EXPECT_TRUE(SameArray(results[0], results[1]));
        // 130 / 2 = 65, 97 / 3 = 32 with one row left over, and 64 / 2 = 32: the incomplete block
        // at y = 96 gives no voxel.
        ASSERT_EQ(results[1].shape()[0], 65u);
        ASSERT_EQ(results[1].shape()[1], 32u);
        ASSERT_EQ(results[1].shape()[2], 32u);
        // The last voxel: its block is x 128-129, y 93-95, z 62-63, added z, y, x in float.
        float sum = 0.0f;
        for (int k = 62; k < 64; ++k)
            for (int j = 93; j < 96; ++j)
                for (int i = 128; i < 130; ++i) sum += static_cast<float>(source[i][j][k]);
        // The block has 2 * 3 * 2 = 12 voxels with values from 28 to 48 and a sum of 456, so the
        // mean is 38.
        const float mean = sum * (1.0f / 12.0f);
        const auto whole = static_cast<int>(mean);
        // With first set, the result is the block's lowest corner: (384 + 465 + 434) % 251 = 28.
        // Otherwise the mean is rounded with halves going up, and 38 stays 38.
        const int expected = first ? source[128][93][62] : whole + (mean - static_cast<float>(whole) >= 0.5f ? 1 : 0);
        EXPECT_EQ(results[1][64][31][31], expected);
    }
    omp_set_num_threads(omp_get_num_procs());
}

}  // namespace KyVoxelStorageTest
