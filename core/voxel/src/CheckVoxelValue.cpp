/*
 * Reads the volume value and the segment label of an image at one point. A world point is first
 * converted to voxel coordinates; then each requested output goes through the dispatch on channel
 * count and element type, which builds an interpolator for that single sample. A missing container
 * gives 0.
 */
#include "kyvoxel/CheckVoxelValue.h"

#include <kymodel/KymRasterImage3D.h>

#include <memory>

#include "kyvoxel/VoxelDispatch.h"
#include "kyvoxel/VoxelInterpolatorCreator.h"

namespace Ky {

namespace detail {

namespace {

template <class C>
void SampleSingleChannel(const KyaAnyVoxel& voxel, InterpolationType type, const ON_3dPoint& point, C& out)
{
    // The element type is told before the interpolation type.
    DispatchVoxelType<1>(voxel, [&](const auto& typed) {
        using T = typename std::remove_cvref_t<decltype(typed)>::value_type;
        const auto& voxels = typed.GetArray();
        // The interpolator lives for this one call. Every case either fills the holder or throws,
        // so it is set when it is dereferenced below.
        ScalarVoxelInterpolatorHolder<T, C> kernel;
        switch (type) {
            case InterpolationType::Nearest:
                CreateVoxelInterpolator<T, C, 0>(voxels, kernel);
                break;
            case InterpolationType::Linear:
                CreateVoxelInterpolator<T, C, 1>(voxels, kernel);
                break;
            case InterpolationType::CubicSpline:
                CreateVoxelInterpolator<T, C, 2>(voxels, kernel);
                break;
            default:
                throw std::runtime_error("unsupported interpolation type");
        }
        out = kernel->Sample(point);
    });
}

// Channel counts other than one reach ThrowUnsupportedVoxelType through the type dispatch.
template <class C>
void SampleAnyChannels(const KyaAnyVoxel& voxel, InterpolationType type, const ON_3dPoint& point, C& out)
{
    DispatchVoxel(voxel, [&](const auto& typed) {
        // The typed container only tells the channel count here. The untyped voxel is passed on
        // and dispatched again, this time for one channel.
        if constexpr (std::remove_cvref_t<decltype(typed)>::channels == 1) {
            if constexpr (std::is_same_v<C, double>)
                SampleVolumeValue(voxel, type, point, out);
            else
                SampleSegmentValue(voxel, type, point, out);
        } else {
            ThrowUnsupportedVoxelType(typed.GetArray());
        }
    });
}

}  // namespace

void SampleVolumeValue(const KyaAnyVoxel& voxel, InterpolationType type, const ON_3dPoint& point, double& value)
{
    SampleSingleChannel(voxel, type, point, value);
}

void SampleSegmentValue(const KyaAnyVoxel& voxel, InterpolationType type, const ON_3dPoint& point,
                        unsigned short& label)
{
    SampleSingleChannel(voxel, type, point, label);
}

}  // namespace detail

void CheckVoxelValue(boost::intrusive_ptr<const KymRasterImage3D> image, const ON_3dPoint& point, bool voxelCoordinates,
                     InterpolationType type, boost::optional<double&> value, boost::optional<unsigned short&> label)
{
    ON_3dPoint q = point;
    if (!voxelCoordinates) {
        const auto shape = image->VoxelShape();
        const ON_3dVector vectors[3] = {image->GetVectorX(), image->GetVectorY(), image->GetVectorZ()};
        const ON_3dVector offset = point - image->GetOrigin();
        for (int a = 0; a < 3; ++a) {
            // The projection onto the voxel step of each axis; a zero step gives NaN.
            const double n = static_cast<double>(shape[a]);
            // Dividing the step by its squared length makes the dot product count voxels. A vector
            // (20, 0, 0) over 10 voxels has step 2 and squared length 4, so s is 0.5 and an offset
            // of 6 gives coordinate 3.
            double s[3] = {vectors[a].x / n, vectors[a].y / n, vectors[a].z / n};
            const double length2 = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
            for (double& c : s) c /= length2;
            q[a] = offset.x * s[0] + offset.y * s[1] + offset.z * s[2];
        }
    }
    if (value) {
        const std::shared_ptr<const KyaAnyVoxel> volumes = image->GetAnyVolumes();
        // Sampling into a local leaves the caller's value untouched if the dispatch throws. A
        // throw while sampling the label comes later, when the value is already written.
        double sampled = 0.0;
        if (volumes) detail::SampleAnyChannels(*volumes, type, q, sampled);
        *value = sampled;
    }
    if (label) {
        const std::shared_ptr<const KyaAnyVoxel> segments = image->GetAnySegments();
        unsigned short sampled = 0;
        // Labels ignore the requested type: blending labels 2 and 4 linearly could yield 3, a
        // different segment.
        if (segments) detail::SampleAnyChannels(*segments, InterpolationType::Nearest, q, sampled);
        *label = sampled;
    }
}

}  // namespace Ky
