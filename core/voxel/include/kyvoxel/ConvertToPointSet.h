#pragma once
// Voxels as points: one point per voxel centre, coloured by value or by direction.
#include <boost/intrusive_ptr.hpp>

namespace Ky {

class KymPointSet;
class KymRasterImage3D;

// A new point set in the image's model, held only by the result: a one-channel volume
// (unsigned char, unsigned short, float) coloured from blue (smallest) to red (largest value),
// or a float[3] volume coloured by each vector's angle to +Z, with the vectors as normals.
// Points are in the volume's memory order; a volume without voxels gives an empty point set.
// Errors (std::runtime_error): "null image", "volume not found", "unsupported voxel channel",
// "unsupported voxel type", "model not found" (before any point set exists).
boost::intrusive_ptr<KymPointSet> ConvertToPointSet(boost::intrusive_ptr<const KymRasterImage3D> image);

// Points and colours from the one-channel scalar image, normals from the float[3] vector image;
// the point set goes to the scalar image's model. Errors as above, and
// "unsupported scalar voxel type", "unsupported vector voxel type".
boost::intrusive_ptr<KymPointSet> ConvertToPointSet(boost::intrusive_ptr<const KymRasterImage3D> scalarImage,
                                                    boost::intrusive_ptr<const KymRasterImage3D> vectorImage);

}  // namespace Ky
