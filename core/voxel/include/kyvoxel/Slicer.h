#pragma once
// How the raster of a slice image lies in a voxel grid: an arbitrary plane or one voxel layer.
#include <kymodel/KymIVoxel.h>
#include <kyrender/KySliceTypes.h>
#include <opennurbs.h>
#include <boost/intrusive_ptr.hpp>

#include <array>
#include <cstddef>
#include <utility>

namespace Ky {

// Voxel index coordinates: voxel (i, j, k) covers [i, i+1) x [j, j+1) x [k, k+1).
// A bare slicer only tells the voxel counts of a shape; its four operations throw "unsupported ".
class ISlicer {
public:
    // Shape type 1 takes an octree's voxel-view shape, any other value the shape's own counts.
    // A null voxel throws "unsupported voxel type.".
    ISlicer(boost::intrusive_ptr<const KymIVoxel> voxel, Slice::ShapeType shapeType);
    ISlicer(const ISlicer&) = delete;
    ISlicer& operator=(const ISlicer&) = delete;
    virtual ~ISlicer();

    // The voxel under raster pixel (x, y), not limited to the grid.
    virtual std::array<int, 3> GetVoxelPosition(int x, int y) const;
    // Outer corner of pixel (0, 0).
    virtual const ON_3dPoint& GetRasterOrigin() const;
    virtual const ON_3dVector& GetPixelStepX() const;
    virtual const ON_3dVector& GetPixelStepY() const;

    std::array<std::size_t, 3> m_shape;
    std::size_t m_width = 0;
    std::size_t m_height = 0;
};

// A raster over the footprint of the shape's bounding box on the plane, about one pixel per voxel step.
class PlaneSlicer final : public ISlicer {
public:
    // A shape without voxels gives an empty raster; a voxel frame that cannot be inverted throws
    // "invalid voxel frame".
    PlaneSlicer(const ON_Plane& plane, boost::intrusive_ptr<const KymIVoxel> voxel, Slice::ShapeType shapeType);

    std::array<int, 3> GetVoxelPosition(int x, int y) const override;
    const ON_3dPoint& GetRasterOrigin() const override { return m_rasterOrigin; }
    const ON_3dVector& GetPixelStepX() const override { return m_pixelStepX; }
    const ON_3dVector& GetPixelStepY() const override { return m_pixelStepY; }

    double GetPixelSizeX() const { return m_pixelSizeX; }
    double GetPixelSizeY() const { return m_pixelSizeY; }
    // The caller's plane with its origin moved to the raster corner.
    const ON_Plane& GetPlane() const { return m_plane; }
    const ON_Xform& GetWorldToVoxel() const { return m_worldToVoxel; }

private:
    void InitRaster(const ON_Plane& plane, boost::intrusive_ptr<const KymIVoxel> voxel,
                    const std::pair<ON_3dPoint, ON_3dPoint>& box);

    double m_pixelSizeX = 0.0;
    double m_pixelSizeY = 0.0;
    ON_Plane m_plane;
    ON_Xform m_worldToVoxel;
    ON_3dPoint m_rasterOrigin{0.0, 0.0, 0.0};
    ON_3dVector m_pixelStepX{0.0, 0.0, 0.0};
    ON_3dVector m_pixelStepY{0.0, 0.0, 0.0};
};

// Layer m_index along voxel axis K (0 X, 1 Y, 2 Z), one pixel per voxel; the index is not checked.
template <int K>
class AxisSlicer final : public ISlicer {
    static_assert(K >= 0 && K <= 2);

public:
    AxisSlicer(boost::intrusive_ptr<const KymIVoxel> voxel, int index, Slice::ShapeType shapeType);

    // K = 0: (index, x, y); K = 1: (y, index, x); K = 2: (x, y, index).
    std::array<int, 3> GetVoxelPosition(int x, int y) const override;
    int GetIndex() const { return m_index; }

private:
    int m_index;
};

extern template class AxisSlicer<0>;
extern template class AxisSlicer<1>;
extern template class AxisSlicer<2>;

// World coordinates to the plane's (s, t, h): P = origin + s X + t Y + h N.
ON_Xform MakeWorldToPlaneTransform(const ON_Plane& plane);
// The world corners (low, high) of the plane-aligned box around the shape's world bounding box.
std::pair<ON_3dPoint, ON_3dPoint> CalcVoxelBoxOnPlane(const ON_Plane& plane,
                                                      boost::intrusive_ptr<const KymIVoxel> voxel);
// The multiple of 0.001 nearest to v, halves away from zero.
double NearestThousandth(double v);

}  // namespace Ky
