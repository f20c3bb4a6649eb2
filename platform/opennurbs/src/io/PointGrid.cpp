/*
 * Holds a rectangular grid of points in one flat array, addressed by two indices through a stride.
 * Create sets the counts, the stride and the array together and the accessors check against those
 * counts, so they have to change as a set. The box is computed from the points at each call, so
 * SetPoint has no cache to drop.
 */
#include "opennurbs.h"

#include <limits>

#include "BoxMinMax.h"

ON_OBJECT_IMPLEMENT(ON_PointGrid, ON_Geometry, "4ED7D4E5-E947-11d3-BFE5-0010830122F0");

ON_PointGrid::ON_PointGrid() = default;

ON_PointGrid::ON_PointGrid(int point_count0, int point_count1)
{
    Create(point_count0, point_count1);
}

bool ON_PointGrid::Create(int point_count0, int point_count1)
{
    // Starting from an empty grid means that refused counts leave no old points behind.
    Destroy();
    // The product must stay an int, as the array's count is one.
    if (point_count0 < 1 || point_count1 < 1 || point_count0 > std::numeric_limits<int>::max() / point_count1)
        return false;
    m_point_count[0] = point_count0;
    m_point_count[1] = point_count1;
    // The second index runs fastest: in a 3 by 4 grid, point (2, 1) is element 2 * 4 + 1 = 9.
    m_point_stride0 = point_count1;
    m_point.SetCount(point_count0 * point_count1);
    for (ON_3dPoint& p : m_point) p = ON_3dPoint::Origin;
    return true;
}

void ON_PointGrid::Destroy()
{
    m_point_count[0] = m_point_count[1] = 0;
    m_point_stride0 = 0;
    m_point.Destroy();
}

ON_3dPoint ON_PointGrid::Point(int i, int j) const
{
    // GetPoint leaves its output alone when an index is out of range, so the caller then gets the
    // unset point.
    ON_3dPoint p = ON_3dPoint::UnsetPoint;
    GetPoint(i, j, p);
    return p;
}

bool ON_PointGrid::GetPoint(int i, int j, ON_3dPoint& point) const
{
    if (i < 0 || i >= m_point_count[0] || j < 0 || j >= m_point_count[1]) return false;
    point = m_point[i * m_point_stride0 + j];
    return true;
}

bool ON_PointGrid::SetPoint(int i, int j, const ON_3dPoint& point)
{
    if (i < 0 || i >= m_point_count[0] || j < 0 || j >= m_point_count[1]) return false;
    m_point[i * m_point_stride0 + j] = point;
    return true;
}

ON::object_type ON_PointGrid::ObjectType() const
{
    return ON::pointset_object;
}
int ON_PointGrid::Dimension() const
{
    return 3;
}

bool ON_PointGrid::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    ON_BoundingBox box;
    if (m_point.Count() > 0) box.Set(3, false, m_point.Count(), 3, &m_point[0].x, false);
    return on_io::BoxToMinMax(box, boxmin, boxmax, bGrowBox);
}

bool ON_PointGrid::Transform(const ON_Xform& xform)
{
    for (ON_3dPoint& p : m_point) p = xform * p;
    return ON_Geometry::Transform(xform);
}

bool ON_PointGrid::IsValid(ON_TextLog*) const
{
    // The array must hold just as many points as the counts promise, since the accessors check
    // only the counts.
    if (m_point_count[0] < 1 || m_point_count[1] < 1 || m_point.Count() != PointCount()) return false;
    for (const ON_3dPoint& p : m_point)
        if (!p.IsValid()) return false;
    return true;
}

bool ON_PointGrid::Write(ON_BinaryArchive&) const
{
    return false;
}
bool ON_PointGrid::Read(ON_BinaryArchive&)
{
    return false;
}
