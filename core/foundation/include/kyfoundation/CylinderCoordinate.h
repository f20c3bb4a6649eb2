#pragma once
// Ky::CylinderCoordinate: points as (height, radius, angle) about an axis line.
#include "kyfoundation/Line3D.h"

namespace Ky {

class CylinderCoordinate {
public:
    struct Coord {
        double dHeight;  // along the axis from its origin, in the axis direction's unit
        double dRadius;  // distance from the axis
        double dAngle;   // radians, counter-clockwise about the axis, 0 on the reference direction
    };

    // Keeps the part of refDir perpendicular to the axis, made unit (zero when refDir is along the axis).
    CylinderCoordinate(const Line3D& axis, const ON_3dVector& refDir);
    virtual ~CylinderCoordinate() = default;
    CylinderCoordinate(const CylinderCoordinate&) = delete;
    CylinderCoordinate& operator=(const CylinderCoordinate&) = delete;

    void Convert(const Coord& coord, ON_3dPoint& point) const;
    // The angle lies in [-pi, pi]; a point on the axis gets radius 0 and angle 0.
    void Convert(const ON_3dPoint& point, Coord& coord) const;

private:
    Line3D m_axis;
    ON_3dVector m_refDir;
};

}  // namespace Ky
