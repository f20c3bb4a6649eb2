/*
 * Gives a plane a width and a height that count in comparisons and follow transformations.
 */
#include "kyrender/KyuLimitPlane.h"

namespace Ky {

KyuLimitPlane::~KyuLimitPlane() = default;

bool KyuLimitPlane::operator==(const KyuLimitPlane& other) const
{
    return ON_Plane::operator==(other) && m_width == other.m_width && m_height == other.m_height;
}

// Orders by the first member that differs, so the size decides only between planes with equal
// origin and axes.
bool KyuLimitPlane::operator<(const KyuLimitPlane& other) const
{
    if (origin != other.origin) return origin < other.origin;
    if (xaxis != other.xaxis) return xaxis < other.xaxis;
    if (yaxis != other.yaxis) return yaxis < other.yaxis;
    if (zaxis != other.zaxis) return zaxis < other.zaxis;
    if (m_width != other.m_width) return m_width < other.m_width;
    return m_height < other.m_height;
}

bool KyuLimitPlane::Transform(const ON_Xform& xform)
{
    const bool done = ON_Plane::Transform(xform);
    // The axes are vectors, so a translation leaves the size alone, while a uniform scale by 2
    // doubles both values.
    m_width *= (xform * ON_xaxis).Length();
    m_height *= (xform * ON_yaxis).Length();
    return done;
}

}  // namespace Ky
