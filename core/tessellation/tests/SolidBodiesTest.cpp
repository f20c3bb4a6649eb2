/*
 * Builds bodies at three sizes, placed off the origin, and puts each mesh through the shared solid
 * checks, so a tolerance that fails to scale with the body shows up.
 */
#include <gtest/gtest.h>

#include <kymodel/KymModel.h>

#include "TessellationFixture.h"

using namespace KyTessellationTest;

TEST(SolidTessellation, EverySolidIsClosedOnTheSurfaceAndOfTheRightArea)
{
    auto model = Ky::KymModel::CreateModel();
    for (const double size : {1.0, 37.5, 0.02}) {
        for (const KyTest::SolidBody& solid :
             KyTest::MakeSolidSet(*model, size, ON_3dVector(3 * size, -size, 11 * size))) {
            // The area bounds in ExpectSoundSolidMesh use this same d.
            const double d = 0.0002 * solid.size;
            const auto shape = solid.body->Tessellate(d, kCreaseAngle, kCurveTole, nullptr);
            ASSERT_TRUE(shape) << solid.name;
            const auto* mesh = dynamic_cast<const Ky::KyaMeshBody*>(shape->GetPrimitive().get());
            ASSERT_TRUE(mesh);
            ExpectSoundSolidMesh(solid, *mesh, d);
        }
    }
}
