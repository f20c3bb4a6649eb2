#include <kybrep/UVLoopValidation.h>
#include <kytest/BrepBodies.h>
#include <kytest/TestData.h>
#include <kymodel/KymFace.h>

#include <gtest/gtest.h>

namespace {

// Every loop of the sample B-reps is a fine UV loop at ten times the file's tolerance, the first loop
// of each face as its outer loop. A surface whose NURBS form has another parameterization (a revolved
// surface's, GetNurbForm giving 2) no longer matches the file's UV curves; its loops are only counted.
TEST(UVLoopSamples, EveryLoopIsFine)
{
    const auto files = KyTest::BrepSampleFiles();
    if (files.empty()) GTEST_SKIP() << "no 3dm samples in " << KyTest::TestDataDir();
    size_t checked = 0, reparameterized = 0;
    for (auto const& file : files) {
        auto model = Ky::KymModel::CreateModel();
        for (auto const& sample : KyTest::LoadBrepBodiesWithEdgePerTrim(*model, file)) {
            SCOPED_TRACE(sample.name);
            ASSERT_GT(sample.tolerance, 0.0);
            size_t faceIndex = 0;
            for (auto const& shape : sample.body->GetShapes()) {
                auto* face = dynamic_cast<Ky::KymFace*>(shape.get());
                if (!face) continue;
                const int form = sample.surfaceForms.at(faceIndex++);
                auto surface = face->GetSurface();
                ASSERT_TRUE(surface) << "face " << faceIndex - 1;
                auto const& nurbs = dynamic_cast<ON_NurbsSurface const&>(*surface->GetPrimitive());
                bool outer = true;
                size_t loopIndex = 0;
                for (auto const& loop : face->GetLoops()) {
                    const bool fine = Ky::IsFineUVLoop(10.0 * sample.tolerance, nurbs, outer, loop, 8.0);
                    if (form == 2) {
                        reparameterized += fine ? 0 : 1;
                    } else {
                        EXPECT_TRUE(fine) << "face " << faceIndex - 1 << " loop " << loopIndex;
                        ++checked;
                    }
                    outer = false;
                    ++loopIndex;
                }
            }
        }
    }
    EXPECT_GT(checked, 0u);
    RecordProperty("loops_checked", static_cast<int>(checked));
    RecordProperty("loops_on_reparameterized_surfaces_failing", static_cast<int>(reparameterized));
    std::cout << checked << " loops checked, " << reparameterized << " on reparameterized surfaces not fine\n";
}

}  // namespace
