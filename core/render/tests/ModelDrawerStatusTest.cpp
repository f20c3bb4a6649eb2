// The drawer's status and settings, the voxel colour tables, the segment colour codes and the element blender.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "kymodel/KymMesh.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/KyvSelectionInfo.h"
#include "kyrender/VoxelElementBlender.h"
#include "kyrender/VoxelPrimitiveQuantizer.h"

namespace {

using Ky::KyvModelDrawer;
using Ky::KyvModelDrawerStatus;

// Initialize is part of making a usable drawer: before it the status is null, and the settings
// tested here live in the status.
std::shared_ptr<KyvModelDrawer> MakeDrawer()
{
    auto drawer = std::make_shared<KyvModelDrawer>();
    drawer->Initialize();
    return drawer;
}

TEST(DrawerStatus, DefaultsCompareEqualAndEverySwitchTakesPart)
{
    // The second status is never changed. It stands for the defaults, against which each change
    // and each undo of the first is compared.
    const auto a = std::make_shared<KyvModelDrawerStatus>(), b = std::make_shared<KyvModelDrawerStatus>();
    EXPECT_TRUE(a->IsEqual(b));
    EXPECT_EQ(a->GetFacetVertexSize(), -1.0);
    EXPECT_TRUE(a->IsDrawPointSetGridAsVoxel());
    EXPECT_EQ(a->GetPointSetNormalSize(), 10.0);
    EXPECT_EQ(a->GetRenderMeshDistTol(), 0.05);
    // Colours are compared as packed integers, so red, green, blue and alpha must all match at
    // once.
    EXPECT_EQ(static_cast<unsigned int>(a->GetVoxelSegmentBorderColor()),
              static_cast<unsigned int>(ON_Color(255, 0, 0, 127)));
    EXPECT_EQ(a->GetDrawSliceType(), Ky::Slice::Type(2));
    EXPECT_EQ(a->GetDrawSliceRasterImage3DPlane().second, Ky::Slice::Axis(2));
    EXPECT_EQ(a->GetSliceShapeType(), Ky::Slice::ShapeType(0));

    a->SetShowFacetEdges(true);
    EXPECT_FALSE(a->IsEqual(b));
    a->SetShowFacetEdges(false);
    EXPECT_TRUE(a->IsEqual(b));

    // One change of each kind of field makes them differ; putting it back makes them equal again.
    struct Case {
        const char* name;
        // An undo has to put back the exact default. A value that is only close would fail the
        // second comparison of its own case and the first state of the next one.
        std::function<void(KyvModelDrawerStatus&)> change, undo;
    };
    const Case cases[] = {
        {"double", [](auto& s) { s.SetPointSetSize(2.0); }, [](auto& s) { s.SetPointSetSize(1.0); }},
        {"colour", [](auto& s) { s.SetVoxelSegmentBorderColor(ON_Color(255, 0, 0, 128)); },
         [](auto& s) { s.SetVoxelSegmentBorderColor(ON_Color(255, 0, 0, 127)); }},
        {"plane",
         [](auto& s) {
             // Plane and axis go through one setter. This case changes the plane and repeats the
             // default axis, and the axis case does the reverse, so each half of the pair is shown
             // to take part in the comparison. The default plane is the one built from a zero
             // origin and a zero normal.
             s.SetDrawSliceRasterImage3DPlane(ON_Plane(ON_3dPoint(0, 0, 1), ON_3dVector(0, 0, 1)), Ky::Slice::Axis(2));
         },
         [](auto& s) {
             s.SetDrawSliceRasterImage3DPlane(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 0)), Ky::Slice::Axis(2));
         }},
        {"axis",
         [](auto& s) {
             s.SetDrawSliceRasterImage3DPlane(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 0)), Ky::Slice::Axis(1));
         },
         [](auto& s) {
             s.SetDrawSliceRasterImage3DPlane(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 0)), Ky::Slice::Axis(2));
         }},
        {"enum", [](auto& s) { s.SetSliceShapeType(Ky::Slice::ShapeType(1)); },
         [](auto& s) { s.SetSliceShapeType(Ky::Slice::ShapeType(0)); }},
        {"last bool", [](auto& s) { s.SetVolumeRenderingLiniear(false); },
         [](auto& s) { s.SetVolumeRenderingLiniear(true); }},
    };
    for (const Case& c : cases) {
        c.change(*a);
        EXPECT_FALSE(a->IsEqual(b)) << c.name;
        c.undo(*a);
        EXPECT_TRUE(a->IsEqual(b)) << c.name;
    }
    // Counters only move forward.
    a->IncScreeningOperatorCount();
    // A counter has no undo, so the two statuses stay different from here on. A check that needs
    // them equal must go above this step.
    EXPECT_FALSE(a->IsEqual(b));
}

TEST(DrawerStatus, CloneAndSetStatusCopy)
{
    const auto drawer = MakeDrawer();
    // The clone is a separate object holding the state of this moment. The switch set next reaches
    // the drawer's status but not the clone.
    const auto before = drawer->CloneStatus();
    EXPECT_NE(before.get(), drawer->GetStatus().get());
    drawer->SetShowNormalVectors(true);
    EXPECT_FALSE(before->IsEqual(drawer->GetStatus()));
    EXPECT_FALSE(before->IsShowNormalVectors());

    // The drawer keeps a copy: later changes of the argument do not reach it.
    const auto mine = std::make_shared<KyvModelDrawerStatus>();
    // This pointer is taken while normal vectors are on. SetStatus puts a new object in place
    // rather than writing into the current one, so the pointer still shows them on afterwards,
    // while the drawer follows the defaults of the new status.
    const auto held = drawer->GetStatus();
    EXPECT_TRUE(drawer->SetStatus(mine));
    EXPECT_NE(drawer->GetStatus().get(), mine.get());
    mine->SetShowFacetEdges(true);
    EXPECT_FALSE(drawer->IsShowFacetEdges());
    // A pointer taken before keeps seeing the old object.
    EXPECT_TRUE(held->IsShowNormalVectors());
    EXPECT_FALSE(drawer->IsShowNormalVectors());
}

TEST(DrawerStatus, IdenticalTablesAndSharedSettingsMoveTheirCounters)
{
    const auto drawer = MakeDrawer();
    auto before = drawer->CloneStatus();
    // The table's contents do not change here, yet its counter moves by one. The setter counts
    // calls and does not compare tables, so setting an equal table still marks the status as
    // changed.
    drawer->SetSegmentColorTable(drawer->GetSegmentColorTable());
    EXPECT_FALSE(before->IsEqual(drawer->GetStatus()));
    EXPECT_EQ(drawer->GetStatus()->GetSegmentColorTableCount(), before->GetSegmentColorTableCount() + 1);

    struct Case {
        const char* name;
        std::function<void()> set;
        // Each case names the counter it expects to move. Several cases share the general change
        // counter, which is why the loop takes a fresh clone each time and expects exactly one
        // step from it.
        std::function<std::uint64_t(const KyvModelDrawerStatus&)> counter;
    };
    const Case cases[] = {
        {"volume table", [&] { drawer->SetVolumeColorTable(drawer->GetVolumeColorTable()); },
         [](auto& s) { return s.GetVolumeColorTableCount(); }},
        {"default volume table", [&] { drawer->SetDefaultVolumeColorTable(); },
         [](auto& s) { return s.GetVolumeColorTableCount(); }},
        {"quantizer", [&] { drawer->SetVoxelQuantizer(nullptr); }, [](auto& s) { return s.GetChangedCount(); }},
        {"blender", [&] { drawer->SetVoxelBlender(std::make_shared<Ky::VoxelElementBlender>()); },
         [](auto& s) { return s.GetChangedCount(); }},
        {"changed", [&] { drawer->IncChangedStatus(); }, [](auto& s) { return s.GetChangedCount(); }},
        {"sampler", [&] { drawer->SetSegmentSamplerForSlice(nullptr); },
         [](auto& s) { return s.GetSegmentSamplerCount(); }},
        {"screening operator", [&] { drawer->SetScreeningOperator(nullptr); },
         [](auto& s) { return s.GetScreeningOperatorCount(); }},
    };
    for (const Case& c : cases) {
        // The clone must be taken before the setter runs; afterwards it would already contain the
        // new count.
        before = drawer->CloneStatus();
        c.set();
        EXPECT_EQ(c.counter(*drawer->GetStatus()), c.counter(*before) + 1) << c.name;
        EXPECT_FALSE(before->IsEqual(drawer->GetStatus())) << c.name;
    }
    // The permission and the layer number are the drawer's own: no counter moves.
    before = drawer->CloneStatus();
    // Both values are kept outside the status, so a status comparison cannot reveal that they
    // changed. Code that depends on them has to ask the drawer.
    drawer->SetScreeningPermission(false);
    drawer->SetVoxelLayerNum(5);
    EXPECT_TRUE(before->IsEqual(drawer->GetStatus()));
    EXPECT_EQ(drawer->GetVoxelLayerNum(), 5u);
}

TEST(DrawerStatus, ScreeningNeedsThePermission)
{
    const auto drawer = MakeDrawer();
    EXPECT_FALSE(drawer->IsScreening());
    drawer->SetScreeningPermission(false);
    // The request is stored in the status even without permission, and the drawer reports
    // screening only when both are set. Granting permission later therefore brings screening on
    // without a second SetScreening call.
    drawer->SetScreening(true);
    EXPECT_FALSE(drawer->IsScreening());
    EXPECT_TRUE(drawer->GetStatus()->IsScreening());
    drawer->SetScreeningPermission(true);
    EXPECT_TRUE(drawer->IsScreening());
}

TEST(DrawerStatus, NewDrawerHoldsZeroTablesUntilInitialize)
{
    const auto drawer = std::make_shared<KyvModelDrawer>();
    // The last entry is checked, so the table is zeroed over its full length of 65536 entries. The
    // status, texture manager and quantizer are null at this stage, while the blender already
    // exists.
    EXPECT_EQ(static_cast<unsigned int>(drawer->GetVolumeColorTable()[65535]), 0u);
    EXPECT_EQ(drawer->GetStatus(), nullptr);
    EXPECT_EQ(drawer->GetTextureManager(), nullptr);
    EXPECT_EQ(drawer->GetVoxelQuantizer(), nullptr);
    ASSERT_NE(drawer->GetVoxelBlender(), nullptr);
    EXPECT_EQ(drawer->GetVoxelLayerNum(), 1000u);
    EXPECT_EQ(drawer->GetDrawID(), 1u);
    drawer->Initialize();
    EXPECT_NE(drawer->GetTextureManager(), nullptr);
    // Each default table moved its counter once.
    EXPECT_EQ(drawer->GetStatus()->GetVolumeColorTableCount(), 2u);
    EXPECT_EQ(drawer->GetStatus()->GetSegmentColorTableCount(), 2u);
}

TEST(SegmentColors, DefaultTables)
{
    const auto drawer = MakeDrawer();
    const auto& volume = drawer->GetVolumeColorTable();
    // The volume entries checked here follow index / 256, used alike for grey and alpha: 65535
    // gives 255, 255 gives 0 and 256 gives 1.
    EXPECT_EQ(static_cast<unsigned int>(volume[65535]), static_cast<unsigned int>(ON_Color(255, 255, 255, 255)));
    EXPECT_EQ(static_cast<unsigned int>(volume[255]), static_cast<unsigned int>(ON_Color(0, 0, 0, 0)));
    EXPECT_EQ(static_cast<unsigned int>(volume[256]), static_cast<unsigned int>(ON_Color(1, 1, 1, 1)));
    const auto& segment = drawer->GetSegmentColorTable();
    // The segment table repeats every 256 entries: 256 equals entry 0, and so does 65535 - 255 =
    // 65280, which is 255 * 256.
    EXPECT_EQ(static_cast<unsigned int>(segment[0]), static_cast<unsigned int>(segment[256]));
    EXPECT_EQ(static_cast<unsigned int>(segment[0]), static_cast<unsigned int>(ON_Color(255, 0, 0, 250)));
    EXPECT_EQ(static_cast<unsigned int>(segment[65535 - 255]), static_cast<unsigned int>(segment[0]));
    // Entry 1: hue 7 pi / 8, saturation 1, value 1.
    ON_Color one;
    one.SetHSV(7 * ON_PI / 8, 1.0, 1.0);
    one.SetAlpha(250);
    EXPECT_EQ(static_cast<unsigned int>(segment[1]), static_cast<unsigned int>(one));
    // The alpha of a segment entry is a code, not a plain opacity. As the decoding test shows, 250
    // stands for the segment's own colour at opacity 1.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(segment[i].Alpha(), 250) << i;
}

TEST(SegmentColors, DecodingByCode)
{
    const ON_Color volume(10, 20, 30, 77);
    const ON_Color rgb(200, 100, 50, 0);
    // The code travels in the alpha channel of the segment colour, beside its red, green and blue.
    auto segment = [&](int code) { return ON_Color(rgb.Red(), rgb.Green(), rgb.Blue(), code); };
    auto withAlpha = [](ON_Color c, double fraction) {
        c.SetFractionalAlpha(fraction);
        return static_cast<unsigned int>(c);
    };
    struct Case {
        int code;
        unsigned int expected;
    };
    // Codes 40 to 140 keep the volume colour at opacity (code - 40) / 100, and 150 to 250 take the
    // segment colour at (code - 150) / 100; 180 gives 0.30. Code 141 returns the volume colour
    // unchanged, and 251 gives the segment colour the volume's alpha, 77. At opacity zero, codes
    // 40 and 150, the whole result is 0, colour channels included.
    const Case cases[] = {
        {40, 0u},
        {150, 0u},
        {141, static_cast<unsigned int>(volume)},
        {251, static_cast<unsigned int>(ON_Color(200, 100, 50, 77))},
        {41, withAlpha(volume, 0.01)},
        {140, withAlpha(volume, 1.0)},
        {151, withAlpha(segment(0), 0.01)},
        {180, withAlpha(segment(0), 0.30)},
        {250, withAlpha(segment(0), 1.0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<unsigned int>(KyvModelDrawer::DecodeSegmentColor(volume, segment(c.code))), c.expected)
            << c.code;
    // These codes border the valid ranges: below 40, between 141 and 150, and above 251. Each must
    // throw; arriving at the line after the call is reported as a failure.
    for (int code : {0, 39, 142, 149, 252, 255}) {
        try {
            KyvModelDrawer::DecodeSegmentColor(volume, segment(code));
            ADD_FAILURE() << code;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "invalid segment color encoding") << code;
        }
    }
}

TEST(SegmentColors, Encoding)
{
    const unsigned long rgb = 0x00326496;  // red 0x96, green 0x64, blue 0x32
    struct Case {
        unsigned char display, opacityType, opacity;
        int code;
    };
    // Display 0 starts from code 40 and display 1 from 150, each adding the opacity: 40 + 30 = 70
    // and 150 + 30 = 180. Opacity type 0 ignores the opacity and gives 141 or 251. Display 2 gives
    // 40 whatever the rest, so even opacity type 9 is accepted there.
    const Case cases[] = {{0, 0, 77, 141}, {0, 1, 30, 70}, {0, 1, 0, 40}, {1, 0, 9, 251},
                          {1, 1, 30, 180}, {2, 9, 55, 40}, {2, 0, 0, 40}};
    for (const Case& c : cases) {
        const ON_Color color = KyvModelDrawer::EncodeSegmentColor(rgb, c.display, c.opacityType, c.opacity);
        EXPECT_EQ(color.Red(), 0x96);
        EXPECT_EQ(color.Green(), 0x64);
        EXPECT_EQ(color.Blue(), 0x32);
        EXPECT_EQ(color.Alpha(), c.code) << int(c.display) << " " << int(c.opacityType);
    }
    // Returns the text of the exception, or an empty string if nothing was thrown, so a missing
    // exception shows up as a text mismatch in the comparisons below.
    auto message = [&](unsigned char display, unsigned char opacityType) {
        try {
            KyvModelDrawer::EncodeSegmentColor(rgb, display, opacityType, 10);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message(3, 0), "invalid segment display type");
    EXPECT_EQ(message(0, 2), "invalid segment opacity type");
    EXPECT_EQ(message(1, 2), "invalid segment opacity type");
    // A hidden segment (0, 1, 0) decodes like code 40.
    const ON_Color hidden = KyvModelDrawer::EncodeSegmentColor(rgb, 0, 1, 0);
    EXPECT_EQ(static_cast<unsigned int>(KyvModelDrawer::DecodeSegmentColor(ON_Color(1, 2, 3, 4), hidden)), 0u);
    EXPECT_EQ(static_cast<unsigned int>(KyvModelDrawer::GetOctreeLinesColor()),
              static_cast<unsigned int>(ON_Color(255, 255, 255, 60)));
    EXPECT_EQ(KyvModelDrawer::GetOctreeLinesWidth(), 1.0f);
}

// A blender that reports which slot was called: the slot order is what the slice kernels rely on.
class CountingBlender : public Ky::VoxelElementBlender {
public:
    using VoxelElementBlender::Blend;
    // The sum of the channels can be told apart from channel 0, which the base returns. Declaring
    // one Blend here would hide the other overloads, so the using declaration above is needed to
    // call them through this class.
    float Blend(const Ky::VoxelElement<float, 3>& e) const override { return e[0] + e[1] + e[2]; }
    std::uint64_t GetChangedCount() const override { return 7; }
};

TEST(ElementBlender, BaseTakesChannelZeroAndOverridesReplaceOneSlot)
{
    const Ky::VoxelElementBlender base;
    EXPECT_EQ(base.GetChangedCount(), 0u);
    Ky::VoxelElement<float, 3> f3;
    // The channels differ, so a blender that took another one or an average would not return 1.5.
    // The 65535 below likewise shows that the largest 16-bit value passes through unchanged.
    f3[0] = 1.5f, f3[1] = 2.0f, f3[2] = 4.0f;
    Ky::VoxelElement<unsigned short, 16> s16;
    s16[0] = 65535, s16[15] = 3;
    Ky::VoxelElement<unsigned char, 2> c2;
    c2[0] = 9, c2[1] = 200;
    EXPECT_EQ(base.Blend(f3), 1.5f);
    EXPECT_EQ(base.Blend(s16), 65535);
    EXPECT_EQ(base.Blend(c2), 9);
    EXPECT_EQ(base.Blend(Ky::VoxelElement<float, 1>(0.25f)), 0.25f);
    EXPECT_EQ(base.Blend(static_cast<unsigned char>(17)), 17);

    const CountingBlender counting;
    // Calls go through the base type, as a caller holding any blender would make them. The
    // three-float element reaches the override, 1.5 + 2 + 4 = 7.5, while the two-byte element
    // still gets the base's channel 0.
    const Ky::VoxelElementBlender& asBase = counting;
    EXPECT_EQ(asBase.Blend(f3), 7.5f);
    EXPECT_EQ(asBase.Blend(c2), 9);
    EXPECT_EQ(asBase.GetChangedCount(), 7u);
}

}  // namespace

namespace {

// A drawer of its own overriding the portion slot, as the interaction tests do.
class PortionDrawer : public Ky::KyvModelDrawer {
public:
    // Records what arrived and creates nothing. The shape is ignored, which is why the test can
    // pass null for it.
    Portion OnCreateShapeSelectionPortion(boost::intrusive_ptr<Ky::KymShape>, const std::vector<unsigned>& ids,
                                          const Ky::KycPickFilter& filter) override
    {
        seen = ids.size();
        mesh = filter.m_bMesh;
        return nullptr;
    }
    std::size_t seen = 0;
    // Starts as false, so a true value after the call can only have come from the filter.
    bool mesh = false;
};

TEST(DrawerSelectionSlots, LabelColorsAndAnOverriddenPortionSlot)
{
    auto drawer = std::make_shared<PortionDrawer>();
    drawer->Initialize();
    const Ky::KyvSelectionInfo info;
    std::array<float, 4> back{}, text{};
    drawer->GetHighlightedElementTextColor(info, back, text);
    EXPECT_EQ(back, (std::array<float, 4>{0, 0, 0, 0.5f}));
    EXPECT_EQ(text, (std::array<float, 4>{1, 1, 1, 1}));
    // The height is passed by reference. Since the base makes no text for the label, it must come
    // back with the caller's value.
    int height = 17;
    EXPECT_EQ(drawer->CreateHighligtedElementText(info, false, height), L"");
    EXPECT_EQ(height, 17);
    // Calling through the base reference shows that the slot is virtual: the override is reached
    // and sees all three ids.
    Ky::KyvModelDrawer& base = *drawer;
    const Ky::KycPickFilter filter;
    EXPECT_EQ(base.OnCreateShapeSelectionPortion(nullptr, {1, 2, 3}, filter), nullptr);
    EXPECT_EQ(drawer->seen, 3u);
    EXPECT_TRUE(drawer->mesh);
    // The qualified name bypasses virtual dispatch and runs the base's own mesh slot, which yields
    // no portion.
    EXPECT_EQ(drawer->Ky::KyvModelDrawer::OnCreateMeshSelectionPortion(nullptr, {1}, filter), nullptr);
}

}  // namespace
