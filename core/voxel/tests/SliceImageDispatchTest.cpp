// The tables of the volume-type and segment-type dispatch of the creator's images, the shape kinds, the
// failures of the image operations and the shapes' references.
#include <gtest/gtest.h>
#include <kyvoxel/KyaRasterSliceImageCreator.h>
#include <kyvoxel/SliceVolumeSetup.h>
#include <kyvoxel/Slicer.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ResolutionTestSupport.h"
#include "SliceImageTestSupport.h"

using namespace Ky;
using namespace KySliceImageTest;
using KyResolutionTest::RefusedVoxel;
using KySliceReference::TestDrawer;
using KySliceTest::OctreeScene;
using KySliceTest::PlaneZ;
using KySliceTest::RasterScene;
using KySliceTest::ShapeType;

namespace {

// What f throws, by kind: the message of a std::runtime_error, "bad_any_cast", "bad_cast"; "no error".
std::string FailureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const boost::bad_any_cast&) {
        return "bad_any_cast";
    } catch (const std::bad_cast&) {
        return "bad_cast";
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

// The four image operations on one shape, the plane ones through z = 0.5, each on a new creator whose caches
// stay empty when the request is refused above the kernels.
struct Operations {
    boost::intrusive_ptr<const KymRasterImage3D> image;

    std::vector<std::string> Failures() const
    {
        std::vector<std::string> failures;
        auto run = [&](const std::function<void(const KyaRasterSliceImageCreator&)>& f) {
            const KyaRasterSliceImageCreator creator;
            failures.push_back(FailureOf([&] { f(creator); }));
            if (failures.back() != "no error" && failures.back() != "unsupported gray conversion type") {
                EXPECT_FALSE(creator.GetSlicePositions()) << failures.back();
                EXPECT_EQ(creator.GetSliceCacheSize(), 0u) << failures.back();
            }
        };
        const boost::intrusive_ptr<const KymIVoxel> voxel = image;
        run([&](const auto& c) { c.GetRasterSliceGrayScaleImage(PlaneZ(0.5), false, voxel, ShapeType(0)); });
        run([&](const auto& c) { c.GetRasterSliceGrayScaleImage(2, 0, false, image, ShapeType(0)); });
        run([&](const auto& c) { c.GetRasterSliceColorImage(PlaneZ(0.5), false, voxel, &TestDrawer(), ShapeType(0)); });
        run([&](const auto& c) { c.GetRasterSliceColorImage(2, 0, false, image, &TestDrawer(), ShapeType(0)); });
        return failures;
    }
};

std::vector<std::string> Four(const std::string& failure)
{
    return {failure, failure, failure, failure};
}

struct VolumeCase {
    const char* what;
    std::function<std::shared_ptr<KyaAnyVoxel>()> volume;
    std::vector<std::string> failures;  // gray plane, gray axis, colour plane, colour axis
};

// A class derived from the raster image with a run-time class of its own.
class TaggedImage : public KymRasterImage3D {
    DECLARE_DYNAMIC(TaggedImage)
};
IMPLEMENT_DYNAMIC(TaggedImage, KymRasterImage3D)

// A raster image whose class chain skips the raster image class: a shape of no known kind.
class StrangerImage : public KymRasterImage3D {
    DECLARE_DYNAMIC(StrangerImage)
};
IMPLEMENT_DYNAMIC(StrangerImage, KymIVoxel)

template <class Image>
boost::intrusive_ptr<Image> NewImage(const Shape& shape)
{
    boost::intrusive_ptr<Image> image(new Image);
    image->SetAnyVolumes(KySliceTest::NamingVolume<unsigned short, 1>(shape));
    image->SetVectors(ON_3dVector(double(shape[0]), 0, 0), ON_3dVector(0, double(shape[1]), 0),
                      ON_3dVector(0, 0, double(shape[2])));
    return image;
}

}  // namespace

// Channel count first, then value size, then the typed class; no volume type is refused at this tier.
TEST(SliceImageDispatch, VolumeTypeTable)
{
    const std::string gray = "unsupported gray conversion type";
    const VolumeCase cases[] = {
        {"17 channels", [] { return std::make_shared<RefusedVoxel>(17, 1); }, Four("unsupported voxel channel")},
        {"17 channels of 8 bytes", [] { return std::make_shared<RefusedVoxel>(17, 8); },
         Four("unsupported voxel channel")},
        {"no channel", [] { return std::make_shared<RefusedVoxel>(0, 2); }, Four("unsupported voxel channel")},
        {"2 channels of 8 bytes", [] { return std::make_shared<RefusedVoxel>(2, 8); }, Four("unsupported voxel type")},
        {"1 channel of 3 bytes", [] { return std::make_shared<RefusedVoxel>(1, 3); }, Four("unsupported voxel type")},
        {"bytes of another class", [] { return std::make_shared<RefusedVoxel>(1, 1); }, Four("bad_cast")},
        {"floats of another class", [] { return std::make_shared<RefusedVoxel>(16, 4); }, Four("bad_cast")},
        {"no volume",
         [] { return std::shared_ptr<KyaAnyVoxel>(); },
         {"empty voxel", "bad_any_cast", "empty voxel", "bad_any_cast"}},
        {"unsigned short 3",
         [] {
             return ReferenceVoxel<unsigned short, 3>({2, 2, 2});
         },
         {gray, gray, "no error", "no error"}},
        {"float 16",
         [] {
             return ReferenceVoxel<float, 16>({2, 2, 2});
         },
         {gray, gray, "no error", "no error"}},
        {"unsigned char 1",
         [] {
             return ReferenceVoxel<unsigned char, 1>({2, 2, 2});
         },
         Four("no error")},
    };
    for (const VolumeCase& c : cases) {
        RasterScene scene({2, 2, 2});
        scene.image->SetAnyVolumes(c.volume());
        EXPECT_EQ(Operations{scene.image}.Failures(), c.failures) << c.what;
    }
}

// Only single-channel byte and word ids are sliced; every other segment volume fails the request as a whole.
TEST(SliceImageDispatch, SegmentTypeTable)
{
    const VolumeCase cases[] = {
        {"17 channels", [] { return std::make_shared<RefusedVoxel>(17, 1); }, Four("unsupported voxel channel")},
        {"no channel of 8 bytes", [] { return std::make_shared<RefusedVoxel>(0, 8); },
         Four("unsupported voxel channel")},
        {"1 channel of 8 bytes", [] { return std::make_shared<RefusedVoxel>(1, 8); }, Four("unsupported voxel type")},
        {"4 channels of 3 bytes", [] { return std::make_shared<RefusedVoxel>(4, 3); }, Four("unsupported voxel type")},
        {"float ids",
         [] {
             return ReferenceVoxel<float, 1>({2, 2, 2});
         },
         Four("unsupported segment type")},
        {"two-channel bytes",
         [] {
             return ReferenceVoxel<unsigned char, 2>({2, 2, 2});
         },
         Four("unsupported segment type")},
        {"16 channels of floats",
         [] {
             return ReferenceVoxel<float, 16>({2, 2, 2});
         },
         Four("unsupported segment type")},
        {"bytes of another class", [] { return std::make_shared<RefusedVoxel>(1, 1); }, Four("bad_cast")},
        // The cast comes before the refusal.
        {"two words of another class", [] { return std::make_shared<RefusedVoxel>(2, 2); }, Four("bad_cast")},
        {"byte ids",
         [] {
             return ReferenceSegments<unsigned char>({2, 2, 2});
         },
         Four("no error")},
        {"word ids",
         [] {
             return ReferenceSegments<unsigned short>({2, 2, 2});
         },
         Four("no error")},
    };
    for (const VolumeCase& c : cases) {
        RasterScene scene({2, 2, 2});
        scene.image->SetAnySegments(c.volume());
        EXPECT_EQ(Operations{scene.image}.Failures(), c.failures) << c.what;
        // No image at all, not one without the segments, and nothing in the record.
        Params request;
        request.m_axisSlice = std::pair{2, 0};
        request.m_drawer = &TestDrawer();
        const KyaRasterSliceImageCreator creator;
        if (c.failures[0] != "no error") {
            EXPECT_ANY_THROW(creator.GetRasterImageSlice<Color>(request, scene.image)) << c.what;
            EXPECT_TRUE(request.m_result.empty()) << c.what;
        }
    }
}

// The shape's kind by its class chain: a derived image is a raster image, a chain that skips the raster image
// class is no known kind, like a null shape; an octree takes plane requests only.
TEST(SliceImageDispatch, ShapeKinds)
{
    const Shape shape{3, 2, 2};
    RasterScene plain(shape);
    const KyaRasterSliceImageCreator a, b;
    const auto want = OutcomeOf<Gray>(a.GetRasterSliceGrayScaleImage(PlaneZ(1.5), true, plain.Voxel(), ShapeType(0)));
    const auto tagged = NewImage<TaggedImage>(shape);
    ASSERT_EQ(tagged->GetRuntimeClass(), RUNTIME_CLASS(TaggedImage));
    EXPECT_TRUE(
        SameOutcome(OutcomeOf<Gray>(b.GetRasterSliceGrayScaleImage(PlaneZ(1.5), true, tagged, ShapeType(0))), want));
    EXPECT_EQ(OutcomeOf<Gray>(a.GetRasterSliceGrayScaleImage(0, 1, false, tagged, ShapeType(0))).image.size(), 4u);

    const auto stranger = NewImage<StrangerImage>(shape);
    ASSERT_EQ(stranger->GetRuntimeClass(), RUNTIME_CLASS(StrangerImage));
    ASSERT_EQ(stranger->GetRuntimeClass()->GetBaseClass(), RUNTIME_CLASS(KymIVoxel));
    const KyaRasterSliceImageCreator c;
    EXPECT_EQ(FailureOf([&] { c.GetRasterSliceGrayScaleImage(PlaneZ(1.5), false, stranger, ShapeType(0)); }),
              "bad_any_cast");
    EXPECT_EQ(FailureOf([&] { c.GetRasterSliceColorImage(1, 0, false, stranger, &TestDrawer(), ShapeType(0)); }),
              "bad_any_cast");
    EXPECT_FALSE(c.GetSlicePositions());

    // A null shape: the plane forms fail in the slicer, the axis forms and the dispatch find no image.
    EXPECT_EQ(FailureOf([&] { c.GetRasterSliceGrayScaleImage(PlaneZ(0.5), false, nullptr, ShapeType(0)); }),
              "unsupported voxel type.");
    EXPECT_EQ(FailureOf([&] { c.GetRasterSliceColorImage(2, 0, false, nullptr, &TestDrawer(), ShapeType(0)); }),
              "bad_any_cast");

    OctreeScene octree;
    Params layer;
    layer.m_axisSlice = std::pair{2, 0};
    layer.m_slicer = std::make_shared<AxisSlicer<2>>(octree.Voxel(), 0, ShapeType(0));
    EXPECT_EQ(FailureOf([&] { c.GetSliceImage_DispatchShapeType<Color>(layer, octree.Voxel(), ShapeType(0)); }),
              "unsupported octree layer");
    Params bare;
    bare.m_drawer = &TestDrawer();
    EXPECT_EQ(FailureOf([&] { c.GetSliceImage_DispatchShapeType<Color>(bare, octree.Voxel(), ShapeType(0)); }),
              "bad_any_cast");
    EXPECT_FALSE(c.GetSlicePositions());
}

// Requests without an axis pair or a conversion are refused by the axis dispatch below the setups.
TEST(SliceImageDispatch, RefusalsOfTheAxisDispatch)
{
    RasterScene scene({3, 3, 3});
    const KyaRasterSliceImageCreator creator;
    EXPECT_EQ(FailureOf([&] { creator.GetRasterSliceColorImage(1, 1, false, scene.image, nullptr, ShapeType(0)); }),
              "unsuported conversion");
    EXPECT_EQ(FailureOf([&] { creator.GetRasterSliceGrayScaleImage(5, 1, false, scene.image, ShapeType(0)); }),
              "invalid dir");
    Params noPair;
    noPair.m_directConversion = true;
    EXPECT_EQ(FailureOf([&] { creator.GetSliceImage_DispatchShapeType<Gray>(noPair, scene.Voxel(), ShapeType(0)); }),
              "unsupported");
}

// Every operation gives the shape's references back, on success and on failure.
TEST(SliceImageDispatch, ShapesAreReleased)
{
    const KyaRasterSliceImageCreator creator;
    std::weak_ptr<const KyaAnyVoxel> volume, segments;
    {
        RasterScene scene({4, 4, 4});
        volume = scene.image->GetAnyVolumes();
        creator.GetRasterSliceGrayScaleImage(PlaneZ(1.5), false, scene.Voxel(), ShapeType(0));
        creator.GetRasterSliceColorImage(0, 2, true, scene.image, &TestDrawer(), ShapeType(0));
        EXPECT_ANY_THROW(creator.GetRasterSliceColorImage(PlaneZ(1.5), false, scene.Voxel(), nullptr, ShapeType(0)));
        EXPECT_ANY_THROW(creator.GetRasterSliceGrayScaleImage(3, 0, false, scene.image, ShapeType(0)));
        auto refused = std::make_shared<RefusedVoxel>(2, 2);
        segments = refused;
        scene.image->SetAnySegments(refused);
        EXPECT_ANY_THROW(creator.GetRasterSliceGrayScaleImage(PlaneZ(1.5), false, scene.Voxel(), ShapeType(0)));
        EXPECT_ANY_THROW(creator.GetRasterSliceColorImage(2, 1, false, scene.image, &TestDrawer(), ShapeType(0)));
        refused.reset();
        scene.image.reset();
        scene.model.reset();
    }
    EXPECT_TRUE(volume.expired());
    EXPECT_TRUE(segments.expired());

    std::weak_ptr<const KyaOctreeVoxel> store;
    {
        OctreeScene octree;
        store = octree.octree->GetOctreeVoxel();
        const KyaRasterSliceImageCreator other;
        other.GetRasterSliceColorImage(PlaneZ(1.5), false, octree.Voxel(), &TestDrawer(), ShapeType(0));
        EXPECT_ANY_THROW(other.GetRasterSliceGrayScaleImage(PlaneZ(1.5), false, octree.Voxel(), ShapeType(0)));
        octree.octree.reset();
        octree.model.reset();
    }
    EXPECT_TRUE(store.expired());
}
