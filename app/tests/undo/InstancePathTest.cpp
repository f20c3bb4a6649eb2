// A path's transforms compose with the outermost factor on the left: the innermost transform acts first.
#include <gtest/gtest.h>

#include <kymodel/KymModel.h>

#include "merovant/InstancePath.h"

namespace {

using Path = std::vector<boost::intrusive_ptr<Ky::KymInstance>>;

TEST(InstancePath, TheInnerTransformActsFirst)
{
    auto model = Ky::KymModel::CreateModel();
    auto turned = model->Create<Ky::KymInstance>(), shifted = model->Create<Ky::KymInstance>(),
         plain = model->Create<Ky::KymInstance>(), holder = model->Create<Ky::KymInstance>();
    // An assembly turned 90 degrees about Z over a sub-assembly shifted along X.
    turned->SetTransform(ON_Xform::RotationTransformation(ON_PI / 2, ON_3dVector::ZAxis, ON_3dPoint::Origin));
    shifted->SetTransform(ON_Xform::TranslationTransformation(10, 0, 0));
    holder->SetTransform(ON_Xform::TranslationTransformation(0, 0, 5));
    const ON_3dPoint p = ComposeInstancePath({turned, nullptr, plain, shifted}) * ON_3dPoint(1, 0, 0);
    // Shifted to (11, 0, 0) first, then turned onto the Y axis.
    EXPECT_NEAR(p.x, 0.0, 1e-12);
    EXPECT_NEAR(p.y, 11.0, 1e-12);
    EXPECT_NEAR(p.z, 0.0, 1e-12);
    const ON_3dPoint q = ComposeInstancePath({turned, shifted}, holder.get()) * ON_3dPoint(1, 0, 0);
    EXPECT_NEAR(q.y, 11.0, 1e-12);
    EXPECT_NEAR(q.z, 5.0, 1e-12);
    EXPECT_TRUE(ComposeInstancePath(Path{}).IsIdentity());
    EXPECT_TRUE(ComposeInstancePath({plain}, nullptr).IsIdentity());
}

}  // namespace
