#include "opennurbs_sphere.h"

#include <algorithm>

ON_Sphere::ON_Sphere(const ON_3dPoint& C, double r)
{
    Create(C, r);
}

bool ON_Sphere::Create(const ON_3dPoint& C, double r)
{
    plane = ON_Plane::World_xy;
    plane.origin = C;
    plane.UpdateEquation();
    radius = r;
    return r > 0.0;
}

bool ON_Sphere::IsValid() const
{
    return radius > 0.0 && radius < ON_UNSET_POSITIVE_VALUE && plane.IsValid();
}

ON_3dPoint ON_Sphere::NorthPole() const
{
    return PointAt(0.0, 0.5 * ON_PI);
}
ON_3dPoint ON_Sphere::SouthPole() const
{
    return PointAt(0.0, -0.5 * ON_PI);
}

ON_Circle ON_Sphere::LatitudeRadians(double latitude) const
{
    return ON_Circle(plane, Center() + radius * std::sin(latitude) * plane.zaxis, radius * std::cos(latitude));
}

ON_Circle ON_Sphere::LongitudeRadians(double longitude) const
{
    const ON_3dVector X = std::cos(longitude) * plane.xaxis + std::sin(longitude) * plane.yaxis;
    return ON_Circle(ON_Plane(Center(), X, plane.zaxis), radius);
}

ON_3dVector ON_Sphere::NormalAt(double lon, double lat) const
{
    return std::cos(lat) * (std::cos(lon) * plane.xaxis + std::sin(lon) * plane.yaxis) + std::sin(lat) * plane.zaxis;
}

ON_3dPoint ON_Sphere::PointAt(double lon, double lat) const
{
    return Center() + radius * NormalAt(lon, lat);
}

bool ON_Sphere::ClosestPointTo(ON_3dPoint P, double* lon, double* lat) const
{
    ON_3dVector v = P - Center();
    double s = 0.0, t = 0.0, c = 0.0;
    if (v.Unitize()) {
        s = v * plane.xaxis;
        t = v * plane.yaxis;
        c = v * plane.zaxis;
    }
    double a = (s == 0.0 && t == 0.0) ? 0.0 : std::atan2(t, s);
    if (a < 0.0) a += 2.0 * ON_PI;
    if (lon) *lon = a;
    if (lat) *lat = std::asin(std::clamp(c, -1.0, 1.0));
    return true;
}

ON_3dPoint ON_Sphere::ClosestPointTo(ON_3dPoint P) const
{
    ON_3dVector v = P - Center();
    if (!v.Unitize()) v = plane.zaxis;
    return Center() + radius * v;
}

ON_BoundingBox ON_Sphere::BoundingBox() const
{
    const ON_3dVector r(radius, radius, radius);
    return ON_BoundingBox(Center() - r, Center() + r);
}

bool ON_Sphere::Transform(const ON_Xform& xform)
{
    ON_Circle equator(plane, radius);
    const bool rc = equator.Transform(xform);
    plane = equator.plane;
    radius = equator.radius;
    return rc;
}

bool ON_Sphere::Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center)
{
    return plane.Rotate(angle, axis, center);
}
bool ON_Sphere::Translate(const ON_3dVector& delta)
{
    return plane.Translate(delta);
}
