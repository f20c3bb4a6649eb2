// Voxel shapes: members with their counts and notices, placement, storing and duplication.
#include <kymodel/KymRasterImage3D.h>
#include <kyvoxel/KyaVoxel.h>

#include <functional>
#include <stdexcept>

#include "ModelFixture.h"
#include "kytest/TempDir.h"

using namespace Ky;
using namespace KyModelTest;

namespace {

// Snapshot of the four change counters. The tests compare a snapshot from before a step with one
// from after it, so they depend on the rise and not on where a counter stood.
struct Counts {
    long long shape, body;
    std::uint32_t volumes, segments;
};

Counts Read(const KymRasterImage3D& image, const KymBody& body)
{
    // The order must follow the fields of Counts: shape, body, volumes, segments. The last two
    // share a type, so swapping them would still compile and would mix up the expected rises.
    return {image.GetChangedCount(), body.GetChangedCount(), image.GetVolumeChangedCount(),
            image.GetSegmentChangedCount()};
}

// Members are initialised in the order they are declared, so the model has to come first: body and
// image are both created from it. Adding the image to the body is what lets a change of the image
// show in the body's count as well.
struct Scene {
    intrusive_ptr<KymModel> model = KymModel::CreateModel();
    intrusive_ptr<KymBody> body = model->Create<KymBody>();
    intrusive_ptr<KymRasterImage3D> image = model->Create<KymRasterImage3D>();
    Scene() { body->AddShape(image); }
};

std::shared_ptr<KyaVoxel<float, 3>> FloatVolume()
{
    // 4 * 3 * 2 gives 24 cells, so the valid flat indices run from 0 to 23. The Position checks
    // depend on these extents.
    auto v = MakeVoxel<float, 3>();
    v->Resize({4, 3, 2});
    return v;
}

}  // namespace

TEST(RasterImage3D, NewImageAndItsVolumes)
{
    Scene s;
    const KymRasterImage3D& image = *s.image;
    EXPECT_FALSE(image.GetAnyVolumes());
    EXPECT_FALSE(image.GetAnySegments());
    // The member counters start at 1, not 0, even though nothing has been set yet. The total of 6
    // further down builds on this.
    EXPECT_EQ(image.GetVolumeChangedCount(), 1u);
    EXPECT_EQ(image.GetSegmentChangedCount(), 1u);
    EXPECT_EQ(image.GetSegmentBorderChangedCount(), 1u);
    // Without a volume the type query answers with the type of nullptr instead of throwing, unlike
    // VoxelShape and Position below.
    EXPECT_EQ(image.GetVolumeType(), typeid(std::nullptr_t));
    EXPECT_EQ(image.GetSegmentType(), typeid(std::nullptr_t));
    EXPECT_EQ(image.GetVolumeChannel(), 0u);
    EXPECT_EQ(image.GetShapeName(), L"Voxel");
    EXPECT_EQ(image.GetOffset(), 0);
    EXPECT_TRUE(image.GetChannelNames().empty());
    // The unary plus turns each captureless lambda into a plain function pointer. Two lambdas have
    // two distinct types, and the braced list needs one common type for auto to be deduced.
    for (auto call :
         {+[](const KymRasterImage3D& i) { i.VoxelShape(); }, +[](const KymRasterImage3D& i) { i.Position(0); }}) {
        try {
            call(image);
            ADD_FAILURE() << "no throw";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "empty voxel");
        }
    }

    // A volume without cells has no positions either (its layer of nx * ny cells is empty).
    for (const std::array<std::size_t, 3> extents : {std::array<std::size_t, 3>{0, 0, 0}, {4, 0, 2}, {4, 3, 0}}) {
        auto bare = MakeVoxel<unsigned char, 1>();
        bare->Resize(extents);
        s.image->SetAnyVolumes(bare);
        // A volume with a zero extent still reports its shape. Just the missing volume makes
        // VoxelShape throw, whereas Position throws in both cases.
        EXPECT_EQ(image.VoxelShape(), extents);
        try {
            // For 4 x 3 x 0 the index 5 would fall inside a layer of 12 cells, yet there is no
            // layer to hold it, so the same exception is expected.
            image.Position(5);
            ADD_FAILURE() << "no throw for " << extents[0] << " x " << extents[1] << " x " << extents[2];
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "empty voxel");
        }
    }
    s.image->SetAnyVolumes(nullptr);

    s.image->SetAnyVolumes(FloatVolume());
    auto segments = MakeVoxel<unsigned short, 2>();
    s.image->SetAnySegments(segments);
    EXPECT_EQ(image.GetVolumeType(), typeid(float));
    // The volume type is the type of a single channel, with the channel count given separately:
    // float and 3. The segment type below is that of the whole cell, an array of two.
    EXPECT_EQ(image.GetVolumeChannel(), 3u);
    EXPECT_EQ(image.GetSegmentType(), typeid(array<unsigned short, 2>));
    EXPECT_EQ(image.VoxelShape(), (std::array<std::size_t, 3>{4, 3, 2}));
    // The x index runs fastest, then y, then z. A layer has 4 * 3 = 12 cells, so 13 is one layer
    // plus 1, giving (1, 0, 1). For 23 the rest is 11 = 2 * 4 + 3, giving (3, 2, 1).
    EXPECT_EQ(image.Position(13), (std::array<std::size_t, 3>{1, 0, 1}));
    EXPECT_EQ(image.Position(23), (std::array<std::size_t, 3>{3, 2, 1}));
    // Starting from 1, the three volumes of the loop, the reset to null and the float volume add
    // five: setting null counts like any other change.
    EXPECT_EQ(image.GetVolumeChangedCount(), 6u);
    EXPECT_EQ(image.GetAnySegments().get(), segments.get());
}

// Runs a table of calls on one image and checks how far four counters rise after each. The steps
// share state, so their order matters: the modifiable segments are expected to be the volume that
// an earlier step stored, and the "again" and "same" steps repeat the value just set.
TEST(RasterImage3D, EverySetterAndHandOutCountsAndNotifies)
{
    Scene s;
    KymRasterImage3D& image = *s.image;
    const auto volume = FloatVolume();
    const std::vector<std::wstring> names = {L"red", L"green"};
    struct Step {
        const char* name;
        // The lambdas capture image, volume and names by reference, so those locals have to be
        // declared before the table and outlive it.
        std::function<void()> run;
        std::uint32_t volumes, segments;  // rise of the two member counts
    };
    // Setting an equal value still counts and notifies; the setters do not compare first. Fetching
    // a modifiable member counts as a change too, since the caller may write through the result,
    // while the plain getter leaves all counters alone.
    const std::vector<Step> steps = {
        {"SetAnyVolumes", [&] { image.SetAnyVolumes(volume); }, 1, 0},
        {"SetAnyVolumes again", [&] { image.SetAnyVolumes(volume); }, 1, 0},
        {"SetAnyVolumes empty", [&] { image.SetAnyVolumes(nullptr); }, 1, 0},
        {"SetAnySegments", [&] { image.SetAnySegments(volume); }, 0, 1},
        {"GetModifiableAnyVolumes", [&] { image.GetModifiableAnyVolumes(); }, 1, 0},
        {"GetModifiableAnySegments", [&] { EXPECT_EQ(image.GetModifiableAnySegments(), volume); }, 0, 1},
        {"GetAnySegments", [&] { image.GetAnySegments(); }, 0, 0},
        {"SetOrigin", [&] { image.SetOrigin(ON_3dPoint(1, 2, 3)); }, 0, 0},
        {"SetOrigin same", [&] { image.SetOrigin(image.GetOrigin()); }, 0, 0},
        {"SetVectors", [&] { image.SetVectors(ON_3dVector(2, 0, 0), ON_3dVector(0, 2, 0), ON_3dVector(0, 0, 2)); }, 0,
         0},
        {"SetOffset", [&] { image.SetOffset(7); }, 0, 0},
        {"SetOffset same", [&] { image.SetOffset(7); }, 0, 0},
        {"SetChannelNames", [&] { image.SetChannelNames(names); }, 0, 0},
        {"SetChannelNames own", [&] { image.SetChannelNames(image.GetChannelNames()); }, 0, 0},
    };
    // Notices each step sends to the shape (SetVectors sets three members).
    for (const Step& step : steps) {
        const Counts before = Read(image, *s.body);
        step.run();
        const Counts after = Read(image, *s.body);
        // The two exceptions are recognised by their text in the table. If one of those entries is
        // renamed, the comparison here has to follow, or the step falls back to one expected
        // notice.
        const bool reads = std::string(step.name) == "GetAnySegments";
        const long long notices = reads ? 0 : std::string(step.name) == "SetVectors" ? 3 : 1;
        EXPECT_EQ(after.shape - before.shape, notices) << step.name;
        // The image is a shape of this body, so each of its notices has to raise the body's count
        // by the same amount.
        EXPECT_EQ(after.body - before.body, notices) << step.name;
        EXPECT_EQ(after.volumes - before.volumes, step.volumes) << step.name;
        EXPECT_EQ(after.segments - before.segments, step.segments) << step.name;
    }
    EXPECT_EQ(image.GetOrigin(), ON_3dPoint(1, 2, 3));
    EXPECT_EQ(image.GetVectorZ(), ON_3dVector(0, 0, 2));
    EXPECT_EQ(image.GetOffset(), 7);
    EXPECT_EQ(image.GetChannelNames(), names);
    // The third step stored null and no later step set a volume, so this also shows that
    // GetModifiableAnyVolumes does not create one on demand.
    EXPECT_FALSE(image.GetAnyVolumes());
}

namespace {

// An image whose notice moves a point elsewhere, as a listener reacting to the change might.
class MovingImage : public KymRasterImage3D {
public:
    // Not owned. While it is null the hook behaves like the base class, so changes made before the
    // test sets it have no side effect.
    ON_3dPoint* m_moved = nullptr;

protected:
    void OnPreModify() override
    {
        // The base call stays in place so that the change is still counted; the test relies on a
        // rise of exactly 1.
        KymRasterImage3D::OnPreModify();
        if (m_moved) *m_moved = ON_3dPoint(9, 9, 9);
    }
};

}  // namespace

TEST(RasterImage3D, SetOriginStoresThePointAsItWasBeforeTheNotice)
{
    intrusive_ptr<MovingImage> image(new MovingImage);
    ON_3dPoint point(1, 2, 3);
    // The hook now overwrites the very object that is passed to SetOrigin. A setter that notified
    // first and read its argument afterwards would store (9, 9, 9).
    image->m_moved = &point;
    const long long before = image->GetChangedCount();
    image->SetOrigin(point);
    EXPECT_EQ(image->GetChangedCount() - before, 1);
    // Proves that the hook ran; without it the origin check below would pass for the wrong reason.
    EXPECT_EQ(point, ON_3dPoint(9, 9, 9));
    EXPECT_EQ(image->GetOrigin(), ON_3dPoint(1, 2, 3));
}

TEST(RasterImage3D, BoxAndTransform)
{
    Scene s;
    KymRasterImage3D& image = *s.image;
    ON_BoundingBox box;
    // No volume has been set, so the box follows from the origin and the three vectors alone: by
    // default the unit cube.
    ASSERT_TRUE(image.CalcBoundingBox(box));
    EXPECT_EQ(box.m_min, ON_3dPoint(0, 0, 0));
    EXPECT_EQ(box.m_max, ON_3dPoint(1, 1, 1));

    image.SetVectors(ON_3dVector(2, 0, 0), ON_3dVector(0, -1, 0), ON_3dVector(1, 0, 3));
    ASSERT_TRUE(image.CalcBoundingBox(box));
    // The box spans the corners reached by adding any of the vectors to the origin. In x that is 0
    // to 2 + 1 = 3, in y -1 to 0, and in z 0 to 3.
    EXPECT_EQ(box.m_min, ON_3dPoint(0, -1, 0));
    EXPECT_EQ(box.m_max, ON_3dPoint(3, 0, 3));

    // Collects the objects already transformed, so that one met twice during the same operation is
    // moved once.
    std::set<void*> done;
    const long long before = image.GetChangedCount();
    EXPECT_TRUE(image.Transform(Translation(5, 6, 7), done));
    // The origin and the three vectors are set one after the other, with a notice for each. The
    // translation moves the origin but leaves the vectors as they were.
    EXPECT_EQ(image.GetChangedCount() - before, 4);
    EXPECT_EQ(image.GetOrigin(), ON_3dPoint(5, 6, 7));
    EXPECT_EQ(image.GetVectorX(), ON_3dVector(2, 0, 0));
    EXPECT_EQ(image.GetVectorZ(), ON_3dVector(1, 0, 3));
    // Already in `done`: nothing moves.
    EXPECT_TRUE(image.Transform(Translation(1, 0, 0), done));
    EXPECT_EQ(image.GetOrigin(), ON_3dPoint(5, 6, 7));

    // A fresh set is needed here: with the old one the image would be skipped and the call would
    // return true.
    std::set<void*> again;
    // Scaling y by 0 is singular, and the call reports false. The transform is applied all the
    // same: the origin's y goes from 6 to 0 and the y vector collapses to zero.
    EXPECT_FALSE(image.Transform(ON_Xform::DiagonalTransformation(1, 0, 1), again));
    EXPECT_EQ(image.GetOrigin(), ON_3dPoint(5, 0, 7));
    EXPECT_EQ(image.GetVectorY(), ON_3dVector(0, 0, 0));
    EXPECT_EQ(image.GetVectorZ(), ON_3dVector(1, 0, 3));
}

TEST(RasterImage3D, StoringThrowsAfterTheShapeFields)
{
    KyTest::TempDir tmp;
    Scene s;
    s.image->SetAnyVolumes(FloatVolume());
    // Only std::runtime_error is caught. Any other exception leaves the test body and is reported
    // by the framework as a failure, and a normal return reaches ADD_FAILURE.
    try {
        StoreObject((tmp.Path() / "voxel.bin").wstring(), *s.image);
        ADD_FAILURE() << "stored";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "KymIVoxel::Serialize() is not implemented.");
    }
}

TEST(RasterImage3D, DuplicatedBodyGetsIndependentVolumes)
{
    Scene s;
    auto volume = MakeVoxel<unsigned char, 2>();
    volume->Resize({2, 1, 1});
    // A marker in a cell other than the first, and in the second channel, so that a copy which
    // takes just the start of the data would be noticed.
    volume->GetArray()[1][0][0][1] = 42;
    auto segments = MakeVoxel<unsigned short, 1>();
    segments->Resize({2, 1, 1});
    segments->GetArray()[0][0][0] = 9;
    s.image->SetAnyVolumes(volume);
    s.image->SetAnySegments(segments);
    s.image->SetOrigin(ON_3dPoint(1, 2, 3));
    s.image->SetVectors(ON_3dVector(4, 0, 0), ON_3dVector(0, 5, 0), ON_3dVector(0, 0, 6));
    s.image->SetOffset(1024);
    s.image->SetChannelNames({L"a", L"b"});
    s.image->SetName(L"scan");

    // Duplicate hands back a base pointer. The static cast relies on a body being duplicated as a
    // body, while the shape below is checked with a dynamic cast.
    auto copy = boost::static_pointer_cast<KymBody>(s.body->Duplicate(s.model));
    ASSERT_TRUE(copy);
    // An assertion and not an expectation, because front() on an empty list would be undefined.
    ASSERT_EQ(copy->GetShapes().size(), 1u);
    auto image = boost::dynamic_pointer_cast<KymRasterImage3D>(copy->GetShapes().front());
    ASSERT_TRUE(image);
    EXPECT_NE(image.get(), s.image.get());
    // The duplicated shape has to point at the new body; a copied pointer would still lead to the
    // original.
    EXPECT_EQ(image->GetParentBody(), copy.get());
    EXPECT_EQ(image->GetName(), L"scan");
    EXPECT_EQ(image->GetOrigin(), ON_3dPoint(1, 2, 3));
    EXPECT_EQ(image->GetVectorY(), ON_3dVector(0, 5, 0));
    EXPECT_EQ(image->GetOffset(), 1024);
    EXPECT_EQ(image->GetChannelNames(), (std::vector<std::wstring>{L"a", L"b"}));
    ASSERT_TRUE(image->GetAnyVolumes() && image->GetAnySegments());
    // Different pointers mean that the copy has volumes of its own. The writes further down
    // confirm that the cell data is separate as well.
    EXPECT_NE(image->GetAnyVolumes(), s.image->GetAnyVolumes());
    EXPECT_NE(image->GetAnySegments(), s.image->GetAnySegments());
    EXPECT_EQ(image->VoxelShape(), (std::array<std::size_t, 3>{2, 1, 1}));

    // The cast to a reference throws std::bad_cast if the duplicate has another cell type or
    // channel count, which fails the test before any cell is read.
    auto& copied = dynamic_cast<KyaVoxel<unsigned char, 2>&>(*image->GetModifiableAnyVolumes());
    EXPECT_EQ(copied.GetArray()[1][0][0][1], 42);
    // Writes to the copy and then reads the original: had the two shared storage, the 42 would now
    // be a 7.
    copied.GetArray()[1][0][0][1] = 7;
    EXPECT_EQ(volume->GetArray()[1][0][0][1], 42);
    auto& copiedSegments = dynamic_cast<KyaVoxel<unsigned short, 1>&>(*image->GetModifiableAnySegments());
    EXPECT_EQ(copiedSegments.GetArray()[0][0][0], 9);
    copiedSegments.GetArray()[0][0][0] = 3;
    EXPECT_EQ(segments->GetArray()[0][0][0], 9);

    // An image without volumes duplicates too.
    auto bare = s.model->Create<KymRasterImage3D>();
    auto bareCopy = boost::static_pointer_cast<KymRasterImage3D>(bare->Duplicate(s.model));
    ASSERT_TRUE(bareCopy);
    EXPECT_FALSE(bareCopy->GetAnyVolumes());
}
