#pragma once
// Re-gridding a raster image onto a new frame: new axes, ranges and spacing.
#include <opennurbs_interval.h>
#include <opennurbs_plane.h>
#include <boost/intrusive_ptr.hpp>
#include <boost/optional.hpp>

#include <array>

namespace Ky {

class KymRasterImage3D;

// Resamples the volume (linear per axis of two or more voxels) and the segments (nearest voxel)
// of `image` onto the grid along `plane`'s x, y and normal, over `ranges` (signed distances from
// the plane's origin; the image's box when absent) with the voxel `spacing` (the smallest source
// spacing when absent), zero outside the old grid. Returns the index frame: the new grid's
// corner and one-voxel steps in voxel-index coordinates of the old grid.
// Both new grids are made before the image changes; a failure leaves the image as it was.
// Errors (std::runtime_error): "null image", "empty voxel", "invalid range", "invalid spacing",
// "unsupported voxel channel", "unsupported voxel type"; a container of a foreign class throws
// std::bad_cast.
ON_Plane ChangeVoxelAxis(boost::intrusive_ptr<KymRasterImage3D> image, const ON_Plane& plane,
                         const boost::optional<std::array<ON_Interval, 3>>& ranges,
                         const boost::optional<ON_3dVector>& spacing);

}  // namespace Ky
