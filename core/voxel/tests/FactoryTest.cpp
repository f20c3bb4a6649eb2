// The factories: the class made for every extent triple under both rules, for all 48 element
// types, and what the steps do with a holder that is already full.
#include <gtest/gtest.h>

#include <kyvoxel/VoxelInterpolatorFactory.h>

#include <cstdint>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "VoxelTestTypes.h"

using namespace Ky;
using namespace Ky::detail;
using Extents = std::array<std::size_t, 3>;

namespace {

// Tests the factories that choose one of eight interpolator classes from the extents, with a 0 or
// 1 mode per axis. A table lists the expected modes for volumes and segments, and CheckRules
// compares the dynamic type of each made object with KernelType for every element type. The
// remaining tests call the single steps directly, to check which modes come from template
// arguments and in what order a full holder is replaced.
constexpr std::size_t kHuge = std::size_t(1) << 63;
// Extents this large catch narrowing and signed comparison: cut to 32 bits, kHuge would become 0,
// which the segment rule treats differently from other sizes.
constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();

// The modes are read as a binary number with x as the highest digit, so {1, 0, 1} gives index 5.
// The table must stay in that order, and each mode must be 0 or 1.
template <class E>
const std::type_info& KernelType(const std::array<int, 3>& m)
{
    const std::type_info* types[8] = {
        &typeid(VoxelInterpolatorImpl<E, E, 0, 0, 0>), &typeid(VoxelInterpolatorImpl<E, E, 0, 0, 1>),
        &typeid(VoxelInterpolatorImpl<E, E, 0, 1, 0>), &typeid(VoxelInterpolatorImpl<E, E, 0, 1, 1>),
        &typeid(VoxelInterpolatorImpl<E, E, 1, 0, 0>), &typeid(VoxelInterpolatorImpl<E, E, 1, 0, 1>),
        &typeid(VoxelInterpolatorImpl<E, E, 1, 1, 0>), &typeid(VoxelInterpolatorImpl<E, E, 1, 1, 1>),
    };
    return *types[m[0] * 4 + m[1] * 2 + m[2]];
}

struct RuleCase {
    Extents extents;
    std::array<int, 3> volume, segment;
};

// The volume rule gives mode 0 to an extent of exactly 1 and mode 1 to anything else, 0 included.
// The segment rule gives mode 1 to an extent of 0 and mode 0 otherwise. So {0, 1, 7} is {1, 0, 1}
// for volumes and {1, 0, 0} for segments.
const RuleCase kRules[] = {
    {{1, 1, 1}, {0, 0, 0}, {0, 0, 0}},        {{1, 5, 1}, {0, 1, 0}, {0, 0, 0}},
    {{2, 1, 7}, {1, 0, 1}, {0, 0, 0}},        {{0, 1, 7}, {1, 0, 1}, {1, 0, 0}},
    {{4, 0, 1}, {1, 1, 0}, {0, 1, 0}},        {{2, 2, 2}, {1, 1, 1}, {0, 0, 0}},
    {{5, 5, 5}, {1, 1, 1}, {0, 0, 0}},        {{2, 1, 2}, {1, 0, 1}, {0, 0, 0}},
    {{4, 4, 4}, {1, 1, 1}, {0, 0, 0}},        {{256, 256, 1}, {1, 1, 0}, {0, 0, 0}},
    {{0, 1, 1}, {1, 0, 0}, {1, 0, 0}},        {{0, 3, 0}, {1, 1, 1}, {1, 0, 1}},
    {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}},        {{0, 0, 5}, {1, 1, 1}, {1, 1, 0}},
    {{1, 0, 0}, {0, 1, 1}, {0, 1, 1}},        {{3, 1, 0}, {1, 0, 1}, {0, 0, 1}},
    {{1, 1, 0}, {0, 0, 1}, {0, 0, 1}},        {{kHuge, kMax, 1}, {1, 1, 0}, {0, 0, 0}},
    {{1, kHuge, kMax}, {0, 1, 1}, {0, 0, 0}}, {{kMax, 0, kHuge}, {1, 1, 1}, {0, 1, 0}},
};

}  // namespace

namespace {

std::string Describe(const Extents& e)
{
    return std::to_string(e[0]) + " x " + std::to_string(e[1]) + " x " + std::to_string(e[2]);
}

// The rule table for one element type; the failures as text (no test macros per type, which
// keeps this file light).
template <class E>
void CheckRules(const std::string& kind, std::vector<std::string>& failures)
{
    // One cell stands behind every extent triple, even the huge ones, so making an interpolator
    // must not read the data.
    const E cells[1] = {};
    for (const RuleCase& c : kRules) {
        Extents extents = c.extents;
        const auto volume = MakeVoxelInterpolator<E>(cells, extents);
        const auto segment = MakeSegmentVoxelInterpolator<E>(cells, extents);
        extents = {9, 9, 9};  // the objects hold copies
        const std::string where = kind + " " + Describe(c.extents);
        // The null test comes first because typeid needs an object to find the dynamic type.
        if (!volume || typeid(*volume) != KernelType<E>(c.volume)) failures.push_back(where + ": volume rule");
        if (!segment || typeid(*segment) != KernelType<E>(c.segment)) failures.push_back(where + ": segment rule");
        for (const auto* made : {volume.get(), segment.get()})
            if (made && (made->data != cells || made->extents != c.extents)) failures.push_back(where + ": fields");
    }
}

}  // namespace

TEST(VoxelInterpolatorFactory, RuleTablesForEveryElementType)
{
    std::vector<std::string> failures;
    KyVoxelTest::ForEachVoxelKind([&](auto kind) {
        using K = decltype(kind);
        CheckRules<typename K::element_type>(KyVoxelTest::KindName<typename K::value_type, K::channels>(), failures);
    });
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

TEST(VoxelInterpolatorFactory, SamplesSeeChangedValuesAndTheValueSamplingStep)
{
    std::vector<unsigned short> cells = {100, 200, 300, 400};
    const auto kernel = MakeVoxelInterpolator(cells.data(), {4, 1, 1});
    // Position 1.0 lies midway between the first two cells, giving (100 + 200) / 2 = 150. After
    // the change it is (100 + 1000) / 2 = 550, so the interpolator reads the caller's cells and
    // keeps no copy.
    EXPECT_EQ(kernel->Sample({1.0, 0.5, 0.5}), 150);
    cells[1] = 1000;
    EXPECT_EQ(kernel->Sample({1.0, 0.5, 0.5}), 550);

    // The x and y modes are fixed at 1 by the template arguments, even where those extents are 1.
    // This step derives the z mode alone, which is 0 just for a z extent of 1.
    for (auto [extents, modeZ] : std::vector<std::pair<Extents, int>>{
             {{1, 1, 1}, 0}, {{0, 7, 1}, 0}, {{5, 5, 0}, 1}, {{1, 1, 2}, 1}, {{3, 0, 9}, 1}}) {
        VoxelInterpolatorHolder<unsigned short> holder;
        MakeVoxelInterpolatorZ<unsigned short, 1, 1>(holder, cells.data(), extents);
        ASSERT_TRUE(holder);
        EXPECT_EQ(typeid(*holder), KernelType<unsigned short>({1, 1, modeZ}));
        EXPECT_EQ(holder->extents, extents);
        EXPECT_EQ(holder->data, cells.data());
    }
}

namespace {

// Records, when it dies, what the holder it sat in holds at that moment.
struct WatchedInterpolator : VoxelInterpolatorImplBase<float, float> {
    WatchedInterpolator(const VoxelInterpolatorHolder<float>* holder, std::vector<const void*>* seen)
        : VoxelInterpolatorImplBase(nullptr, {0, 0, 0}), m_holder(holder), m_seen(seen)
    {
    }
    // Reading the holder here relies on std::unique_ptr::reset, which stores the new pointer
    // before it deletes the old object.
    ~WatchedInterpolator() override { m_seen->push_back(m_holder->get()); }
    float Sample(const ON_3dPoint&) const override { return 0; }
    const VoxelInterpolatorHolder<float>* m_holder;
    std::vector<const void*>* m_seen;
};

}  // namespace

TEST(VoxelInterpolatorFactory, StepsReplaceAFullHolderAfterStoringTheNewObject)
{
    const std::vector<float> cells(8, 2.5f);
    const Extents extents = {2, 2, 2};
    using Step = void (*)(VoxelInterpolatorHolder<float>&, const float*, const Extents&);
    const Step steps[] = {
        MakeVoxelInterpolatorYZ<float, 1>,          MakeVoxelInterpolatorZ<float, 1, 1>,
        MakeSegmentVoxelInterpolatorZ<float, 1, 0>, ResetVoxelInterpolator<float, 1, 1, 1>,
        ResetVoxelInterpolator<float, 1, 0, 0>,     ResetVoxelInterpolator<float, 1, 1, 0>,
        ResetVoxelInterpolator<float, 1, 0, 1>,
    };
    for (Step step : steps) {
        // Declared before the holder so that it outlives it: a watched object destroyed along with
        // the holder still writes to this list.
        std::vector<const void*> seen;
        VoxelInterpolatorHolder<float> holder;
        holder.reset(new WatchedInterpolator(&holder, &seen));
        const void* old = holder.get();
        step(holder, cells.data(), extents);
        ASSERT_EQ(seen.size(), 1u);
        // A null entry would mean that the holder was emptied first, and `old` that the object
        // died before its replacement was stored.
        EXPECT_NE(seen[0], nullptr);
        EXPECT_NE(seen[0], old);
        EXPECT_EQ(seen[0], holder.get());
        // All cells hold 2.5, so the expected sample is the same for each of the steps, whatever
        // modes they choose.
        EXPECT_EQ(holder->Sample({1.2, 0.7, 1.9}), 2.5f);
        // Destroying the new interpolator must leave the cells alone, as they belong to the
        // caller.
        holder.reset();
        EXPECT_EQ(seen.size(), 1u);
        EXPECT_EQ(cells[7], 2.5f);
    }
}
