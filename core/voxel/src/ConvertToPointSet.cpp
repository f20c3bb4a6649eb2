// The voxel-to-point converters, their selection by voxel type, and the two exported entries.
#include "kyvoxel/ConvertToPointSet.h"

#include <kymodel/KymModel.h>
#include <kymodel/KymPointSet.h>
#include <kymodel/KymRasterImage3D.h>
#include <opennurbs_color.h>
#include <opennurbs_interval.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "kyvoxel/CheckVoxelValue.h"
#include "kyvoxel/VoxelDispatch.h"

namespace Ky {

namespace {

using ImagePtr = boost::intrusive_ptr<const KymRasterImage3D>;
using PointSetPtr = boost::intrusive_ptr<KymPointSet>;

// The selector picks the implementation once from the volume's runtime type, after which the
// caller needs only this interface. Implementations hold no state: Convert takes the image again
// and fetches the volume from it.
struct UnitaryVoxelConverter {
    virtual ~UnitaryVoxelConverter() = default;
    virtual PointSetPtr Convert(ImagePtr image) = 0;
};

struct BinaryVoxelConverter {
    virtual ~BinaryVoxelConverter() = default;
    virtual PointSetPtr Convert(ImagePtr scalarImage, ImagePtr vectorImage) = 0;
};

// The image's volume as the class a converter expects.
template <class T, std::size_t N>
std::shared_ptr<const KyaVoxel<T, N>> TypedVolume(const KymRasterImage3D& image)
{
    // The cast gives null both for a missing volume and for one of another class, so the two end
    // in the same error. The exported entries have already picked T and N from this volume's own
    // type.
    auto typed = std::dynamic_pointer_cast<const KyaVoxel<T, N>>(image.GetAnyVolumes());
    if (!typed) throw std::runtime_error("invalid voxel type");
    return typed;
}

// Blue (240 degrees) at the range's start to red (0 degrees) at its end; white for one value.
ON_Color RampColor(const ON_Interval& range, double v)
{
    ON_Color color;
    // A range of one value has no width to normalise by, so it is handled before the division.
    // Otherwise, over the range 0 to 100, v = 25 gives t = 0.25 and a hue of 0.75 * 240 = 180
    // degrees, cyan, passed to SetHSV in radians.
    if (range.IsSingleton()) {
        color.SetRGBA(255, 255, 255, 255);
    } else {
        const double t = range.NormalizedParameterAt(v);
        color.SetHSV((1.0 - t) * 240.0 * 3.141592653589793 / 180.0, 1.0, 1.0);
        // Both branches end with alpha 255, which keeps every ramp colour distinct from the alpha
        // 0 given to zero vectors.
        color.SetAlpha(255);
    }
    return color;
}

// The key a direction is coloured by: minus its angle to +Z, on the stored z.
float DirectionKey(const array<float, 3>& v)
{
    // The minus makes the key grow as the direction turns towards +Z: z = 1 gives 0, z = 0 gives
    // -pi/2 and z = -1 gives -pi. If a volume holds all three, they show red, green and blue.
    return -std::acos(v[2]);
}

// A new point set in the image's model, one point per voxel centre in memory order, coloured by
// `colorOf(element, range)` over the range of `keyOf` across all elements.
template <class T, std::size_t N, class Key, class Color>
PointSetPtr ConvertPoints(const KymRasterImage3D& image, Key keyOf, Color colorOf)
{
    KymModel* model = image.GetModel();
    if (!model) throw std::runtime_error("model not found");
    PointSetPtr pointSet = model->Create<KymPointSet>();
    // This shared pointer must outlive the walk below, because `voxels` and `element` only refer
    // into the volume.
    const auto volume = TypedVolume<T, N>(image);
    const auto& voxels = volume->GetArray();
    const std::size_t nx = voxels.shape()[0], ny = voxels.shape()[1], nz = voxels.shape()[2];
    const std::size_t count = voxels.num_elements();
    const VoxelElement<T, N>* element = voxels.origin();

    // An empty volume keeps this placeholder: minmax_element would return the end pointer, which
    // must not be dereferenced, and colorOf is then never called.
    ON_Interval range(0.0, 0.0);
    if (count != 0) {
        const auto [lo, hi] = std::minmax_element(element, element + count,
                                                  [&](const auto& a, const auto& b) { return keyOf(a) < keyOf(b); });
        // The bounds are keys, not elements, so colorOf has to look up the same key in the range.
        // When all keys are equal the range is a singleton and the ramp gives white.
        range = ON_Interval(static_cast<double>(keyOf(*lo)), static_cast<double>(keyOf(*hi)));
    }

    std::vector<ON_3fPoint>& points = pointSet->GetModifiablePoints();
    std::vector<ON_Color>& colors = pointSet->GetModifiableColors();
    points.resize(count);
    colors.resize(count);

    // The image vectors span the whole volume, so dividing by the voxel count gives the step
    // between neighbours. With an X vector of (10, 0, 0) and nx = 5 the step is 2, and the half
    // step added to the origin puts the centres at 1, 3, 5, 7 and 9 along x.
    const ON_3dVector dx = image.GetVectorX() / static_cast<double>(nx);
    const ON_3dVector dy = image.GetVectorY() / static_cast<double>(ny);
    const ON_3dVector dz = image.GetVectorZ() / static_cast<double>(nz);
    ON_3dPoint layer = image.GetOrigin() + (dx + dy + dz) / 2.0;
    // The raw pointers are taken after both resizes, since a resize may move the storage; neither
    // vector may change size until the loops end.
    ON_3fPoint* point = points.data();
    ON_Color* color = colors.data();
    // x must stay the innermost loop: `element` advances one by one through memory, where x varies
    // fastest. Changing the nesting would pair positions with the wrong voxels.
    for (std::size_t k = 0; k < nz; ++k) {
        ON_3dPoint row = layer;
        for (std::size_t j = 0; j < ny; ++j) {
            // Each row restarts from its own start in double precision, so the rounding of the x
            // steps does not carry over into the next row; narrowing to float happens only on
            // storing.
            ON_3dPoint position = row;
            for (std::size_t i = 0; i < nx; ++i) {
                *point++ = ON_3fPoint(static_cast<float>(position.x), static_cast<float>(position.y),
                                      static_cast<float>(position.z));
                *color++ = colorOf(*element++, range);
                position += dx;
            }
            row += dy;
        }
        layer += dz;
    }
    return pointSet;
}

// The primary template stays undefined, so a combination without a specialisation fails to compile
// instead of converting wrongly.
template <class T, std::size_t N>
struct ScalarVoxelConverter;

template <class T>
struct ScalarVoxelConverter<T, 1> final : UnitaryVoxelConverter {
    PointSetPtr Convert(ImagePtr image) override
    {
        return ConvertPoints<T, 1>(
            *image, [](T v) { return v; },
            [](T v, const ON_Interval& range) { return RampColor(range, static_cast<double>(v)); });
    }
};

// The selectors do not create this one directly: VectorVoxelConverter runs it for the points and
// colours and then adds the normals.
template <>
struct ScalarVoxelConverter<float, 3> final : UnitaryVoxelConverter {
    PointSetPtr Convert(ImagePtr image) override
    {
        // A zero vector's key is -acos(0) = -pi/2. A volume of zeros and (0, 0, 1) therefore spans
        // -pi/2 to 0, and the vector shows red rather than the white of a single-key range.
        return ConvertPoints<float, 3>(*image, DirectionKey, [](const array<float, 3>& v, const ON_Interval& range) {
            // Zero vectors count in the range but show as transparent black.
            if (v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f) {
                ON_Color none;
                none.SetRGBA(0, 0, 0, 0);
                return none;
            }
            return RampColor(range, static_cast<double>(DirectionKey(v)));
        });
    }
};

template <class T, std::size_t N>
struct VectorVoxelConverter;

template <>
struct VectorVoxelConverter<float, 3> final : UnitaryVoxelConverter {
    PointSetPtr Convert(ImagePtr image) override
    {
        // The point set has to exist first, as CopyNormals only fills in the normals of the set it
        // is given.
        PointSetPtr result = ScalarVoxelConverter<float, 3>().Convert(image);
        CopyNormals(image, result);
        return result;
    }

    // The vectors as stored, not normalised, one per element of the float[3] volume.
    void CopyNormals(ImagePtr image, PointSetPtr pointSet)
    {
        const auto volume = TypedVolume<float, 3>(*image);
        const auto& voxels = volume->GetArray();
        std::vector<ON_3fVector>& normals = pointSet->GetModifiableNormals();
        // The size comes from the same array that is read, so the loop over the normals ends
        // exactly at the last element.
        normals.resize(voxels.num_elements());
        const array<float, 3>* element = voxels.origin();
        for (ON_3fVector& normal : normals) {
            normal = ON_3fVector((*element)[0], (*element)[1], (*element)[2]);
            ++element;
        }
    }
};

template <class S, std::size_t M, class V, std::size_t N>
struct ScalarVectorVoxelConverter;

// Model, positions and colours come from the scalar image. The vector image supplies only its
// stored vectors; its origin and axes are not read.
template <class S>
struct ScalarVectorVoxelConverter<S, 1, float, 3> final : BinaryVoxelConverter {
    PointSetPtr Convert(ImagePtr scalarImage, ImagePtr vectorImage) override
    {
        PointSetPtr result = ScalarVoxelConverter<S, 1>().Convert(scalarImage);
        VectorVoxelConverter<float, 3>().CopyNormals(vectorImage, result);
        return result;
    }
};

// decltype of the dispatched argument is a const reference, which has no member types, so the
// qualifiers are stripped first.
template <class Typed>
using ValueOf = typename std::remove_cvref_t<Typed>::value_type;
template <class Typed>
inline constexpr std::size_t ChannelsOf = std::remove_cvref_t<Typed>::channels;

void SelectUnitaryVoxelConverter(const KyaAnyVoxel& volume, std::shared_ptr<UnitaryVoxelConverter>& converter)
{
    detail::DispatchVoxel(volume, [&](const auto& typed) {
        using T = ValueOf<decltype(typed)>;
        constexpr std::size_t N = ChannelsOf<decltype(typed)>;
        // The branches must be `if constexpr`, because the lambda is compiled for every dispatched
        // type and the undefined combinations must not be instantiated. A one-channel volume of
        // any T gets the scalar converter, float[3] the vector one, and float[2] is rejected.
        if constexpr (N == 1)
            converter = std::make_shared<ScalarVoxelConverter<T, 1>>();
        else if constexpr (N == 3 && std::is_same_v<T, float>)
            converter = std::make_shared<VectorVoxelConverter<float, 3>>();
        else
            detail::ThrowUnsupportedVoxelType(typed.GetArray());
    });
}

// T is the scalar type found by the outer dispatch and carried in as a template argument, so the
// inner dispatch has both types at compile time.
template <class T>
void SelectScalarVectorVoxelConverter(const KyaAnyVoxel& vectorVolume, std::shared_ptr<BinaryVoxelConverter>& converter)
{
    detail::DispatchVoxel(vectorVolume, [&](const auto& typed) {
        if constexpr (ChannelsOf<decltype(typed)> == 3 && std::is_same_v<ValueOf<decltype(typed)>, float>)
            converter = std::make_shared<ScalarVectorVoxelConverter<T, 1, float, 3>>();
        else
            throw std::runtime_error("unsupported vector voxel type");
    });
}

// The scalar volume is judged first, so that its fault is the one reported.
void SelectBinaryVoxelConverter(const KyaAnyVoxel& scalarVolume, std::shared_ptr<const KyaAnyVoxel> vectorVolume,
                                std::shared_ptr<BinaryVoxelConverter>& converter)
{
    detail::DispatchVoxel(scalarVolume, [&](const auto& typed) {
        if constexpr (ChannelsOf<decltype(typed)> == 1)
            SelectScalarVectorVoxelConverter<ValueOf<decltype(typed)>>(*vectorVolume, converter);
        else
            throw std::runtime_error("unsupported scalar voxel type");
    });
}

std::shared_ptr<UnitaryVoxelConverter> MakeUnitaryVoxelConverter(ImagePtr image)
{
    const std::shared_ptr<const KyaAnyVoxel> volume = image->GetAnyVolumes();
    if (!volume) throw std::runtime_error("volume not found");
    std::shared_ptr<UnitaryVoxelConverter> converter;
    SelectUnitaryVoxelConverter(*volume, converter);
    return converter;
}

std::shared_ptr<BinaryVoxelConverter> MakeBinaryVoxelConverter(ImagePtr scalarImage, ImagePtr vectorImage)
{
    const std::shared_ptr<const KyaAnyVoxel> scalarVolume = scalarImage->GetAnyVolumes();
    const std::shared_ptr<const KyaAnyVoxel> vectorVolume = vectorImage->GetAnyVolumes();
    // Both volumes are checked before any type is examined, so a missing vector volume is reported
    // even when the scalar type is unsupported too.
    if (!scalarVolume || !vectorVolume) throw std::runtime_error("volume not found");
    std::shared_ptr<BinaryVoxelConverter> converter;
    SelectBinaryVoxelConverter(*scalarVolume, vectorVolume, converter);
    return converter;
}

}  // namespace

PointSetPtr ConvertToPointSet(ImagePtr image)
{
    if (!image) throw std::runtime_error("null image");
    // The temporary converter lives until the end of the full expression, and so through the whole
    // of Convert.
    return MakeUnitaryVoxelConverter(image)->Convert(image);
}

// The argument order matters: a float[3] image passed first is refused as an unsupported scalar
// type, even if the second image is a scalar one.
PointSetPtr ConvertToPointSet(ImagePtr scalarImage, ImagePtr vectorImage)
{
    if (!scalarImage || !vectorImage) throw std::runtime_error("null image");
    return MakeBinaryVoxelConverter(scalarImage, vectorImage)->Convert(scalarImage, vectorImage);
}

}  // namespace Ky
