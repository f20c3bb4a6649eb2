#pragma once
// The bounded plane of one voxel layer.
#include <kymodel/KymIVoxel.h>
#include <kyrender/KyuLimitPlane.h>
#include <boost/intrusive_ptr.hpp>

namespace Ky {

// Layer index along voxel axis K: centred on the layer's voxel centres, x along the next axis, y along the
// one after; false (out unchanged) when the index lies outside the layers. "empty voxel" from a raster
// image without volume.
template <int K>
bool AxisSlicePlane(int index, boost::intrusive_ptr<const KymIVoxel> voxel, KyuLimitPlane& out);

extern template bool AxisSlicePlane<0>(int, boost::intrusive_ptr<const KymIVoxel>, KyuLimitPlane&);
extern template bool AxisSlicePlane<1>(int, boost::intrusive_ptr<const KymIVoxel>, KyuLimitPlane&);
extern template bool AxisSlicePlane<2>(int, boost::intrusive_ptr<const KymIVoxel>, KyuLimitPlane&);

}  // namespace Ky
