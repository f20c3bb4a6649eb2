#include <kybrep/UVLoopValidation.h>
#include <kymodel/KymFace.h>
#include <kytest/BrepBodies.h>
#include <kytest/TestData.h>

#include <gtest/gtest.h>

namespace {

// Every loop of the sample B-reps is a fine UV loop at ten times the file's tolerance, the first loop
// of each face as its outer loop. That holds also on the surfaces whose NURBS form has another
// parameterization than the file's surface (GetNurbForm giving 2: the samples' full-turn revolved
// surfaces). Their trims all run along the sides of the domain: on the seams both parameterizations
// agree, and along an angle iso-curve a shifted angle only moves a sample along its own edge, which the
// nearest-point test does not see.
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
                    EXPECT_TRUE(fine) << "face " << faceIndex - 1 << " loop " << loopIndex << " form " << form;
                    ++checked;
                    reparameterized += form == 2 ? 1 : 0;
                    outer = false;
                    ++loopIndex;
                }
            }
        }
    }
    EXPECT_GT(checked, 0u);
    RecordProperty("loops_checked", static_cast<int>(checked));
    RecordProperty("loops_on_reparameterized_surfaces", static_cast<int>(reparameterized));
}

}  // namespace
