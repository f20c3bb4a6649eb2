#include <gtest/gtest.h>

#include <kybrep/KyaEdgeMerger.h>
#include <kygeometry/DelaunayTriangulator.h>
#include <kymodel/KymModel.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TessellationFixture.h"
#include "kytest/BrepBodies.h"
#include "kytest/TestData.h"

using namespace KyTessellationTest;

namespace {

// The end faces of the two gears of the gearbox samples have trim curves that cross in the file: the bore circle
// (radius 10 about (77, 50) on the pinion, radius 14 about (177, 50) on the gear) runs through straight trims of
// the tooth outline. Those faces cannot be meshed and are reported as such; by face index in the B-rep.
std::vector<int> KnownCrossedFaces(const std::string& name)
{
    if (name == "gearbox-v4.3dm object 3" || name == "gearbox-v7.3dm object 3") return {61, 62};
    if (name == "gearbox-v4.3dm object 7" || name == "gearbox-v7.3dm object 7") return {151, 152};
    return {};
}

}  // namespace

// At the program's seed and 15 more: a face must not mesh or fail by the order its points go in.
TEST(RealBrepTessellation, EveryBodyOfTheTestFilesTessellatesWholeAndSolidsClose)
{
    auto files = KyTest::AllVersionSampleFiles();
    if (files.empty()) GTEST_SKIP() << "no 3dm test data";
    // The build's own sample assembly too.
    ASSERT_TRUE(std::filesystem::exists(KY_SAMPLE_3DM));
    files.emplace_back(KY_SAMPLE_3DM);
    struct SeedReset {
        ~SeedReset() { Ky::DelaunayTriangulator::DelaunayTriangulator::SeedShuffle(0); }
    } reset;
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
        for (const auto& b : breps) Ky::KyaEdgeMerger(d, kCurveTole)(b.body);
        for (std::uint32_t seed = 0; seed < 16; ++seed) {
            Ky::DelaunayTriangulator::DelaunayTriangulator::SeedShuffle(seed);
            for (const auto& b : breps) {
                SCOPED_TRACE(b.name + " seed " + std::to_string(seed));
                RecordingObserver observer;
                const auto shape = b.body->Tessellate(d, kCreaseAngle, kCurveTole, &observer);
                ASSERT_TRUE(shape);
                const auto& mesh = dynamic_cast<const Ky::KyaMeshBody&>(*shape->GetPrimitive());
                const auto faces = FacesOf(*b.body);
                const std::vector<int> crossing = KnownCrossedFaces(b.name);
                std::vector<std::pair<int, int>> missing;
                for (size_t i = 0; i < faces.size(); ++i)
                    if (!mesh.GetTessellatedFace(faces[i]))
                        missing.emplace_back(static_cast<int>(i), Ky::KyaMeshFace::LoopIntersected);
                // Every face has its mesh but those whose trims cross, and each face left out is told with its reason.
                EXPECT_EQ(observer.failures, missing);
                for (const auto& [index, status] : missing)
                    EXPECT_NE(std::find(crossing.begin(), crossing.end(), index), crossing.end())
                        << "face " << index << " without mesh";
                ++bodies;
                // A solid with a face left out is open there.
                if (!missing.empty()) {
                    ++crossed;
                    continue;
                }
                if (!b.factSolid) continue;
                ++solids;
                std::vector<std::pair<size_t, size_t>> freeEdges;
                mesh.GetFreeEdges(freeEdges);
                EXPECT_TRUE(freeEdges.empty()) << freeEdges.size() << " free edges of a solid";
            }
        }
    }
    EXPECT_GT(bodies, 0u);
    RecordProperty("crossed", static_cast<int>(crossed));
    RecordProperty("bodies", static_cast<int>(bodies));
    RecordProperty("solids", static_cast<int>(solids));
}
