#include <gtest/gtest.h>

#include <kybrep/KyaEdgeMerger.h>
#include <kymodel/KymModel.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TessellationFixture.h"
#include "kytest/BrepBodies.h"
#include "kytest/TestData.h"

using namespace KyTessellationTest;

namespace {

// The end faces of the two gears of the gearbox samples have an outer loop of which a part runs inside their bore
// (in the file's own trim curves), so the two loops cross: those faces cannot be meshed, and their neighbours
// keep open borders there.
bool IsKnownCrossedBody(const std::string& name)
{
    for (const char* known : {"gearbox-v4.3dm object 3", "gearbox-v4.3dm object 7", "gearbox-v7.3dm object 3",
                              "gearbox-v7.3dm object 7"})
        if (name == known) return true;
    return false;
}

}  // namespace

TEST(RealBrepTessellation, EveryBodyOfTheTestFilesTessellatesWholeAndSolidsClose)
{
    const auto files = KyTest::AllVersionSampleFiles();
    if (files.empty()) GTEST_SKIP() << "no 3dm test data";
    size_t bodies = 0, solids = 0, crossed = 0;
    for (const auto& file : files) {
        auto model = Ky::KymModel::CreateModel();
        const auto breps = KyTest::LoadBrepBodiesWithEdgePerTrim(*model, file);
        if (breps.empty()) continue;
        // The program's values: from the box of the whole model.
        ON_BoundingBox box;
        for (const auto& b : breps) {
            ON_BoundingBox bodyBox;
            if (b.body->GetBoundingBox(bodyBox, false, false)) box.Union(bodyBox);
        }
        const ON_3dVector sides = box.Diagonal();
        const double d = 0.0002 * std::max({sides.x, sides.y, sides.z});
        for (const auto& b : breps) {
            SCOPED_TRACE(b.name);
            Ky::KyaEdgeMerger(d, kCurveTole)(b.body);
            RecordingObserver observer;
            const auto shape = b.body->Tessellate(d, kCreaseAngle, kCurveTole, &observer);
            if (IsKnownCrossedBody(b.name)) {
                EXPECT_TRUE(shape);
                ++crossed;
                continue;
            }
            EXPECT_TRUE(observer.messages.empty()) << observer.messages.size() << " faces failed";
            ASSERT_TRUE(shape);
            const auto& mesh = dynamic_cast<const Ky::KyaMeshBody&>(*shape->GetPrimitive());
            const auto faces = FacesOf(*b.body);
            for (Ky::KymFace* face : faces) EXPECT_TRUE(mesh.GetTessellatedFace(face)) << "a face without mesh";
            ++bodies;
            if (!b.factSolid) continue;
            ++solids;
            std::vector<std::pair<size_t, size_t>> freeEdges;
            mesh.GetFreeEdges(freeEdges);
            EXPECT_TRUE(freeEdges.empty()) << freeEdges.size() << " free edges of a solid";
        }
    }
    EXPECT_GT(bodies, 0u);
    RecordProperty("crossed", static_cast<int>(crossed));
    RecordProperty("bodies", static_cast<int>(bodies));
    RecordProperty("solids", static_cast<int>(solids));
}
