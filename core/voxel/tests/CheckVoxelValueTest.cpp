// Single-value sampling of raster images: fields in voxel and world coordinates, labels, errors.
#include <gtest/gtest.h>
#include <kymodel/KymModel.h>
#include <kymodel/KymRasterImage3D.h>
#include <kyvoxel/CheckVoxelValue.h>
#include <kyvoxel/KyaVoxel.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Ky;
using boost::intrusive_ptr;

namespace {

// Three different extents, so swapped axes give a wrong value or label. They make 210 voxels, few
// enough for a distinct non-zero label in one byte.
constexpr std::array<std::size_t, 3> kExtents = {6, 5, 7};

// 10 + 3 i + 2 j + 4 k at the centre of voxel (i, j, k).
double Field(const ON_3dPoint& q)
{
    // Takes voxel coordinates, in which voxel i spans i to i + 1 and has its centre at i + 0.5. At
    // centres the result is a whole number from 10 to 10 + 15 + 8 + 24 = 57, so storing it as a
    // byte loses nothing.
    return 10 + 3 * (q.x - 0.5) + 2 * (q.y - 0.5) + 4 * (q.z - 0.5);
}

// Resize has to come before the fill, which writes through [i][j][k]. Other extents may be passed,
// but the values must still fit T.
template <class T>
std::shared_ptr<KyaVoxel<T, 1>> FieldVolume(const std::array<std::size_t, 3>& e = kExtents)
{
    auto v = MakeVoxel<T, 1>();
    v->Resize(e);
    for (std::size_t k = 0; k < e[2]; ++k)
        for (std::size_t j = 0; j < e[1]; ++j)
            for (std::size_t i = 0; i < e[0]; ++i)
                v->GetArray()[i][j][k] = static_cast<T>(Field({i + 0.5, j + 0.5, k + 0.5}));
    return v;
}

// Label 1 + i + 6 j + 30 k, within a byte.
template <class T>
std::shared_ptr<KyaVoxel<T, 1>> LabelVolume()
{
    // The last voxel gets 1 + 5 + 24 + 180 = 210, and no voxel gets 0, so 0 can stand for a
    // missing label.
    auto v = MakeVoxel<T, 1>();
    v->Resize(kExtents);
    for (std::size_t k = 0; k < kExtents[2]; ++k)
        for (std::size_t j = 0; j < kExtents[1]; ++j)
            for (std::size_t i = 0; i < kExtents[0]; ++i)
                v->GetArray()[i][j][k] = static_cast<T>(1 + i + 6 * j + 30 * k);
    return v;
}

// Rounds down to the voxel holding the point and clamps to the grid, so a coordinate equal to the
// extent belongs to the last voxel. For (2.25, 3.1, 6.9) this is 1 + 2 + 6 * 3 + 30 * 6 = 201.
unsigned short LabelAt(const ON_3dPoint& q)
{
    const auto index = [](double c, std::size_t n) {
        return std::size_t(std::clamp(std::floor(c), 0.0, double(n - 1)));
    };
    return static_cast<unsigned short>(1 + index(q.x, kExtents[0]) + 6 * index(q.y, kExtents[1]) +
                                       30 * index(q.z, kExtents[2]));
}

// `model` must be declared before `image`, whose initialiser calls Create on it. Members are
// destroyed in reverse order, so the image pointer is released first.
struct Image {
    intrusive_ptr<KymModel> model = KymModel::CreateModel();
    intrusive_ptr<KymRasterImage3D> image = model->Create<KymRasterImage3D>();
};

// A container of any channel count and value size, for the dispatch errors.
class ForeignVoxel final : public KyaAnyVoxel {
public:
    ForeignVoxel(std::uint64_t channel, std::uint64_t size) : m_channel(channel), m_size(size) {}
    // Both type queries answer void, so this container matches no real value type; what a test
    // varies is the channel count and the value size.
    const std::type_info& GetValueType() const override { return typeid(void); }
    const std::type_info& GetElementType() const override { return typeid(void); }
    std::uint64_t GetValueSize() const override { return m_size; }
    std::uint64_t GetElementSize() const override { return m_size * m_channel; }
    std::uint64_t GetChannel() const override { return m_channel; }
    std::shared_ptr<KyaAnyVoxel> Clone() const override { return std::make_shared<ForeignVoxel>(*this); }
    // A fixed shape without a zero keeps the empty-voxel error from hiding the channel or type
    // error under test. Resize does nothing for the same shape to hold.
    std::array<std::size_t, 3> Shape() const override { return {2, 2, 2}; }
    void Resize(const std::array<std::size_t, 3>&) override {}

private:
    std::uint64_t m_channel, m_size;
};

// The set includes the centres of the first and last voxels and points in the outer half voxel,
// such as z = 6.9 and y = 0.1, which lie beyond the outermost centres.
const ON_3dPoint kPoints[] = {{0.5, 0.5, 0.5}, {2.25, 3.1, 6.9}, {5.5, 4.5, 6.5}, {1.75, 0.1, 3.3}, {3.2, 2.5, 4.2}};

template <class T>
void CheckFieldImage(bool world)
{
    SCOPED_TRACE(std::string(typeid(T).name()) + (world ? " world" : " voxel"));
    Image s;
    s.image->SetAnyVolumes(FieldVolume<T>());
    s.image->SetAnySegments(LabelVolume<T>());
    // A rotated, perpendicular frame with unequal voxel sizes.
    ON_Xform rotation = ON_Xform::RotationTransformation(0.7, ON_3dVector(1, 2, 3), ON_3dPoint::Origin);
    // The edges are voxel size times count, with sizes 0.5, 0.25 and 2. Dividing q by the extents
    // below turns it into a fraction of each edge, so p is the world position of the same voxel
    // point.
    const ON_3dVector x = rotation * ON_3dVector(0.5 * kExtents[0], 0, 0),
                      y = rotation * ON_3dVector(0, 0.25 * kExtents[1], 0),
                      z = rotation * ON_3dVector(0, 0, 2.0 * kExtents[2]);
    const ON_3dPoint origin(1, -2, 3);
    s.image->SetOrigin(origin);
    s.image->SetVectors(x, y, z);
    for (const ON_3dPoint& q : kPoints) {
        const ON_3dPoint p =
            world ? origin + (q.x / kExtents[0]) * x + (q.y / kExtents[1]) * y + (q.z / kExtents[2]) * z : q;
        for (auto type : {InterpolationType::Nearest, InterpolationType::Linear, InterpolationType::CubicSpline}) {
            // No expected value is negative and no expected label is 0, so an output left
            // unwritten fails the checks.
            double value = -1;
            unsigned short label = 0;
            CheckVoxelValue(s.image, p, !world, type, value, label);
            // Nearest takes the value at the centre of the voxel holding the point; the other two
            // modes must reproduce the linear field itself. At (2.25, 3.1, 6.9) that is 10 + 6 + 6
            // + 24 = 46 against 10 + 5.25 + 5.2 + 25.6 = 46.05.
            const double expected =
                type == InterpolationType::Nearest
                    ? Field({std::floor(q.x) + 0.5, std::floor(q.y) + 0.5, std::min(std::floor(q.z), 6.0) + 0.5})
                    : Field(q);
            // World points pass through the rotated frame and back, which adds rounding, hence the
            // wider tolerance.
            EXPECT_NEAR(value, expected, world ? 1e-9 : 1e-12)
                << int(type) << " at " << q.x << " " << q.y << " " << q.z;
            // The label is the same in all three modes; it is never interpolated.
            EXPECT_EQ(label, LabelAt(q)) << int(type);
        }
    }
}

// Gives back the message of a std::runtime_error. Exceptions of other kinds pass through and fail
// the calling test.
template <class F>
std::string ErrorOf(F&& call)
{
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(CheckVoxelValue, FieldsAndLabelsOfEachElementType)
{
    for (bool world : {false, true}) {
        CheckFieldImage<unsigned char>(world);
        CheckFieldImage<unsigned short>(world);
        CheckFieldImage<float>(world);
    }
}

TEST(CheckVoxelValue, WorldFrameCorners)
{
    Image s;
    s.image->SetAnyVolumes(FieldVolume<float>());
    s.image->SetOrigin({10, 20, 30});
    s.image->SetVectors({12, 0, 0}, {0, 5, 0}, {0, 0, 14});  // voxels 2 x 1 x 2
    double value = 0;
    // The image origin is the outer corner of the first voxel, not its centre. The field there is
    // 10 - 1.5 - 1 - 2 = 5.5, below the smallest stored value 10, so linear mode has to
    // extrapolate.
    CheckVoxelValue(s.image, {10, 20, 30}, false, InterpolationType::Linear, value, boost::none);
    EXPECT_NEAR(value, Field({0, 0, 0}), 1e-12);
    // An offset of (1, 0.5, 1) over voxels of 2 x 1 x 2 is (0.5, 0.5, 0.5), the first centre,
    // where the field is 10.
    CheckVoxelValue(s.image, {11, 20.5, 31}, false, InterpolationType::Linear, value, boost::none);
    EXPECT_NEAR(value, Field({0.5, 0.5, 0.5}), 1e-12);
    // The far corner maps to (6, 5, 7) and gives 10 + 16.5 + 9 + 26 = 61.5, above the largest
    // stored value 57.
    CheckVoxelValue(s.image, {22, 25, 44}, false, InterpolationType::Linear, value, boost::none);
    EXPECT_NEAR(value, Field({6, 5, 7}), 1e-12);
    // A vector of length 0 gives a NaN coordinate, which the kernels take without reading outside.
    s.image->SetVectors({12, 0, 0}, {0, 0, 0}, {0, 0, 14});
    // Checks that no mode throws; the value itself is left open.
    for (auto type : {InterpolationType::Nearest, InterpolationType::Linear, InterpolationType::CubicSpline})
        EXPECT_NO_THROW(CheckVoxelValue(s.image, {11, 20.5, 31}, false, type, value, boost::none));
}

TEST(CheckVoxelValue, ModesFollowTheExtents)
{
    // Spline on y only (4 x 10 x 1): linear, spline, nearest; a ramp along y keeps it exact.
    Image s;
    auto v = FieldVolume<unsigned short>({4, 10, 1});
    s.image->SetAnyVolumes(v);
    double value = 0;
    // With one layer in z the coordinate -3 has no effect and the result is that of z = 0.5: 10 +
    // 2.25 + 14.5 = 26.75.
    CheckVoxelValue(s.image, {1.25, 7.75, -3}, true, InterpolationType::CubicSpline, value, boost::none);
    EXPECT_NEAR(value, Field({1.25, 7.75, 0.5}), 1e-12);
    // Written through `v` after it was handed to the image, so the test relies on both sharing one
    // container.
    v->GetArray()[1][9][0] = 0;  // curvature along y now: the spline differs from the linear rule
    double linear = 0;
    // x = 1.5 is the centre of column 1, and y = 7.75 lies between centres 7.5 and 8.5. Linear
    // mode uses voxels 7 and 8, with 27 and 29, and gives 27.5 unaffected by voxel 9. The spline
    // does feel the zero there.
    CheckVoxelValue(s.image, {1.5, 7.75, 0.5}, true, InterpolationType::CubicSpline, value, boost::none);
    CheckVoxelValue(s.image, {1.5, 7.75, 0.5}, true, InterpolationType::Linear, linear, boost::none);
    EXPECT_GT(std::fabs(value - linear), 0.1);
    // One voxel: nearest everywhere.
    auto one = MakeVoxel<float, 1>();
    one->Resize({1, 1, 1});
    one->GetArray()[0][0][0] = 4.5f;
    s.image->SetAnyVolumes(one);
    for (auto type : {InterpolationType::Linear, InterpolationType::CubicSpline}) {
        // The point lies far outside in x and y, yet the single voxel answers. 4.5 is exact in a
        // float, so equality can be tested.
        CheckVoxelValue(s.image, {-8, 3, 0.2}, true, type, value, boost::none);
        EXPECT_EQ(value, 4.5);
    }
}

TEST(CheckVoxelValue, MissingDataAndOutputsNotAskedFor)
{
    Image s;
    double value = -1;
    unsigned short label = 9;
    // With neither container present the call succeeds and overwrites both outputs with 0, so the
    // earlier -1 and 9 must be gone.
    CheckVoxelValue(s.image, {1, 1, 1}, true, InterpolationType::Linear, value, label);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(label, 0);
    s.image->SetAnyVolumes(FieldVolume<unsigned char>());
    label = 9;
    CheckVoxelValue(s.image, {1, 1, 1}, true, InterpolationType::Linear, value, label);
    // 10 + 1.5 + 1 + 2 = 14.5 is exact in binary, which allows a comparison without tolerance.
    EXPECT_EQ(value, Field({1, 1, 1}));
    EXPECT_EQ(label, 0);
    value = -1;
    s.image->SetAnySegments(LabelVolume<unsigned char>());
    // The interpolation type 5 is not one of the known modes, but it goes unnoticed because no
    // value is asked for. The label is 1 + 1 + 6 + 30 = 38.
    CheckVoxelValue(s.image, {1, 1, 1}, true, static_cast<InterpolationType>(5), boost::none, label);
    EXPECT_EQ(label, LabelAt({1, 1, 1}));
    EXPECT_EQ(value, -1);
    label = 9;
    CheckVoxelValue(s.image, {1, 1, 1}, true, InterpolationType::Nearest, value, boost::none);
    EXPECT_EQ(label, 9);
}

TEST(CheckVoxelValue, Errors)
{
    // `type` is an int so that numbers outside the enum can be listed; it is cast at the call.
    struct Case {
        const char* what;
        std::function<void(KymRasterImage3D&)> setUp;
        bool voxelCoordinates;
        int type;
        bool askValue, askLabel;
        const char* message;
    };
    const auto empty = [](std::array<std::size_t, 3> e) {
        auto v = MakeVoxel<unsigned short, 1>();
        v->Resize(e);
        return v;
    };
    // A world point needs the volume's extents to become a voxel point, so it fails without a
    // volume even when just the label is wanted; a voxel point does not. The last entry has two
    // errors at once and fixes their order: the value type is reported before the interpolation
    // type.
    const Case cases[] = {
        {"world point without volume", [](KymRasterImage3D&) {}, false, 1, false, true, "empty voxel"},
        {"voxel point without volume", [](KymRasterImage3D&) {}, true, 1, true, true, ""},
        {"empty axis",
         [&](KymRasterImage3D& i) {
             i.SetAnyVolumes(empty({3, 0, 2}));
         },
         true, 1, true, false, "empty voxel"},
        {"empty axis, nearest",
         [&](KymRasterImage3D& i) {
             i.SetAnyVolumes(empty({0, 4, 4}));
         },
         true, 0, true, false, "empty voxel"},
        {"empty segment axis",
         [&](KymRasterImage3D& i) {
             i.SetAnySegments(empty({2, 2, 0}));
         },
         true, 1, true, true, "empty voxel"},
        {"empty, value not asked",
         [&](KymRasterImage3D& i) {
             // The same shape fails in an earlier entry; here no output is asked for, so the
             // volume's extents are not checked.
             i.SetAnyVolumes(empty({3, 0, 2}));
         },
         true, 1, false, false, ""},
        {"17 channels", [](KymRasterImage3D& i) { i.SetAnyVolumes(std::make_shared<ForeignVoxel>(17, 1)); }, true, 1,
         true, false, "unsupported voxel channel"},
        {"0 segment channels", [](KymRasterImage3D& i) { i.SetAnySegments(std::make_shared<ForeignVoxel>(0, 2)); },
         true, 1, false, true, "unsupported voxel channel"},
        {"8-byte values", [](KymRasterImage3D& i) { i.SetAnyVolumes(std::make_shared<ForeignVoxel>(1, 8)); }, true, 1,
         true, false, "unsupported voxel type"},
        {"3 byte channels", [](KymRasterImage3D& i) { i.SetAnyVolumes(MakeVoxel<unsigned char, 3>()); }, true, 1, true,
         false, "unsupported voxel type"},
        {"3 short channels", [](KymRasterImage3D& i) { i.SetAnyVolumes(MakeVoxel<unsigned short, 3>()); }, true, 1,
         true, false, "unsupported voxel type"},
        {"3 float channels", [](KymRasterImage3D& i) { i.SetAnySegments(MakeVoxel<float, 3>()); }, true, 1, false, true,
         "unsupported voxel type"},
        {"type 5", [](KymRasterImage3D& i) { i.SetAnyVolumes(FieldVolume<float>()); }, true, 5, true, false,
         "unsupported interpolation type"},
        {"type 5, label only", [](KymRasterImage3D& i) { i.SetAnySegments(LabelVolume<float>()); }, true, 5, false,
         true, ""},
        {"type 5 on 8-byte values", [](KymRasterImage3D& i) { i.SetAnyVolumes(std::make_shared<ForeignVoxel>(1, 8)); },
         true, 5, true, false, "unsupported voxel type"},
    };
    for (const Case& c : cases) {
        Image s;
        c.setUp(*s.image);
        double value = -1;
        unsigned short label = 7;
        const auto message = ErrorOf([&] {
            // Naming boost::optional in one branch lets the conditional convert boost::none in the
            // other. The optionals refer to the locals, so the call writes directly into them.
            CheckVoxelValue(s.image, {1, 1, 1}, c.voxelCoordinates, static_cast<InterpolationType>(c.type),
                            c.askValue ? boost::optional<double&>(value) : boost::none,
                            c.askLabel ? boost::optional<unsigned short&>(label) : boost::none);
        });
        EXPECT_EQ(message, c.message) << c.what;
        // An output that was not asked for must keep its starting value, whether or not the call
        // failed.
        if (!c.askValue) {
            EXPECT_EQ(value, -1) << c.what;
        }
        if (!c.askLabel) {
            EXPECT_EQ(label, 7) << c.what;
        }
    }
    // The value is written before the segments fail.
    Image s;
    s.image->SetAnyVolumes(FieldVolume<unsigned char>());
    // The volume is usable and the segments are empty, so the call fails halfway: the value 10 + 3
    // + 2 + 4 = 19 is already written while the label keeps its 7. Callers cannot take an
    // exception to mean that both outputs are untouched.
    s.image->SetAnySegments(empty({2, 0, 2}));
    double value = -1;
    unsigned short label = 7;
    EXPECT_EQ(ErrorOf([&] {
                  CheckVoxelValue(s.image, {1.5, 1.5, 1.5}, true, InterpolationType::Linear, value, label);
              }),
              "empty voxel");
    EXPECT_EQ(value, Field({1.5, 1.5, 1.5}));
    EXPECT_EQ(label, 7);
}
