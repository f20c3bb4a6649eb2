// The slice planes of the creator: a plane cut to the shape's box, or the rectangle of a voxel layer.
#include "kyvoxel/SlicePlane.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "kyvoxel/KyaRasterSliceImageCreator.h"

namespace Ky {

// Builds the rectangle through the middle of layer index along axis K. A null voxel throws, while
// an index outside the layers returns false and leaves out untouched.
template <int K>
bool AxisSlicePlane(int index, boost::intrusive_ptr<const KymIVoxel> voxel, KyuLimitPlane& out)
{
    if (!voxel) throw std::runtime_error("unsupported voxel type.");
    const auto shape = voxel->VoxelShape();
    const ON_3dVector* edges[3] = {&voxel->GetVectorX(), &voxel->GetVectorY(), &voxel->GetVectorZ()};
    // The two in-plane edges follow K cyclically: K = 0 takes Y and Z, K = 1 takes Z and X, K = 2
    // takes X and Y. With right-handed edges the normal therefore points along the edge of axis K.
    const ON_3dVector& u = *edges[(K + 1) % 3];
    const ON_3dVector& v = *edges[(K + 2) % 3];
    const ON_3dVector& a = *edges[K];
    const std::size_t n = shape[K];
    // With n = 0 every index is turned away here, so the division by n below never sees zero.
    if (index < 0 || static_cast<std::size_t>(index) >= n) return false;
    // Half of u and half of v lead to the middle of the face, and the last term to the middle of
    // the layer. For n = 4 and index 1 that is 1.5 / 4 = 0.375 of edge a.
    const ON_3dPoint centre = voxel->GetOrigin() + 0.5 * u + 0.5 * v + a * ((index + 0.5) / double(n));
    ON_Plane& plane = out;
    plane.origin = centre;
    plane.xaxis = u / u.Length();
    plane.yaxis = v / v.Length();
    plane.zaxis = ON_CrossProduct(plane.xaxis, plane.yaxis);
    // The fields were written directly, so the plane equation that openNURBS stores beside them
    // has to be brought up to date.
    plane.UpdateEquation();
    out.SetWidth(u.Length());
    out.SetHeight(v.Length());
    return true;
}

template bool AxisSlicePlane<0>(int, boost::intrusive_ptr<const KymIVoxel>, KyuLimitPlane&);
template bool AxisSlicePlane<1>(int, boost::intrusive_ptr<const KymIVoxel>, KyuLimitPlane&);
template bool AxisSlicePlane<2>(int, boost::intrusive_ptr<const KymIVoxel>, KyuLimitPlane&);

bool KyaRasterSliceImageCreator::GetSlicePlane(const ON_Plane& plane, boost::intrusive_ptr<const KymIVoxel> voxel,
                                               KyuLimitPlane& out) const
{
    if (!voxel) throw std::runtime_error("unsupported voxel type.");
    ON_BoundingBox box;
    voxel->CalcBoundingBox(box);
    ON_3dPoint corners[8];
    box.GetCorners(corners);
    // The infinities make the first corner replace all four limits.
    double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
    for (const ON_3dPoint& c : corners) {
        // The dot products measure from the world origin rather than from the plane's. That offset
        // is the same in both limits and cancels in x1 - x0 and y1 - y0.
        const ON_3dVector fromOrigin(c);
        x0 = std::min(x0, plane.xaxis * fromOrigin), x1 = std::max(x1, plane.xaxis * fromOrigin);
        y0 = std::min(y0, plane.yaxis * fromOrigin), y1 = std::max(y1, plane.yaxis * fromOrigin);
    }
    static_cast<ON_Plane&>(out) = plane;
    // This must follow the assignment above, which would overwrite the origin. A box is symmetric
    // about its centre, so the projected centre is also the middle of the projected extents.
    out.SetOrigin(plane.ClosestPointTo(box.Center()));
    out.SetWidth(x1 - x0);
    out.SetHeight(y1 - y0);
    return true;
}

bool KyaRasterSliceImageCreator::GetSlicePlane(int axis, int index, boost::intrusive_ptr<const KymIVoxel> voxel,
                                               KyuLimitPlane& out) const
{
    switch (axis) {
        case 0:
            return AxisSlicePlane<0>(index, std::move(voxel), out);
        case 1:
            return AxisSlicePlane<1>(index, std::move(voxel), out);
        case 2:
            return AxisSlicePlane<2>(index, std::move(voxel), out);
        default:
            // An unknown axis gives false before the voxel is looked at, so even a null voxel does
            // not throw here.
            return false;
    }
}

}  // namespace Ky
