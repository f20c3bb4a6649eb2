#pragma once
// A voxel shape as a raster image or an octree, by its run-time class chain.
#include <kymodel/KymIVoxel.h>
#include <kyrender/ShapeDowncast.h>
#include <boost/intrusive_ptr.hpp>

namespace Ky {

// A new reference when the shape's class is T or derives from it, else null; the walk stops at KymIVoxel.
template <class T>
boost::intrusive_ptr<const T> VoxelDowncast(const boost::intrusive_ptr<const KymIVoxel>& voxel)
{
    return ShapeDowncast<const T, const KymIVoxel>(voxel);
}

}  // namespace Ky
