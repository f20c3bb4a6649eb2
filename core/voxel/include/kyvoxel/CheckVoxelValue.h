#pragma once
// The volume value and the segment label of a raster image at one point, each sampled by a
// kernel made for that one sample.
#include <opennurbs_point.h>
#include <boost/intrusive_ptr.hpp>
#include <boost/optional.hpp>

#include <stdexcept>

#include "kyvoxel/InterpolationType.h"

namespace Ky {

class KyaAnyVoxel;
class KymRasterImage3D;

// `voxelCoordinates` false: the point is in world coordinates and is projected onto the image's
// voxel steps. The value is sampled with `type`, the label always at the nearest voxel; missing
// voxel data give 0, an output not asked for is not touched. Errors are std::runtime_error:
// "empty voxel", "unsupported voxel channel", "unsupported voxel type",
// "unsupported interpolation type"; the value is written before the label is looked at.
void CheckVoxelValue(boost::intrusive_ptr<const KymRasterImage3D> image, const ON_3dPoint& point, bool voxelCoordinates,
                     InterpolationType type, boost::optional<double&> value, boost::optional<unsigned short&> label);

namespace detail {

// One-channel voxel data at a point in voxel coordinates.
void SampleVolumeValue(const KyaAnyVoxel& voxel, InterpolationType type, const ON_3dPoint& point, double& value);
void SampleSegmentValue(const KyaAnyVoxel& voxel, InterpolationType type, const ON_3dPoint& point,
                        unsigned short& label);

// The case of voxel data this sampling does not serve; never returns.
template <class Voxels>
[[noreturn]] void ThrowUnsupportedVoxelType(const Voxels&)
{
    throw std::runtime_error("unsupported voxel type");
}

}  // namespace detail
}  // namespace Ky
