#pragma once
// Spheres: equatorial plane and radius; PointAt(longitude, latitude) in radians.
#include "opennurbs_bounding_box.h"
#include "opennurbs_circle.h"
#include "opennurbs_plane.h"

class ON_NurbsSurface;

class ON_Sphere {
public:
    ON_Plane plane;
    double radius = 0.0;

    ON_Sphere() = default;
    ON_Sphere(const ON_3dPoint& center, double radius);
    bool Create(const ON_3dPoint& center, double radius);

    bool IsValid() const;
    const ON_3dPoint& Center() const { return plane.origin; }
    double Radius() const { return radius; }
    double Diameter() const { return 2.0 * radius; }
    ON_3dPoint NorthPole() const;
    ON_3dPoint SouthPole() const;
    ON_Circle LatitudeRadians(double latitude) const;
    ON_Circle LongitudeRadians(double longitude) const;

    ON_3dVector NormalAt(double longitude, double latitude) const;
    ON_3dPoint PointAt(double longitude, double latitude) const;
    bool ClosestPointTo(ON_3dPoint point, double* longitude, double* latitude) const;
    ON_3dPoint ClosestPointTo(ON_3dPoint point) const;
    ON_BoundingBox BoundingBox() const;

    bool Transform(const ON_Xform& xform);
    bool Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center);
    bool Translate(const ON_3dVector& delta);

    // Rational bi-quadratic form; defined with the surfaces.
    int GetNurbForm(ON_NurbsSurface& nurbs_surface) const;
};
