#include "opennurbs.h"

// Value types as the 3dm format stores them: doubles in declaration order.

bool ON_BinaryArchive::ReadPoint(ON_2dPoint& p)
{
    return ReadDouble(2, &p.x);
}
bool ON_BinaryArchive::ReadPoint(ON_3dPoint& p)
{
    return ReadDouble(3, &p.x);
}
bool ON_BinaryArchive::ReadPoint(ON_4dPoint& p)
{
    return ReadDouble(4, &p.x);
}
bool ON_BinaryArchive::ReadVector(ON_2dVector& v)
{
    return ReadDouble(2, &v.x);
}
bool ON_BinaryArchive::ReadVector(ON_3dVector& v)
{
    return ReadDouble(3, &v.x);
}
bool ON_BinaryArchive::WritePoint(const ON_2dPoint& p)
{
    return WriteDouble(2, &p.x);
}
bool ON_BinaryArchive::WritePoint(const ON_3dPoint& p)
{
    return WriteDouble(3, &p.x);
}
bool ON_BinaryArchive::WritePoint(const ON_4dPoint& p)
{
    return WriteDouble(4, &p.x);
}
bool ON_BinaryArchive::WriteVector(const ON_2dVector& v)
{
    return WriteDouble(2, &v.x);
}
bool ON_BinaryArchive::WriteVector(const ON_3dVector& v)
{
    return WriteDouble(3, &v.x);
}
bool ON_BinaryArchive::ReadInterval(ON_Interval& i)
{
    return ReadDouble(2, i.m_t);
}
bool ON_BinaryArchive::WriteInterval(const ON_Interval& i)
{
    return WriteDouble(2, i.m_t);
}
bool ON_BinaryArchive::ReadBoundingBox(ON_BoundingBox& b)
{
    return ReadPoint(b.m_min) && ReadPoint(b.m_max);
}
bool ON_BinaryArchive::WriteBoundingBox(const ON_BoundingBox& b)
{
    return WritePoint(b.m_min) && WritePoint(b.m_max);
}
bool ON_BinaryArchive::ReadXform(ON_Xform& x)
{
    return ReadDouble(16, &x.m_xform[0][0]);
}
bool ON_BinaryArchive::WriteXform(const ON_Xform& x)
{
    return WriteDouble(16, &x.m_xform[0][0]);
}

bool ON_BinaryArchive::ReadString(ON_wString& s)
{
    std::wstring w;
    if (!ReadString(w)) return false;
    s = w.c_str();
    return true;
}

bool ON_BinaryArchive::WriteString(const ON_wString& s)
{
    return WriteString(std::wstring(s.Array()));
}

bool ON_BinaryArchive::ReadString(ON_String& s)
{
    std::string t;
    if (!ReadString(t)) return false;
    s = ON_String(t);
    return true;
}

bool ON_BinaryArchive::WriteString(const ON_String& s)
{
    return WriteString(std::string(s.Array()));
}

bool ON_BinaryArchive::ReadColor(ON_Color& color)
{
    unsigned int u = 0;
    if (!ReadInt(&u)) return false;
    color = ON_Color(u);
    return true;
}

bool ON_BinaryArchive::WriteColor(const ON_Color& color)
{
    return WriteInt(static_cast<unsigned int>(color));
}
