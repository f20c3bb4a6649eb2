// The plane slicer: a raster over the shape's footprint on the plane, mapped to voxel index coordinates.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kyvoxel/Slicer.h"

namespace Ky {

namespace {

// The voxel frame of a shape: origin and one voxel step per axis. Throws "invalid voxel frame" when the
// steps span no volume (a zero, infinite or collinear edge vector).
struct PlaneSlicerVoxelFrame {
    ON_3dPoint origin;
    // World length of one voxel along each axis, so a point at origin + 2.5 * step[0] has index
    // coordinate 2.5 and lies in voxel 2.
    ON_3dVector step[3];
};

// Needs non-zero counts in `shape`, since each edge vector is divided by its count. The
// PlaneSlicer constructor returns before it gets here when a count is 0.
PlaneSlicerVoxelFrame MakePlaneSlicerVoxelFrame(const KymIVoxel& voxel, const std::array<std::size_t, 3>& shape)
{
    PlaneSlicerVoxelFrame frame{voxel.GetOrigin(),
                                {voxel.GetVectorX() / double(shape[0]), voxel.GetVectorY() / double(shape[1]),
                                 voxel.GetVectorZ() / double(shape[2])}};
    const double lengths = frame.step[0].Length() * frame.step[1].Length() * frame.step[2].Length();
    // The triple product is compared with the product of the step lengths, so the test judges the
    // angles between the axes and not the voxel size: cubes of edge 0.001 have volume 1e-9 and
    // lengths 1e-9, a ratio of 1. Written as !(a > b), it also refuses NaN and a zero step, where
    // both sides are 0.
    const double volume = std::fabs(ON_CrossProduct(frame.step[0], frame.step[1]) * frame.step[2]);
    if (!std::isfinite(lengths) || !(volume > 1e-12 * lengths)) throw std::runtime_error("invalid voxel frame");
    return frame;
}

// Plane or world coordinates of frame 0 to voxel index coordinates.
ON_Xform ChangeBasisToVoxels(const ON_3dPoint& p0, const ON_3dVector& x0, const ON_3dVector& y0, const ON_3dVector& z0,
                             const PlaneSlicerVoxelFrame& frame)
{
    ON_Xform xform;
    // Gives coordinates in units of the voxel steps: with the frame's origin at x = 10 and a step
    // of 0.5 along x, world x = 12 becomes index coordinate 4.
    if (!xform.ChangeBasis(p0, x0, y0, z0, frame.origin, frame.step[0], frame.step[1], frame.step[2]))
        throw std::runtime_error("invalid voxel frame");
    return xform;
}

ON_3dPoint SlicerTransformed(ON_3dPoint p, const ON_Xform& xform)
{
    p.Transform(xform);
    return p;
}

}  // namespace

// In the result x and y run along the plane's axes and z is the signed distance from the plane, so
// points on the plane get z = 0.
ON_Xform MakeWorldToPlaneTransform(const ON_Plane& plane)
{
    ON_Xform xform;
    xform.ChangeBasis(ON_3dPoint(0.0, 0.0, 0.0), ON_3dVector::UnitVector(0), ON_3dVector::UnitVector(1),
                      ON_3dVector::UnitVector(2), plane.origin, plane.xaxis, plane.yaxis, plane.zaxis);
    return xform;
}

// Returns the low and high corners of a box aligned to the plane's axes, but given in world
// coordinates. They are generally off the plane, and their world coordinates need not be ordered;
// callers project them with ClosestPointTo before use.
std::pair<ON_3dPoint, ON_3dPoint> CalcVoxelBoxOnPlane(const ON_Plane& plane,
                                                      boost::intrusive_ptr<const KymIVoxel> voxel)
{
    const ON_Xform toPlane = MakeWorldToPlaneTransform(plane);
    ON_BoundingBox world;
    voxel->CalcBoundingBox(world);
    ON_3dPoint corners[8];
    world.GetCorners(corners);
    ON_BoundingBox onPlane;
    // The `true` grows the box by each corner; without it only the last corner would remain.
    for (const ON_3dPoint& corner : corners) onPlane.Set(SlicerTransformed(corner, toPlane), true);
    return {SlicerTransformed(onPlane.m_min, toPlane.Inverse()), SlicerTransformed(onPlane.m_max, toPlane.Inverse())};
}

// Keeps rounding noise from adding a pixel when InitRaster takes the ceiling: 100.0000001 would
// become 101 pixels, but is first rounded to 100. A real excess survives, as 100.4 still gives
// 101.
double NearestThousandth(double v)
{
    constexpr double kThousand = 1000.0;
    return std::round(v * kThousand) / kThousand;
}

PlaneSlicer::PlaneSlicer(const ON_Plane& plane, boost::intrusive_ptr<const KymIVoxel> voxel, Slice::ShapeType shapeType)
    : ISlicer(voxel, shapeType), m_plane(plane), m_worldToVoxel(ON_Xform::IdentityTransformation)
{
    // No voxels, no pixels: nothing to map.
    if (m_shape[0] == 0 || m_shape[1] == 0 || m_shape[2] == 0) return;
    const PlaneSlicerVoxelFrame frame = MakePlaneSlicerVoxelFrame(*voxel, m_shape);
    m_worldToVoxel = ChangeBasisToVoxels(ON_3dPoint(0.0, 0.0, 0.0), ON_3dVector::UnitVector(0),
                                         ON_3dVector::UnitVector(1), ON_3dVector::UnitVector(2), frame);
    const auto box = CalcVoxelBoxOnPlane(plane, voxel);
    // Must come before the raster origin and steps below, which use the pixel sizes it sets.
    InitRaster(plane, voxel, box);
    // Moves the plane's origin within the plane to the low corner of the footprint, so pixel (0,
    // 0) starts there and PointAt counts from it.
    m_plane.SetOrigin(plane.ClosestPointTo(box.first));
    m_rasterOrigin = SlicerTransformed(m_plane.PointAt(m_pixelSizeX * 0.0, m_pixelSizeY * 0.0), m_worldToVoxel);
    // The mapping is affine, so the difference of two mapped points is the same step for every
    // pixel; GetVoxelPosition then needs no matrix. An edge without pixels has size 0 and gives a
    // zero step.
    m_pixelStepX =
        SlicerTransformed(m_plane.PointAt(m_pixelSizeX, m_pixelSizeY * 0.0), m_worldToVoxel) - m_rasterOrigin;
    m_pixelStepY =
        SlicerTransformed(m_plane.PointAt(m_pixelSizeX * 0.0, m_pixelSizeY), m_worldToVoxel) - m_rasterOrigin;
}

// Picks the pixel counts from the footprint's edge lengths measured in voxel index units, so a
// pixel spans at most about one voxel, then fits the pixel sizes to the edges in world units. An
// edge of 5.2 with voxel steps of 0.5 along it is 10.4 voxels long: 11 pixels of 5.2 / 11 each.
void PlaneSlicer::InitRaster(const ON_Plane& plane, boost::intrusive_ptr<const KymIVoxel> voxel,
                             const std::pair<ON_3dPoint, ON_3dPoint>& box)
{
    const ON_Xform planeToVoxel = ChangeBasisToVoxels(plane.origin, plane.xaxis, plane.yaxis, plane.zaxis,
                                                      MakePlaneSlicerVoxelFrame(*voxel, m_shape));
    const ON_Xform toPlane = MakeWorldToPlaneTransform(plane);
    const ON_3dPoint low = SlicerTransformed(plane.ClosestPointTo(box.first), toPlane);
    const ON_3dPoint high = SlicerTransformed(plane.ClosestPointTo(box.second), toPlane);
    // Three corners of the footprint: b differs from a only along the plane's x axis and c only
    // along its y axis, so the two distances are the raster's edges even when the plane is oblique
    // to the voxels.
    const ON_3dPoint a = SlicerTransformed(ON_3dPoint(low.x, low.y, low.z), planeToVoxel);
    const ON_3dPoint b = SlicerTransformed(ON_3dPoint(high.x, low.y, low.z), planeToVoxel);
    const ON_3dPoint c = SlicerTransformed(ON_3dPoint(low.x, high.y, low.z), planeToVoxel);
    m_width = static_cast<std::size_t>(std::ceil(NearestThousandth(std::fabs((a - b).Length()))));
    m_height = static_cast<std::size_t>(std::ceil(NearestThousandth(std::fabs((a - c).Length()))));
    // An edge without pixels has no pixel size (and no NaN).
    m_pixelSizeX = m_width ? std::fabs(high.x - low.x) / double(m_width) : 0.0;
    m_pixelSizeY = m_height ? std::fabs(high.y - low.y) / double(m_height) : 0.0;
}

// Samples at the pixel's centre, hence the 0.5. The result is not clamped to the shape, so a
// caller must check it before indexing voxels.
std::array<int, 3> PlaneSlicer::GetVoxelPosition(int x, int y) const
{
    std::array<int, 3> position;
    for (int i = 0; i < 3; ++i) {
        const double p = ((x + 0.5) * m_pixelStepX[i] + m_rasterOrigin[i]) + (y + 0.5) * m_pixelStepY[i];
        // Floor, not a plain cast: -0.3 must give -1, outside the volume, where truncation would
        // give voxel 0.
        position[i] = static_cast<int>(std::floor(p));
    }
    return position;
}

}  // namespace Ky
