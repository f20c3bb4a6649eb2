#pragma once
// Untrimmed NURBS surfaces for the boundary and UV loop tests: a plane, and a cylinder, a sphere and a
// torus revolved about the z axis (angle in u, profile in v).
#include <opennurbs.h>

#include <memory>

namespace KyBrepTest {

inline std::shared_ptr<ON_NurbsSurface> NurbsOf(ON_Surface const& surface)
{
    auto nurbs = std::make_shared<ON_NurbsSurface>();
    if (!surface.GetNurbForm(*nurbs)) return nullptr;
    return nurbs;
}

inline std::shared_ptr<ON_NurbsSurface> Revolved(ON_Curve* profile)
{
    ON_RevSurface revolved;
    if (!revolved.Create(profile, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)))) return nullptr;
    return NurbsOf(revolved);
}

inline std::shared_ptr<ON_NurbsSurface> PlaneSurface(double width, double height)
{
    ON_PlaneSurface plane(ON_Plane::World_xy);
    plane.SetExtents(0, ON_Interval(0.0, width), true);
    plane.SetExtents(1, ON_Interval(0.0, height), true);
    return NurbsOf(plane);
}

inline std::shared_ptr<ON_NurbsSurface> CylinderSurface(double radius, double height)
{
    return Revolved(new ON_LineCurve(ON_3dPoint(radius, 0, 0), ON_3dPoint(radius, 0, height)));
}

// Poles on the sides v min and v max.
inline std::shared_ptr<ON_NurbsSurface> SphereSurface(double radius)
{
    return Revolved(
        new ON_ArcCurve(ON_Arc(ON_3dPoint(0, 0, -radius), ON_3dPoint(radius, 0, 0), ON_3dPoint(0, 0, radius))));
}

inline std::shared_ptr<ON_NurbsSurface> TorusSurface(double major, double minor)
{
    ON_Plane plane(ON_3dPoint(major, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1));
    return Revolved(new ON_ArcCurve(ON_Circle(plane, minor)));
}

}  // namespace KyBrepTest
