#include "opennurbs.h"

// Lines, planes and conics as the 3dm format stores them.

bool ON_BinaryArchive::ReadLine(ON_Line& l)
{
    return ReadPoint(l.from) && ReadPoint(l.to);
}
bool ON_BinaryArchive::WriteLine(const ON_Line& l)
{
    return WritePoint(l.from) && WritePoint(l.to);
}

bool ON_BinaryArchive::ReadPlane(ON_Plane& p)
{
    return ReadPoint(p.origin) && ReadVector(p.xaxis) && ReadVector(p.yaxis) && ReadVector(p.zaxis) &&
           ReadDouble(4, &p.plane_equation.x);
}

bool ON_BinaryArchive::WritePlane(const ON_Plane& p)
{
    return WritePoint(p.origin) && WriteVector(p.xaxis) && WriteVector(p.yaxis) && WriteVector(p.zaxis) &&
           WriteDouble(4, &p.plane_equation.x);
}

bool ON_BinaryArchive::ReadCircle(ON_Circle& c)
{
    // Three legacy points follow the radius; readers ignore them.
    ON_3dPoint legacy[3];
    return ReadPlane(c.plane) && ReadDouble(&c.radius) && ReadPoint(legacy[0]) && ReadPoint(legacy[1]) &&
           ReadPoint(legacy[2]);
}

bool ON_BinaryArchive::WriteCircle(const ON_Circle& c)
{
    return WritePlane(c.plane) && WriteDouble(c.radius) && WritePoint(c.PointAt(0.0)) &&
           WritePoint(c.PointAt(0.5 * ON_PI)) && WritePoint(c.PointAt(ON_PI));
}

bool ON_BinaryArchive::ReadArc(ON_Arc& a)
{
    return ReadCircle(a) && ReadInterval(a.m_angle);
}
bool ON_BinaryArchive::WriteArc(const ON_Arc& a)
{
    return WriteCircle(a) && WriteInterval(a.m_angle);
}
