#include "opennurbs_point_array.h"

#include <utility>

#include "opennurbs_xform.h"

bool ON_3dPointArray::Rotate(double s, double c, const ON_3dVector& axis, const ON_3dPoint& center)
{
    ON_Xform rot;
    rot.Rotation(s, c, axis, center);
    // Points exactly at the centre stay exact.
    for (ON_3dPoint& p : *this)
        if (p != center) p.Transform(rot);
    return true;
}
bool ON_3dPointArray::Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center)
{
    return Rotate(std::sin(angle), std::cos(angle), axis, center);
}
bool ON_3dPointArray::Translate(const ON_3dVector& delta)
{
    for (ON_3dPoint& p : *this) p += delta;
    return Count() > 0;
}
bool ON_3dPointArray::SwapCoordinates(int i, int j)
{
    if (i < 0 || j < 0 || i > 2 || j > 2) return false;
    for (ON_3dPoint& p : *this) std::swap(p[i], p[j]);
    return true;
}
bool ON_2dPointArray::Translate(const ON_2dVector& delta)
{
    for (ON_2dPoint& p : *this) p += delta;
    return Count() > 0;
}
