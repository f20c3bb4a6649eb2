// The inert tool base and the pick filter's flags.
#include <gtest/gtest.h>

#include <kyrender/KycPickFilter.h>
#include <kyrender/KycTool.h>
#include <opennurbs.h>

#include <array>

using namespace Ky;

namespace {

// The nineteen flags in declaration order.
std::array<bool KycPickFilter::*, 19> Flags()
{
    using F = KycPickFilter;
    // The tests address flags by position, so this order must match kDefaults: 0 is m_bBody, 1 to
    // 9 are the kinds that SetAll changes, and 10 to 18 are the flags it leaves alone.
    return {&F::m_bBody,          &F::m_bFace,           &F::m_bEdge,        &F::m_bVertex,         &F::m_bPolyline,
            &F::m_bAnnotation,    &F::m_bMesh,           &F::m_bPointSet,    &F::m_bLineSet,        &F::m_bVolume,
            &F::m_bModel,         &F::m_bSymbolModel,    &F::m_bMeshFace,    &F::m_bMeshEdge,       &F::m_bMeshVertex,
            &F::m_bPointSetPoint, &F::m_bLineSetSegment, &F::m_bVolumeSlice, &F::m_bVolumeSlicePart};
}

// Reads the filter into an array in the order of Flags(), so whole filters can be compared with
// ==.
std::array<bool, 19> Values(const KycPickFilter& filter)
{
    std::array<bool, 19> values{};
    const auto flags = Flags();
    for (size_t i = 0; i < flags.size(); ++i) values[i] = filter.*flags[i];
    return values;
}

// Positions 1 to 10 are on. Position 10, m_bModel, is on by default although SetAll does not touch
// it.
constexpr std::array<bool, 19> kDefaults = {false, true,  true,  true,  true,  true,  true,  true,  true, true,
                                            true,  false, false, false, false, false, false, false, false};

}  // namespace

TEST(PickFilter, DefaultsAndSetAllTouchOnlyTheNineKinds)
{
    KycPickFilter filter;
    EXPECT_EQ(Values(filter), kDefaults);

    // Every non-kind flag set the other way first, so that SetAll visibly leaves it.
    const auto flags = Flags();
    for (size_t i : {0, 10, 11, 12, 13, 14, 15, 16, 17, 18}) filter.*flags[i] = !kDefaults[i];
    // Taken once, ahead of both rounds: the flags outside the kinds must still have these values
    // after SetAll(false) and after SetAll(true).
    const auto before = Values(filter);
    for (bool value : {false, true}) {
        filter.SetAll(value);
        const auto after = Values(filter);
        for (size_t i = 0; i < flags.size(); ++i) {
            const bool kind = i >= 1 && i <= 9;
            EXPECT_EQ(after[i], kind ? value : before[i]) << i;
        }
    }
}

TEST(PickFilter, CopiesCarryAllNineteenFlags)
{
    const auto flags = Flags();
    for (size_t i = 0; i < flags.size(); ++i) {
        KycPickFilter source;
        // One flag at a time differs from its default, so a copy that misses flag i keeps the
        // default there and the index printed on failure names it.
        source.*flags[i] = !kDefaults[i];
        KycPickFilter copy(source);
        KycPickFilter assigned;
        // Assigned to an existing filter on purpose: initialising with = would run the copy
        // constructor a second time instead of the assignment operator.
        assigned = source;
        EXPECT_EQ(Values(copy), Values(source)) << i;
        EXPECT_EQ(Values(assigned), Values(source)) << i;
        // Guards the two checks above, which would also pass if the flip had never taken effect.
        EXPECT_NE(Values(copy), kDefaults) << i;
    }
}

TEST(Tool, DefaultToolConsumesNothingAndHasNoView)
{
    KycTool tool;
    EXPECT_EQ(tool.GetView(), nullptr);
    const CPoint p(3, 4);
    // FALSE means the event was not consumed. Each handler is called with no view set, so none may
    // depend on one.
    EXPECT_FALSE(tool.OnMouseMove(0, p));
    EXPECT_FALSE(tool.OnMouseWheel(0, 120, p));
    EXPECT_FALSE(tool.OnLButtonDown(1, p));
    EXPECT_FALSE(tool.OnLButtonUp(1, p));
    EXPECT_FALSE(tool.OnLButtonDblClk(1, p));
    EXPECT_FALSE(tool.OnRButtonDown(2, p));
    EXPECT_FALSE(tool.OnRButtonUp(2, p));
    EXPECT_FALSE(tool.OnRButtonDblClk(2, p));
    EXPECT_FALSE(tool.OnMButtonDown(16, p));
    EXPECT_FALSE(tool.OnMButtonUp(16, p));
    EXPECT_FALSE(tool.OnMButtonDblClk(16, p));
    EXPECT_FALSE(tool.OnKeyDown(13, 1, 0));
    EXPECT_FALSE(tool.OnKeyUp(13, 1, 0));
    EXPECT_FALSE(tool.OnSetCursor(nullptr, 1, 0x200));
    EXPECT_FALSE(tool.OnChangeCursor());
    ON_BoundingBox in(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)), out;
    EXPECT_FALSE(tool.OnCalcBoundingBox(in, out));
    // These hooks return nothing to check; the test only requires that they get through without a
    // view and, for OnDraw, with a null argument.
    tool.OnBeginTool();
    tool.OnDraw(nullptr);
    tool.OnInitializedDocument();
    tool.OnEndTool();

    auto* view = reinterpret_cast<KyvView*>(&tool);  // an address only: the tool never follows it
    tool.SetView(view);
    EXPECT_EQ(tool.GetView(), view);
    tool.SetView(nullptr);
    EXPECT_EQ(tool.GetView(), nullptr);
}
