#pragma once
// Ky::Line3D: an infinite line through an origin along a unit direction.
#include "opennurbs.h"

namespace Ky {

class Line3D {
public:
    // A tenth of a degree, in radians.
    static constexpr double s_dAngleTole = 0.0017453292519943296;

    // Both fields as the openNURBS default constructors leave them.
    Line3D() = default;
    // The direction is made unit.
    Line3D(const ON_3dPoint& origin, const ON_3dVector& dir);

    const ON_3dPoint& GetOrigin() const { return m_origin; }
    const ON_3dVector& GetDir() const { return m_dir; }

    ON_3dPoint ParameterToPoint(double t) const { return m_origin + t * m_dir; }
    // The parameter of the foot of the perpendicular from the point; always true.
    bool CalcNearestPoint(const ON_3dPoint& point, double& t) const;
    // Directions within a tenth of a degree of each other or of the opposite direction.
    bool IsParallel(const Line3D& other) const;
    // The parameters of the mutually nearest points; false (outputs untouched) for parallel lines.
    bool CalcNearestPoint(const Line3D& other, double& t, double& tOther) const;
    // The common perpendicular, from the nearest point on this line along this × other; false when parallel.
    bool CreateBothPrpLine(const Line3D& other, Line3D& out) const;

private:
    ON_3dPoint m_origin;
    ON_3dVector m_dir;
};

}  // namespace Ky
