/*
 * Models a cylinder as a circle plus two signed heights measured along the circle plane's normal,
 * kept with height[0] no greater than height[1]. Points are found by going round the circle with s
 * and then along the axis with t. Transform() has to measure the heights again, while rigid
 * motions only touch the circle.
 */
#include "opennurbs_cylinder.h"

ON_Cylinder::ON_Cylinder(const ON_Circle& c, double h)
{
    Create(c, h);
}

bool ON_Cylinder::Create(const ON_Circle& c, double h)
{
    circle = c;
    // A negative h becomes the lower end, so -3 gives heights -3 and 0. NaN also takes the else
    // branch and is then rejected by IsValid().
    if (h > 0.0) {
        height[0] = 0.0;
        height[1] = h;
    } else {
        height[0] = h;
        height[1] = 0.0;
    }
    return IsValid();
}

bool ON_Cylinder::IsValid() const
{
    return circle.IsValid() && ON_IS_VALID(height[0]) && ON_IS_VALID(height[1]) && height[0] <= height[1];
}

ON_Circle ON_Cylinder::CircleAt(double t) const
{
    ON_Circle c = circle;
    if (t != 0.0) c.Translate(t * circle.plane.zaxis);
    return c;
}

ON_Line ON_Cylinder::LineAt(double s) const
{
    const ON_3dPoint P = circle.PointAt(s);
    return ON_Line(P + height[0] * circle.plane.zaxis, P + height[1] * circle.plane.zaxis);
}

ON_3dPoint ON_Cylinder::PointAt(double s, double t) const
{
    return circle.PointAt(s) + t * circle.plane.zaxis;
}

ON_3dVector ON_Cylinder::NormalAt(double s, double) const
{
    // Tangent cross axis points away from the axis for a right-handed plane. The height argument
    // is unnamed because the normal is the same all along a ruling.
    ON_3dVector N = ON_CrossProduct(circle.TangentAt(s), circle.plane.zaxis);
    N.Unitize();
    return N;
}

bool ON_Cylinder::ClosestPointTo(ON_3dPoint P, double* s, double* t) const
{
    const double h = (P - Center()) * Axis();
    // h is the signed distance along the axis. On a finite cylinder with heights 0 and 3, h = 5 is
    // clamped to 3; on an infinite one it is kept.
    if (t) *t = IsFinite() ? std::fmin(std::fmax(h, height[0]), height[1]) : h;
    return circle.ClosestPointTo(P, s);
}

ON_3dPoint ON_Cylinder::ClosestPointTo(ON_3dPoint P) const
{
    double s = 0.0, t = 0.0;
    ClosestPointTo(P, &s, &t);
    return PointAt(s, t);
}

bool ON_Cylinder::Transform(const ON_Xform& xform)
{
    // The end centres must be taken before the circle is transformed, as Center() and Axis()
    // follow the circle.
    const ON_3dPoint bottom = Center() + height[0] * Axis(), top = Center() + height[1] * Axis();
    if (!circle.Transform(xform)) return false;
    // Heights measured along the new axis from the new centre.
    if (IsFinite()) {
        height[0] = (xform * bottom - Center()) * Axis();
        height[1] = (xform * top - Center()) * Axis();
        // A transform can turn the new axis against the direction from bottom to top, so the order
        // is restored here.
        if (height[0] > height[1]) {
            const double h = height[0];
            height[0] = height[1];
            height[1] = h;
        }
    }
    return true;
}

bool ON_Cylinder::Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center)
{
    // Rotation, like translation, preserves distances along the axis, so the heights stay as they
    // are.
    return circle.Rotate(angle, axis, center);
}
bool ON_Cylinder::Translate(const ON_3dVector& delta)
{
    return circle.Translate(delta);
}
