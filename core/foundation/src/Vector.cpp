#include "kyfoundation/Vector.h"

#include "opennurbs.h"

namespace Ky {

vector3::vector3(const ON_3dPoint& p)
    : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)), z(static_cast<float>(p.z))
{
}

vector4::vector4(const ON_Color& c)
    : x(static_cast<float>(c.FractionRed())),
      y(static_cast<float>(c.FractionGreen())),
      z(static_cast<float>(c.FractionBlue())),
      w(static_cast<float>(c.FractionAlpha()))
{
}

void vector2::fprint(std::FILE* file, const char* prefix) const
{
    std::fprintf(file, "%svector2: <%f, %f>\n", prefix, x, y);
}

void vector3::fprint(std::FILE* file, const char* prefix) const
{
    std::fprintf(file, "%svector3: <%f, %f, %f>\n", prefix, x, y, z);
}

void vector4::fprint(std::FILE* file, const char* prefix) const
{
    std::fprintf(file, "%svector4: <%f, %f, %f, %f>\n", prefix, x, y, z, w);
}

vector3 CrossProduct(const vector3& a, const vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

vector3 ConvertToVector3(const vector4& v)
{
    return {v.x / v.w, v.y / v.w, v.z / v.w};
}

vector4 ConvertToVector4(const vector3& v)
{
    return {v.x, v.y, v.z, 1.0f};
}

}  // namespace Ky
