#pragma once
// Cutting a raster image down to a box of voxel indices, every kept voxel staying in place.
#include <boost/intrusive_ptr.hpp>

namespace Ky {

class KymRasterImage3D;

// The half-open box min[a] <= i < max[a] (a = x, y, z) of the volume and of the segments; the
// origin and vectors move so that the kept voxels keep their world positions (an axis of extent
// 0 keeps its vector). The new containers are made before the image changes; a failure leaves
// the image as it was. Errors (std::runtime_error): "null image", "empty voxel",
// "invalid clip box" (unless 0 <= min <= max <= extent for volume and segments),
// "unsupported voxel channel", "unsupported voxel type"; a foreign container: std::bad_cast.
void ClipVoxel(boost::intrusive_ptr<KymRasterImage3D> image, const int min[3], const int max[3]);

}  // namespace Ky
