/*
 * Gives a single 3D point the geometry interface: box, transform, validity and archiving all work
 * straight on the one stored coordinate triple, with nothing cached.
 */
#include "opennurbs.h"

#include "BoxMinMax.h"

ON_OBJECT_IMPLEMENT(ON_Point, ON_Geometry, "C3101A1D-F157-11d3-BFE7-0010830122F0");

ON_Point::ON_Point() : point(0.0, 0.0, 0.0) {}
ON_Point::ON_Point(const ON_3dPoint& p) : point(p) {}
ON_Point::ON_Point(double x, double y, double z) : point(x, y, z) {}
ON::object_type ON_Point::ObjectType() const
{
    return ON::point_object;
}
int ON_Point::Dimension() const
{
    return 3;
}

bool ON_Point::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    // Both corners are the point itself, so the box has no extent of its own.
    return on_io::BoxToMinMax(ON_BoundingBox(point, point), boxmin, boxmax, bGrowBox);
}

bool ON_Point::Transform(const ON_Xform& xform)
{
    point = xform * point;
    return true;
}

bool ON_Point::IsValid(ON_TextLog*) const
{
    return point.IsValid();
}

bool ON_Point::Write(ON_BinaryArchive& ar) const
{
    return ar.Write3dmChunkVersion(1, 0) && ar.WritePoint(point);
}

bool ON_Point::Read(ON_BinaryArchive& ar)
{
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor)) return false;
    // Every 1.x version is accepted; another major fails before the point is touched.
    return major == 1 && ar.ReadPoint(point);
}
