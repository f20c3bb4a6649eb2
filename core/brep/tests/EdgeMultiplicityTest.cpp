/*
 * Checks how edges are sorted by the trimming edges that use them: one use makes an edge free, two
 * uses in the same direction or three uses make it a fault of another kind, and two opposite uses
 * are fine. Hand-built bodies pin down each case, and sample bodies are classified before and
 * after their edges are merged. Other tests cover which bodies of a model are collected for the
 * check and the messages that report the result in English and Japanese.
 */
#include <kybrep/EdgeMultiplicity.h>
#include <kybrep/KyaEdgeMerger.h>
#include <kymodel/KymInstance.h>
#include <kytest/BrepBodies.h>
#include <kytest/ScopedLanguage.h>
#include <kytest/TestData.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "BrepTestModel.h"
#include "PolyhedronBodies.h"

namespace {

using namespace KyBrepTest;
using Bodies = std::vector<intrusive_ptr<Ky::KymBody>>;

using KyTest::ScopedLanguage;

TEST(EdgeMultiplicity, ClosedBoxHasNoFault)
{
    auto model = Ky::KymModel::CreateModel();
    Polyhedron box;
    AddBox(*model, box);
    // Each box edge is shared by two faces that run along it in opposite directions, so it lands
    // in none of the three lists.
    EXPECT_TRUE(Ky::ClassifyEdgeMultiplicity({box.body}).IsEmpty());
    EXPECT_TRUE(Ky::ClassifyEdgeMultiplicity({}).IsEmpty());
}

TEST(EdgeMultiplicity, FreeSameDirectionAndMultipleEdges)
{
    auto model = Ky::KymModel::CreateModel();
    // One open square face: four edges used once each.
    Polyhedron square;
    AddFaces(*model, square, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    auto const result = Ky::ClassifyEdgeMultiplicity({square.body});
    EXPECT_EQ(result.freeEdges.size(), 4u);
    EXPECT_TRUE(result.sameDirectionEdges.empty());
    EXPECT_TRUE(result.multipleEdges.empty());
    // In address order.
    EXPECT_TRUE(std::is_sorted(result.freeEdges.begin(), result.freeEdges.end()));

    // The three edges below join the same two vertices but are separate objects. Uses are counted
    // per edge object, so edges with equal ends do not add up.
    auto body = model->Create<Ky::KymBody>();
    auto v0 = MakeVertex(*model, {0, 0, 0}), v1 = MakeVertex(*model, {1, 0, 0});
    auto same = MakeEdge(*model, v0, v1, nullptr);
    AddTrim(*model, *body, same, false);
    AddTrim(*model, *body, same, false);
    auto opposite = MakeEdge(*model, v0, v1, nullptr);
    AddTrim(*model, *body, opposite, false);
    AddTrim(*model, *body, opposite, true);
    auto triple = MakeEdge(*model, v0, v1, nullptr);
    // The flags are false, true, false. Two of the three uses run the same way, yet the edge is
    // expected only among the multiple edges, not among the same-direction ones.
    for (int k = 0; k < 3; ++k) AddTrim(*model, *body, triple, k == 1);
    // A body listed twice is classified twice.
    auto const twice = Ky::ClassifyEdgeMultiplicity({body, body});
    EXPECT_TRUE(twice.freeEdges.empty());
    EXPECT_EQ(twice.sameDirectionEdges, (std::vector{same, same}));
    EXPECT_EQ(twice.multipleEdges, (std::vector{triple, triple}));
}

TEST(EdgeMultiplicity, BodiesToCheckFollowVisibleInstances)
{
    auto model = Ky::KymModel::CreateModel();
    auto top = model->GetRootInstance()->GetChildAssembly();
    auto body = model->Create<Ky::KymBody>();
    // Each placement refers to the same body, so the collected list is expected to repeat it once
    // per visible instance.
    auto place = [&](intrusive_ptr<Ky::KymAssembly> into, bool visible) {
        auto instance = model->Create<Ky::KymInstance>();
        instance->SetChildBody(body);
        instance->SetVisible(visible);
        into->AddChildInstance(instance, false);
    };
    place(top, true);
    place(top, false);
    place(top, true);
    const Bodies bodies = Ky::CollectBodiesToCheck(model);
    // The work body, then the two visible placements; the invisible one is skipped.
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[1], body);
    EXPECT_EQ(bodies[2], body);
    // Hiding the root instance empties the whole list, the work body included.
    model->GetRootInstance()->SetVisible(false);
    EXPECT_TRUE(Ky::CollectBodiesToCheck(model).empty());
}

TEST(EdgeMultiplicity, MergedSolidSamplesHaveNoFault)
{
    const auto files = KyTest::BrepSampleFiles();
    if (files.empty()) GTEST_SKIP() << "no 3dm samples in " << KyTest::TestDataDir();
    size_t solids = 0;
    for (auto const& file : files) {
        auto model = Ky::KymModel::CreateModel();
        for (auto const& sample : KyTest::LoadBrepBodiesWithEdgePerTrim(*model, file)) {
            SCOPED_TRACE(sample.name);
            // Before merging, every edge of the sample is used once.
            const auto before = Ky::ClassifyEdgeMultiplicity({sample.body});
            EXPECT_FALSE(before.freeEdges.empty());
            // The merger works on the body in place, so the free edges have to be checked before
            // this call.
            Ky::KyaEdgeMerger(0.01, 8.0)(sample.body);
            // A sample that is not a solid may rightly keep free edges after merging, so only
            // solids go on to the strict checks.
            if (!sample.factSolid) continue;
            ++solids;
            const auto after = Ky::ClassifyEdgeMultiplicity({sample.body});
            EXPECT_TRUE(after.freeEdges.empty());
            EXPECT_TRUE(after.sameDirectionEdges.empty());
            EXPECT_TRUE(after.multipleEdges.empty());
        }
    }
    // Without this count the test would pass even if no sample were a solid and the checks after
    // merging never ran.
    EXPECT_GT(solids, 0u);
}

TEST(EdgeMultiplicity, MessagesInBothLanguages)
{
    {
        // The inner block ends this object's life before the Japanese one is created, so the two
        // language settings never overlap.
        ScopedLanguage english(kywin32::kLangEnglish);
        EXPECT_EQ(Ky::LoadTopologyCheckString(Ky::IDS_KYX_NO_TOPOLOGY_FAULT),
                  L"No free edges and multipled edges found.");
        EXPECT_EQ(Ky::EdgeListMessageFormat(Ky::IDS_KYX_FREE_EDGES_FOUND),
                  L"%d Free edges found.\nPress Enter to continue. Press ESC to exit.");
        EXPECT_EQ(Ky::FormatEdgeListMessage(Ky::IDS_KYX_FREE_EDGES_FOUND, 4),
                  L"4 Free edges found.\nPress Enter to continue. Press ESC to exit.");
        EXPECT_EQ(
            Ky::FormatEdgeListMessage(Ky::IDS_KYX_SAME_DIRECTION_EDGES_FOUND, 2),
            L"2  edges found which used to twice toward same direction.\nPress Enter to continue. Press ESC to exit.");
        EXPECT_EQ(Ky::FormatEdgeListMessage(Ky::IDS_KYX_MULTIPLE_EDGES_FOUND, 12),
                  L"12 multiple edges found.\nPress Enter to continue. Press ESC to exit.");
    }
    ScopedLanguage japanese(kywin32::kLangJapanese);
    for (unsigned id :
         {Ky::IDS_KYX_NO_TOPOLOGY_FAULT, Ky::IDS_KYX_FREE_EDGES_FOUND, Ky::IDS_KYX_SAME_DIRECTION_EDGES_FOUND,
          Ky::IDS_KYX_MULTIPLE_EDGES_FOUND, Ky::IDS_KYX_PRESS_ENTER_OR_ESC}) {
        const std::wstring text = Ky::LoadTopologyCheckString(id);
        EXPECT_FALSE(text.empty()) << id;
        // Finding the English word here would mean that an English text was loaded under the
        // Japanese setting.
        EXPECT_EQ(text.find(L"edges"), std::wstring::npos) << id;
    }
    EXPECT_EQ(Ky::FormatEdgeListMessage(Ky::IDS_KYX_FREE_EDGES_FOUND, 4),
              L"4 本のフリーエッジが見つかりました。\nEnter キーで続行、ESC キーで終了します。");
}

}  // namespace
