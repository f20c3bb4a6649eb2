// Raster images as point sets: accepted and refused volumes, points, colours, normals, ownership.
#include <gtest/gtest.h>
#include <kymodel/KymModelEventListener.h>
#include <kymodel/KymPointSet.h>
#include <kyvoxel/ConvertToPointSet.h>
#include <opennurbs_color.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "VoxelFilterTestSupport.h"

using namespace Ky;
using boost::intrusive_ptr;

namespace KyPointSetTest {

using namespace KyVoxelFilterTest;

using Volume = std::shared_ptr<KyaAnyVoxel>;

// Tests ConvertToPointSet, which turns the voxels of one image, or of a scalar image paired with a
// vector image, into a point set with a point and a colour per voxel. Volumes are filled by index
// so that the expected centres, ramp colours and normals can be worked out beside the result. The
// new set is registered with the model of the first image and leaves it when its last reference
// goes. Listener and the registered count show whether a set was made, and where.
double Cell(std::size_t i, std::size_t j, std::size_t k, std::size_t c)
{
    return 1.0 + i + 2 * j + 3 * k + c;
}

// The argument is the size of a value in bytes: 1 and 2 choose the integer types and anything else
// gives float. The values are 0, 1, 0, 1 in memory order, four voxels with a range that is not
// constant.
Volume Scalar1(std::size_t size)
{
    if (size == 1) return FilledVoxel<unsigned char, 1>({2, 2, 1}, [](auto i, auto, auto, auto) { return i; });
    if (size == 2) return FilledVoxel<unsigned short, 1>({2, 2, 1}, [](auto i, auto, auto, auto) { return i; });
    return FilledVoxel<float, 1>({2, 2, 1}, [](auto i, auto, auto, auto) { return i; });
}
// Each of the four voxels holds (0, 0, 1), so the count matches Scalar1 and the two can be paired.
Volume Vectors3()
{
    return FilledVoxel<float, 3>({2, 2, 1}, [](auto, auto, auto, auto c) { return c == 2 ? 1 : 0; });
}

// Counts what the model is told of.
struct Listener : KymModelEventListener {
    int created = 0, deleted = 0;
    void OnCreateModelObject(KymModelObject*) override { ++created; }
    void OnDeleteModelObject(KymModelObject*) override { ++deleted; }
};

TEST(ConvertToPointSetTest, AcceptedAndRefusedVolumes)
{
    struct Case {
        const char* name;
        Volume first;
        bool twoImages;
        Volume second;
        const char* message;  // null: accepted
        bool normals;
    };
    // Every accepted volume has four voxels, which lets one set of expected counts serve all
    // accepted cases. Where both images are bad, the expected message shows which check comes
    // first: "u8[2] first" and "no first volume" are paired with a 17-channel second volume, yet
    // the message is about the first. The general channel and value size messages also win over
    // the scalar and vector ones, as "size 8 second" shows.
    const Case cases[] = {
        {"u8", Scalar1(1), false, nullptr, nullptr, false},
        {"u16", Scalar1(2), false, nullptr, nullptr, false},
        {"float", Scalar1(4), false, nullptr, nullptr, false},
        {"float[3]", Vectors3(), false, nullptr, nullptr, true},
        {"u8[3]", FilledVoxel<unsigned char, 3>({2, 1, 1}, Cell), false, nullptr, "unsupported voxel type", false},
        {"float[2]", FilledVoxel<float, 2>({2, 1, 1}, Cell), false, nullptr, "unsupported voxel type", false},
        {"u16[16]", FilledVoxel<unsigned short, 16>({2, 1, 1}, Cell), false, nullptr, "unsupported voxel type", false},
        {"17 channels", std::make_shared<OddVoxel>(17, 4), false, nullptr, "unsupported voxel channel", false},
        {"value size 8", std::make_shared<OddVoxel>(1, 8), false, nullptr, "unsupported voxel type", false},
        {"no volume", nullptr, false, nullptr, "volume not found", false},
        {"u8 with float[3]", Scalar1(1), true, Vectors3(), nullptr, true},
        {"u16 with float[3]", Scalar1(2), true, Vectors3(), nullptr, true},
        {"float with float[3]", Scalar1(4), true, Vectors3(), nullptr, true},
        {"float[3] first", Vectors3(), true, Vectors3(), "unsupported scalar voxel type", false},
        {"u8[2] first", FilledVoxel<unsigned char, 2>({2, 1, 1}, Cell), true, std::make_shared<OddVoxel>(17, 4),
         "unsupported scalar voxel type", false},
        {"float second", Scalar1(4), true, Scalar1(4), "unsupported vector voxel type", false},
        {"u8[3] second", Scalar1(2), true, FilledVoxel<unsigned char, 3>({2, 1, 1}, Cell),
         "unsupported vector voxel type", false},
        {"size 8 second", Scalar1(4), true, std::make_shared<OddVoxel>(3, 8), "unsupported voxel type", false},
        {"size 8 first", std::make_shared<OddVoxel>(2, 8), true, Vectors3(), "unsupported voxel type", false},
        {"17 channels first", std::make_shared<OddVoxel>(17, 4), true, Vectors3(), "unsupported voxel channel", false},
        {"17 channels second", Scalar1(1), true, std::make_shared<OddVoxel>(17, 4), "unsupported voxel channel", false},
        {"no first volume", nullptr, true, std::make_shared<OddVoxel>(17, 4), "volume not found", false},
        {"no second volume", Scalar1(1), true, nullptr, "volume not found", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage first, second;
        first.image->SetAnyVolumes(c.first);
        second.image->SetAnyVolumes(c.second);
        auto listener = std::make_shared<Listener>();
        first.model->AddEventListener(listener);
        const ImageState before(*first.image);
        const auto registered = first.model->GetRegisteredCount();
        try {
            const auto points =
                c.twoImages ? ConvertToPointSet(first.image, second.image) : ConvertToPointSet(first.image);
            // Reached when nothing was thrown, so this fails for a case that should have been
            // refused.
            EXPECT_EQ(c.message, nullptr);
            ASSERT_NE(points.get(), nullptr);
            EXPECT_EQ(points->GetPoints().size(), 4u);
            EXPECT_EQ(points->GetColors().size(), 4u);
            EXPECT_EQ(points->GetNormals().size(), c.normals ? 4u : 0u);
            EXPECT_TRUE(points->GetSegments().empty());
            EXPECT_EQ(points->GetModel(), first.model.get());
        } catch (const std::runtime_error& e) {
            ASSERT_NE(c.message, nullptr) << e.what();
            EXPECT_EQ(std::string(e.what()), c.message);
            // A refusal must come before the point set is made; one that was created and then
            // dropped would still be counted here.
            EXPECT_EQ(listener->created, 0);
        }
        EXPECT_TRUE(ImageState(*first.image) == before);
        // This holds for accepted cases too, because `points` ended with the try block and its set
        // left the model then.
        EXPECT_EQ(first.model->GetRegisteredCount(), registered);
    }
    // The same image twice.
    TestImage vectors, scalars;
    // No single image can fill both roles. Three-channel floats already fail as the scalar image,
    // while one-channel floats pass that check and fail as the vector image.
    vectors.image->SetAnyVolumes(Vectors3());
    scalars.image->SetAnyVolumes(Scalar1(4));
    const auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        // An empty string means that nothing was thrown, which matches none of the messages
        // expected below.
        return std::string();
    };
    EXPECT_EQ(message([&] { ConvertToPointSet(vectors.image, vectors.image); }), "unsupported scalar voxel type");
    EXPECT_EQ(message([&] { ConvertToPointSet(scalars.image, scalars.image); }), "unsupported vector voxel type");
    EXPECT_EQ(message([&] { ConvertToPointSet(nullptr); }), "null image");
    EXPECT_EQ(message([&] { ConvertToPointSet(scalars.image, nullptr); }), "null image");
    EXPECT_EQ(message([&] { ConvertToPointSet(nullptr, vectors.image); }), "null image");
}

// The ramp colour of t in [0, 1]: hue (1 - t) * 240 degrees, full saturation and value, opaque.
ON_Color RampReference(double t)
{
    // SetHSV takes the hue in radians, hence the factor pi / 180. For example t = 0.25 gives 0.75
    // * 240 = 180 degrees, which is cyan. Alpha has to be set as well, since callers may compare
    // the whole packed colour.
    ON_Color c;
    c.SetHSV((1.0 - t) * 240.0 * 3.141592653589793 / 180.0, 1.0, 1.0);
    c.SetAlpha(255);
    return c;
}

void ExpectColor(const ON_Color& c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.Red(), r);
    EXPECT_EQ(c.Green(), g);
    EXPECT_EQ(c.Blue(), b);
    EXPECT_EQ(c.Alpha(), a);
}

TEST(ConvertToPointSetTest, FloatVolumeGivesCentresInMemoryOrderAndHueRamp)
{
    TestImage t;
    const ON_3dPoint origin(1, 2, 3);
    // The y vector leans into z, so a mix-up of axes or components shows in the points. The first
    // centre is (1, 2, 3) + x / 4 + y / 6 + z / 4, about (1.5, 2.5, 4.083).
    const ON_3dVector x(2, 0, 0), y(0, 3, 0.5), z(0, 0, 4);
    t.image->SetOrigin(origin);
    t.image->SetVectors(x, y, z);
    // Values 0, 0.25, ... 1 cycling over the memory order.
    t.image->SetAnyVolumes(FilledVoxel<float, 1>(
        {2, 3, 2}, [](auto i, auto j, auto k, auto) { return ((i + 2 * j + 6 * k) % 5) * 0.25; }));
    const auto points = ConvertToPointSet(t.image);
    ASSERT_EQ(points->GetPoints().size(), 12u);
    // `e` counts voxels in memory order, with i fastest and k slowest, and equals i + 2 * j + 6 *
    // k. It therefore ties each point and colour to the value stored in that voxel.
    std::size_t e = 0;
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t i = 0; i < 2; ++i, ++e) {
                const ON_3dPoint centre = origin + x * ((i + 0.5) / 2) + y * ((j + 0.5) / 3) + z * ((k + 0.5) / 2);
                const ON_3fPoint& p = points->GetPoints()[e];
                // The points are stored as floats while the reference is computed in doubles,
                // hence the tolerance.
                EXPECT_NEAR(p.x, centre.x, 1e-5);
                EXPECT_NEAR(p.y, centre.y, 1e-5);
                EXPECT_NEAR(p.z, centre.z, 1e-5);
                // The values span exactly 0 to 1, so a value is its own position on the ramp.
                // Quarters are exact in float, which allows the packed colours to be compared for
                // equality.
                const double t = (e % 5) * 0.25;
                EXPECT_EQ(static_cast<unsigned>(points->GetColors()[e]), static_cast<unsigned>(RampReference(t))) << e;
            }
    ExpectColor(points->GetColors()[0], 0, 0, 255, 255);  // 0: 240 degrees
    ExpectColor(points->GetColors()[2], 0, 255, 0, 255);  // 0.5: 120 degrees
    ExpectColor(points->GetColors()[4], 255, 0, 0, 255);  // 1: 0 degrees
    EXPECT_TRUE(points->GetNormals().empty());
}

// When the smallest and largest values are equal there is no range to scale by, and every voxel
// gets white instead of a ramp colour. A single voxel is such a case whatever it holds. Its centre
// is the origin plus half of each vector: (1 + 1, 1 + 2, 1 + 3) = (2, 3, 4).
TEST(ConvertToPointSetTest, ConstantVolumesAndOneVoxelAreWhite)
{
    TestImage t;
    t.image->SetAnyVolumes(FilledVoxel<unsigned short, 1>({3, 2, 2}, [](auto, auto, auto, auto) { return 700; }));
    const auto constant = ConvertToPointSet(t.image);
    for (const ON_Color& c : constant->GetColors()) ExpectColor(c, 255, 255, 255, 255);

    TestImage one;
    one.image->SetOrigin({1, 1, 1});
    one.image->SetVectors({2, 0, 0}, {0, 4, 0}, {0, 0, 6});
    one.image->SetAnyVolumes(FilledVoxel<unsigned char, 1>({1, 1, 1}, [](auto, auto, auto, auto) { return 9; }));
    const auto points = ConvertToPointSet(one.image);
    ASSERT_EQ(points->GetPoints().size(), 1u);
    EXPECT_TRUE(points->GetPoints()[0] == ON_3fPoint(2, 3, 4));
    ExpectColor(points->GetColors()[0], 255, 255, 255, 255);
}

TEST(ConvertToPointSetTest, VectorsColorByDirectionAndBecomeNormalsAsStored)
{
    TestImage t;
    // The first two vectors set the ends of the colour range, z = 1 and z = -1. Others have
    // lengths other than 1, so a conversion that normalised them would be caught in the normals.
    const float vectors[6][3] = {{0, 0, 1}, {0, 0, -1}, {3, 0, 0}, {0, 0, 0}, {0.6f, 0, 0.8f}, {0, -2, 0.5f}};
    t.image->SetAnyVolumes(
        FilledVoxel<float, 3>({3, 2, 1}, [&](auto i, auto j, auto, auto c) { return vectors[i + 3 * j][c]; }));
    const auto points = ConvertToPointSet(t.image);
    ASSERT_EQ(points->GetNormals().size(), 6u);
    const double pi = 3.141592653589793;
    for (int e = 0; e < 6; ++e) {
        SCOPED_TRACE(e);
        EXPECT_TRUE(points->GetNormals()[e] == ON_3fVector(vectors[e][0], vectors[e][1], vectors[e][2]));
        // The key uses the stored z as it is. For (0, -2, 0.5) acos(0.5) is pi / 3, so the ramp
        // position is 2 / 3 and the hue 80 degrees; normalising first would give about 101
        // degrees.
        const double key = -std::acos(vectors[e][2]);  // the range runs from -pi to 0
        // The zero vector has no direction. Its z of 0 would otherwise give the same green as (3,
        // 0, 0), so it is told apart by all four colour channels being 0.
        if (e == 3)
            ExpectColor(points->GetColors()[e], 0, 0, 0, 0);
        else
            EXPECT_NEAR(points->GetColors()[e].Hue(), RampReference((key + pi) / pi).Hue(), 1e-2);
    }
    ExpectColor(points->GetColors()[0], 255, 0, 0, 255);  // +Z
    ExpectColor(points->GetColors()[1], 0, 0, 255, 255);  // -Z
    ExpectColor(points->GetColors()[2], 0, 255, 0, 255);  // across

    // One z for every vector: white, but zero vectors stay transparent black.
    TestImage flat;
    flat.image->SetAnyVolumes(
        FilledVoxel<float, 3>({3, 1, 1}, [](auto i, auto, auto, auto c) { return c == 2 ? 0.5 : i; }));
    // The x and y components still run from 0 to 2, so white here shows that they take no part in
    // the range.
    const auto flatPoints = ConvertToPointSet(flat.image);
    ASSERT_EQ(flatPoints->GetColors().size(), 3u);
    for (const ON_Color& c : flatPoints->GetColors()) ExpectColor(c, 255, 255, 255, 255);
}

// The two volumes need not agree in size: 12 voxels give 12 points and colours, and 3 vectors give
// 3 normals. The scalar values equal the memory index, 0 to 11, which puts the first point at the
// blue end and the last at the red end. The set is registered in the model of the scalar image,
// and the count of the other model stays as it was.
TEST(ConvertToPointSetTest, TwoImagesTakePointsFromTheFirstAndNormalsFromTheSecond)
{
    TestImage scalars, vectors;
    scalars.image->SetAnyVolumes(
        FilledVoxel<unsigned short, 1>({2, 3, 2}, [](auto i, auto j, auto k, auto) { return i + 2 * j + 6 * k; }));
    vectors.image->SetAnyVolumes(
        FilledVoxel<float, 3>({3, 1, 1}, [](auto i, auto, auto, auto c) { return i + 10 * c; }));
    const auto scalarCount = scalars.model->GetRegisteredCount();
    const auto vectorCount = vectors.model->GetRegisteredCount();
    auto points = ConvertToPointSet(scalars.image, vectors.image);
    EXPECT_EQ(points->GetPoints().size(), 12u);
    ASSERT_EQ(points->GetNormals().size(), 3u);
    EXPECT_TRUE(points->GetNormals()[2] == ON_3fVector(2, 12, 22));
    ExpectColor(points->GetColors()[0], 0, 0, 255, 255);
    ExpectColor(points->GetColors()[11], 255, 0, 0, 255);
    EXPECT_TRUE(scalars.model->IsRegistered(points.get()));
    EXPECT_EQ(scalars.model->GetRegisteredCount(), scalarCount + 1);
    EXPECT_EQ(vectors.model->GetRegisteredCount(), vectorCount);
}

// The model lists the set without keeping it alive. Releasing the single reference must therefore
// delete it, take it off the model's count and tell the listener once.
TEST(ConvertToPointSetTest, ThePointSetGoesWithItsOneReference)
{
    TestImage t;
    t.image->SetAnyVolumes(Scalar1(4));
    auto listener = std::make_shared<Listener>();
    t.model->AddEventListener(listener);
    const auto registered = t.model->GetRegisteredCount();
    auto points = ConvertToPointSet(t.image);
    EXPECT_EQ(points->GetModel(), t.model.get());
    EXPECT_EQ(t.model->GetRegisteredCount(), registered + 1);
    EXPECT_EQ(listener->created, 1);
    points.reset();
    EXPECT_EQ(t.model->GetRegisteredCount(), registered);
    EXPECT_EQ(listener->deleted, 1);
}

// A volume without voxels is valid input, unlike a null volume, which is refused with "volume not
// found". There is no smallest or largest value to find here, so the colour range must cope with
// having no data, for scalars and for vectors.
TEST(ConvertToPointSetTest, EmptyVolumeGivesAnEmptyPointSet)
{
    TestImage t;
    t.image->SetAnyVolumes(FilledVoxel<float, 1>({3, 0, 2}, Cell));
    const auto points = ConvertToPointSet(t.image);
    EXPECT_TRUE(points->GetPoints().empty());
    EXPECT_TRUE(points->GetColors().empty());

    TestImage vectors;
    vectors.image->SetAnyVolumes(FilledVoxel<float, 3>({0, 0, 0}, Cell));
    const auto vectorPoints = ConvertToPointSet(vectors.image);
    EXPECT_TRUE(vectorPoints->GetNormals().empty());
    EXPECT_TRUE(vectorPoints->GetPoints().empty());
}

TEST(ConvertToPointSetTest, ImageOfNoModelIsRefusedBeforeAnyPointSet)
{
    TestImage scalars, vectors;
    scalars.image->SetAnyVolumes(Scalar1(1));
    vectors.image->SetAnyVolumes(Vectors3());
    // This second reference is what keeps the image alive once the model has gone.
    const auto orphan = scalars.image;
    scalars.model.reset();  // the image outlives its model
    ASSERT_EQ(orphan->GetModel(), nullptr);
    const auto vectorCount = vectors.model->GetRegisteredCount();
    auto listener = std::make_shared<Listener>();
    vectors.model->AddEventListener(listener);
    // Both forms take the model from the first image. In the two-image form the second image does
    // have a model, so its count and listener show that the set was not created there instead.
    for (bool two : {false, true}) {
        try {
            two ? ConvertToPointSet(orphan, vectors.image) : ConvertToPointSet(orphan);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "model not found");
        }
    }
    EXPECT_EQ(vectors.model->GetRegisteredCount(), vectorCount);
    EXPECT_EQ(listener->created, 0);
}

}  // namespace KyPointSetTest
