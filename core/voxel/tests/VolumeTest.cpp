// Dense volumes: sizes, type codes, resizing, cloning and the dispatch to the typed class.
#include <gtest/gtest.h>

#include <kyrender/KyArray.h>
#include <kyvoxel/KyaVoxel.h>
#include <kyvoxel/VoxelDispatch.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "VoxelTestTypes.h"

using namespace Ky;
using KyVoxelTest::ForEachVoxelKind;
using KyVoxelTest::KindName;

namespace {

// A channel value that differs per cell and channel and fits every value type.
template <class T>
T CellValue(std::size_t x, std::size_t y, std::size_t z, std::size_t k)
{
    // In the 2 x 2 x 2 volumes below the largest value, at channel 15, is 1 + 1 + 3 + 7 + 165 =
    // 177, which still fits an unsigned char.
    return static_cast<T>(1 + x + 3 * y + 7 * z + 11 * k);
}

// Writes a whole cell from the value v0 of channel k0. The step of 11 per channel is the one in
// CellValue, so filling with CellValue(x, y, z, 0) leaves CellValue(x, y, z, k) in channel k;
// change both together.
template <class E, class T>
void FillCell(E& e, T v0, std::size_t k0 = 0)
{
    if constexpr (std::is_same_v<E, T>)
        e = v0;
    else
        for (std::size_t k = 0; k < e.size(); ++k) e[k] = static_cast<T>(v0 + 11 * (k - k0));
}

// Channel k of a cell.
template <class T, class E>
T Channel(const E& e, std::size_t k)
{
    // A single-channel element is the bare value and has no index operator, hence the compile-time
    // branch. T cannot be deduced from the arguments and is named by the caller.
    if constexpr (std::is_same_v<E, T>)
        return k == 0 ? e : T();
    else
        return e[k];
}

// Cell (x, y, z) by storage order, which the layout test below checks once; indexing the
// array through its views for every type would cost much compile time.
template <class A>
auto& At(A& cells, std::size_t x, std::size_t y, std::size_t z)
{
    // Needs x fastest and does no range check. In a 4 x 5 x 6 volume, cell (1, 2, 3) is at 1 + 4 *
    // (2 + 5 * 3) = 69.
    const auto* n = cells.shape();
    return cells.data()[x + n[0] * (y + n[1] * z)];
}

// Failures collected by the typed loops and reported once: test macros inside code made for 48
// types would cost much compile time.
struct Failures {
    std::vector<std::string> list;
    [[gnu::noinline]] void Add(const std::string& where, int line)
    {
        // The line is passed in because ADD_FAILURE would otherwise name only its own place in
        // Report, the same for every failed check.
        list.push_back(where + ": line " + std::to_string(line));
    }
    // Has to be called after the typed loops: until then a failed check is only a string in the
    // list, and the test would pass.
    void Report() const
    {
        for (const std::string& f : list) ADD_FAILURE() << f;
    }
};
// Expects variables named failures and where in the calling scope, and goes on after a failure.
// Conditions with commas inside braces or template arguments need their own parentheses, since the
// preprocessor would split them into several arguments.
#define Check(condition) ((condition) ? void() : failures.Add(where, __LINE__))

}  // namespace

TEST(KyArray, FillWidenAndSum)
{
    const array<unsigned char, 3> cell = [] {
        array<unsigned char, 3> c;
        c[0] = 255, c[1] = 0, c[2] = 7;
        return c;
    }();
    // Widening converts channel by channel; 255 must arrive as 255.0, not as a negative number
    // from a signed reading of the byte.
    const array<double, 3> wide(cell);
    EXPECT_EQ(wide[0], 255.0);
    EXPECT_EQ(wide[1], 0.0);
    EXPECT_EQ(wide[2], 7.0);
    EXPECT_EQ((array<double, 2>(array<unsigned short, 2>(65535))[1]), 65535.0);

    array<float, 2> special;
    special[0] = std::numeric_limits<float>::infinity(), special[1] = std::nanf("");
    const array<double, 2> wideSpecial(special);
    EXPECT_TRUE(std::isinf(wideSpecial[0]));
    EXPECT_TRUE(std::isnan(wideSpecial[1]));

    // A default-constructed array must read as zeros, just like one filled with 0.0.
    const array<double, 16> zeros(0.0), defaulted;
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(zeros[i], defaulted[i]);
    // -0.0 == 0.0 holds, so only the sign bit shows whether the fill kept the value or replaced it
    // by plain zero bytes.
    const array<double, 5> negativeZero(-0.0);
    for (double v : negativeZero) EXPECT_TRUE(std::signbit(v));
    // 513 is 0x0201: its two bytes differ, so a fill that repeats one byte could not produce it.
    const array<unsigned short, 9> filled(static_cast<unsigned short>(513));
    for (unsigned short v : filled) EXPECT_EQ(v, 513);

    array<double, 2> a, b;
    a[0] = 1.5, a[1] = -2.0, b[0] = 0.25, b[1] = 2.0;
    const auto sum = a + b;
    EXPECT_EQ(sum[0], 1.75);
    EXPECT_EQ(sum[1], 0.0);
    b[1] = std::nan("");
    // Each sum must be formed from the old a: 1.5 + 0.25 = 1.75 in channel 0, while the NaN in
    // b[1] carries over to a[1].
    a = a + b;  // written over its own operand
    EXPECT_EQ(a[0], 1.75);
    EXPECT_TRUE(std::isnan(a[1]));

    // No padding and no more than the value type's own alignment: 13 bytes for 13 unsigned chars.
    // The element sizes checked for the volumes below, N * sizeof(T), depend on this packing.
    static_assert(sizeof(array<unsigned char, 13>) == 13 && alignof(array<unsigned char, 13>) == 1);
    static_assert(sizeof(array<unsigned short, 9>) == 18 && alignof(array<unsigned short, 9>) == 2);
    static_assert(sizeof(array<float, 16>) == 64 && alignof(array<float, 16>) == 4);
}

TEST(KyaVoxel, SizesCodesAndElementTypes)
{
    Failures failures;
    ForEachVoxelKind([&](auto kind) {
        using K = decltype(kind);
        using T = typename K::value_type;
        using E = typename K::element_type;
        constexpr std::size_t N = K::channels;
        const std::string where = KindName<T, N>();
        const std::shared_ptr<KyaVoxel<T, N>> typed = MakeVoxel<T, N>();
        // The same object through its base class, so that the size and type queries below go
        // through the virtual interface.
        const std::shared_ptr<KyaAnyVoxel> voxel = typed;
        Check(voxel->Shape() == (std::array<std::size_t, 3>{0, 0, 0}));
        Check(typed->GetArray().num_elements() == 0u);
        Check(voxel->GetChannel() == N);
        Check(voxel->GetValueSize() == sizeof(T));
        Check(voxel->GetElementSize() == N * sizeof(T));
        Check(sizeof(E) == N * sizeof(T));
        Check(voxel->GetValueType() == typeid(T));
        // A one-channel volume stores bare values, not arrays of length one, and its element type
        // must say so.
        if constexpr (N == 1) {
            Check(voxel->GetElementType() == typeid(T));
        } else {
            Check(voxel->GetElementType() == typeid(array<T, N>));
        }

        // Cell (1, 2, 3) of a 4 x 5 x 6 volume lies 69 cells after cell (0, 0, 0); new cells are 0.
        voxel->Resize({4, 5, 6});
        auto& cells = typed->GetArray();
        // Walks all 120 cells in storage order, so no cell is left out whatever the index order
        // is.
        for (std::size_t i = 0; i < cells.num_elements(); ++i)
            for (std::size_t k = 0; k < N; ++k) Check((Channel<T>(cells.data()[i], k)) == T(0));
    });
    failures.Report();
}

TEST(KyaVoxel, CellsLieWithXFastest)
{
    auto voxel = MakeVoxel<float, 3>();
    voxel->Resize({4, 5, 6});
    auto& cells = voxel->GetArray();
    // 1 + 4 * (2 + 5 * 3) = 69, and the last of the 120 cells is at 3 + 4 * (4 + 5 * 5) = 119. The
    // other tests' At relies on this order.
    EXPECT_EQ(&cells[1][2][3] - cells.data(), 69);
    EXPECT_EQ(&cells[3][4][5] - cells.data(), 119);
    // Cell (1, 0, 1), channel 2. It lies at offset 1 + 4 * 5 = 21 now and at 1 + 3 * 1 = 4 after
    // the resize to 3 x 1 x 2.
    cells[1][0][1][2] = 8.5f;
    voxel->Resize({3, 1, 2});
    // The surviving cells keep their coordinates and move in memory with the x extent.
    EXPECT_EQ(voxel->GetArray()[1][0][1][2], 8.5f);
    EXPECT_EQ(voxel->GetArray().data()[1 + 3 * 1][2], 8.5f);
}

TEST(KyaVoxel, ResizeKeepsCoordinatesAndCloneIsIndependent)
{
    Failures failures;
    ForEachVoxelKind([&](auto kind) {
        using K = decltype(kind);
        using T = typename K::value_type;
        constexpr std::size_t N = K::channels;
        const std::string where = KindName<T, N>();
        auto typed = MakeVoxel<T, N>();
        typed->Resize({2, 2, 2});
        auto& cells = typed->GetArray();
        for (std::size_t z = 0; z < 2; ++z)
            for (std::size_t y = 0; y < 2; ++y)
                for (std::size_t x = 0; x < 2; ++x) FillCell(At(cells, x, y, z), CellValue<T>(x, y, z, 0));

        const std::shared_ptr<KyaAnyVoxel> clone = typed->Clone();
        auto& copy = dynamic_cast<KyaVoxel<T, N>&>(*clone);
        Check(clone->Shape() == (std::array<std::size_t, 3>{2, 2, 2}));
        // Separate storage; the writes further down show the same by value.
        Check(copy.GetArray().data() != cells.data());

        // One call grows x, shrinks y and leaves z, so kept, dropped and new cells all occur. The
        // clone has to be taken before it to hold the old cells.
        typed->Resize({3, 1, 2});
        Check(typed->Shape() == (std::array<std::size_t, 3>{3, 1, 2}));
        auto& resized = typed->GetArray();
        for (std::size_t z = 0; z < 2; ++z) {
            for (std::size_t x = 0; x < 2; ++x)
                for (std::size_t k = 0; k < N; ++k)
                    Check((Channel<T>(At(resized, x, 0, z), k)) == CellValue<T>(x, 0, z, k));
            // The column x = 2 did not exist before and must be zero in every channel.
            for (std::size_t k = 0; k < N; ++k) Check((Channel<T>(At(resized, 2, 0, z), k)) == T(0));
        }

        // The clone kept the old cells; changing either leaves the other.
        for (std::size_t k = 0; k < N; ++k)
            Check((Channel<T>(At(copy.GetArray(), 1, 1, 1), k)) == CellValue<T>(1, 1, 1, k));
        // Only channel 0 is compared afterwards, 99 against 1. In channel 15 of an unsigned char
        // cell, 99 + 165 = 264 wraps to 8.
        FillCell(At(copy.GetArray(), 0, 0, 0), T(99));
        Check((Channel<T>(At(resized, 0, 0, 0), 0)) == CellValue<T>(0, 0, 0, 0));
        FillCell(At(resized, 1, 0, 1), T(77));
        Check((Channel<T>(At(copy.GetArray(), 1, 0, 1), 0)) == CellValue<T>(1, 0, 1, 0));

        // One zero extent empties the volume, but the other two must be reported as they were
        // given.
        typed->Resize({0, 5, 5});
        Check(typed->Shape() == (std::array<std::size_t, 3>{0, 5, 5}));
        Check(typed->GetArray().num_elements() == 0u);
    });
    failures.Report();
}

namespace {

// A volume that answers whatever channel count and value size it is given.
class OddVoxel final : public KyaAnyVoxel {
public:
    // Takes the numbers unchecked, so a test can state combinations that no KyaVoxel has. As it
    // derives straight from KyaAnyVoxel, a downcast to any KyaVoxel fails.
    OddVoxel(std::uint64_t channel, std::uint64_t size) : m_channel(channel), m_size(size) {}
    const std::type_info& GetValueType() const override { return typeid(void); }
    const std::type_info& GetElementType() const override { return typeid(void); }
    std::uint64_t GetValueSize() const override { return m_size; }
    std::uint64_t GetElementSize() const override { return m_size * m_channel; }
    std::uint64_t GetChannel() const override { return m_channel; }
    std::shared_ptr<KyaAnyVoxel> Clone() const override { return std::make_shared<OddVoxel>(*this); }
    std::array<std::size_t, 3> Shape() const override { return {0, 0, 0}; }
    void Resize(const std::array<std::size_t, 3>&) override {}

private:
    std::uint64_t m_channel, m_size;
};

std::string DispatchMessage(const KyaAnyVoxel& voxel)
{
    try {
        // The visitor does nothing, since only the refusal matters. std::bad_cast is not a
        // std::runtime_error and would pass through this function to the test.
        detail::DispatchVoxel(voxel, [](const auto&) {});
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(VoxelDispatch, ReachesTheTypedClassOrSaysWhy)
{
    // One volume of each class; each dispatch site makes its visitor for all 48 classes.
    struct Made {
        std::string name;
        std::shared_ptr<KyaAnyVoxel> voxel;
        // A pointer, because std::type_info cannot be copied; the objects that typeid refers to
        // live until the program ends.
        const std::type_info* type;
        std::size_t channels, valueSize;
    };
    std::vector<Made> made;
    ForEachVoxelKind([&](auto kind) {
        using K = decltype(kind);
        using T = typename K::value_type;
        made.push_back({KindName<T, K::channels>(), MakeVoxel<T, K::channels>(), &typeid(KyaVoxel<T, K::channels>),
                        K::channels, sizeof(T)});
    });
    for (const Made& m : made) {
        const void* reached = nullptr;
        const std::type_info* reachedType = nullptr;
        std::size_t channels = 0;
        // The visitor records the address, so the test can tell that it was handed the volume
        // itself and not a copy. A volume that is not const must arrive as not const.
        detail::DispatchVoxel(*m.voxel, [&](auto& v) {
            static_assert(!std::is_const_v<std::remove_reference_t<decltype(v)>>);
            reached = &v, reachedType = &typeid(v), channels = std::remove_reference_t<decltype(v)>::channels;
        });
        EXPECT_EQ(reached, m.voxel.get()) << m.name;
        EXPECT_EQ(*reachedType, *m.type) << m.name;
        EXPECT_EQ(channels, m.channels) << m.name;
        const KyaAnyVoxel& constVoxel = *m.voxel;
        // The visitor's result comes back through DispatchVoxel, so its return type must be the
        // same for all classes; here it is std::size_t.
        const std::size_t size = detail::DispatchVoxel(constVoxel, [](const auto& v) {
            static_assert(std::is_const_v<std::remove_reference_t<decltype(v)>>);
            return sizeof(typename std::remove_reference_t<decltype(v)>::value_type);
        });
        EXPECT_EQ(size, m.valueSize) << m.name;
    }

    // {17, 4} is one past the highest channel count and {16, 8} has a valid count with the size of
    // a double. {0, 3} is wrong in both, which fixes the order: the channel is judged before the
    // type.
    const struct {
        std::uint64_t channel, size;
        const char* message;
    } refused[] = {
        {0, 1, "unsupported voxel channel"},    {17, 4, "unsupported voxel channel"},
        {1000, 1, "unsupported voxel channel"}, {1, 3, "unsupported voxel type"},
        {16, 8, "unsupported voxel type"},      {5, 0, "unsupported voxel type"},
        {0, 3, "unsupported voxel channel"},
    };
    for (const auto& c : refused) EXPECT_EQ(DispatchMessage(OddVoxel(c.channel, c.size)), c.message) << c.channel;

    // A class that claims a size it is not: the downcast fails.
    const OddVoxel odd(2, 2);
    const KyaAnyVoxel& liar = odd;
    EXPECT_THROW(detail::DispatchVoxel(liar, [](const auto&) {}), std::bad_cast);
    const std::shared_ptr<KyaAnyVoxel> two = MakeVoxel<float, 2>();
    // The channel count is given by the caller here and not read from the volume: a two-channel
    // float volume cannot be cast to a three-channel one.
    EXPECT_THROW(detail::DispatchVoxelType<3>(*two, [](auto&) {}), std::bad_cast);
}
