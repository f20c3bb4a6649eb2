/*
 * Stores a cloud of points with optional arrays that run parallel to it, and moves it to and from
 * an archive. The bounding box is a cache: an unset box means it has to be computed again, which
 * GetBBox does on demand, so code that changes the points must drop it, as Transform does. Hidden
 * flags are kept beside a running count and are not part of the archived data.
 */
#include "opennurbs.h"

#include "BoxMinMax.h"

ON_OBJECT_IMPLEMENT(ON_PointCloud, ON_Geometry, "2488F347-F8FA-11d3-BFEC-0010830122F0");

ON_PointCloud::ON_PointCloud() : m_plane(ON_xy_plane)
{
    m_bbox.Destroy();
}
ON::object_type ON_PointCloud::ObjectType() const
{
    return ON::pointset_object;
}
int ON_PointCloud::Dimension() const
{
    return 3;
}
void ON_PointCloud::InvalidateBoundingBox()
{
    m_bbox.Destroy();
}

bool ON_PointCloud::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    // The cached box, recomputed from the points when it is not valid.
    if (!m_bbox.IsValid() && m_P.Count() > 0) {
        ON_BoundingBox box;
        box.Set(3, false, m_P.Count(), 3, &m_P[0].x, false);
        // The cast lets a const query keep its result for the next call.
        const_cast<ON_PointCloud*>(this)->m_bbox = box;
    }
    return on_io::BoxToMinMax(m_bbox, boxmin, boxmax, bGrowBox);
}

bool ON_PointCloud::Transform(const ON_Xform& xform)
{
    for (ON_3dPoint& p : m_P) p = xform * p;
    m_plane.Transform(xform);
    m_bbox.Destroy();
    return true;
}

bool ON_PointCloud::IsValid(ON_TextLog*) const
{
    if (m_P.Count() < 1) return false;
    for (const ON_3dPoint& p : m_P)
        if (!p.IsValid()) return false;
    // m_N and m_C are each either empty or matched one to one with m_P.
    return (m_N.Count() == 0 || m_N.Count() == m_P.Count()) && (m_C.Count() == 0 || m_C.Count() == m_P.Count());
}

bool ON_PointCloud::Write(ON_BinaryArchive& ar) const
{
    return ar.Write3dmChunkVersion(1, 2) && ar.WriteArray(m_P) && ar.WritePlane(m_plane) &&
           ar.WriteBoundingBox(m_bbox) && ar.WriteInt(m_flags) && ar.WriteArray(m_N) && ar.WriteArray(m_C) &&
           ar.WriteArray(m_V);
}

bool ON_PointCloud::Read(ON_BinaryArchive& ar)
{
    *this = ON_PointCloud();
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor) || major != 1) return false;
    bool ok = ar.ReadArray(m_P) && ar.ReadPlane(m_plane) && ar.ReadBoundingBox(m_bbox) && ar.ReadInt(&m_flags);
    // Version 1.0 ends after the flags, 1.1 adds m_N and m_C, 1.2 adds m_V; arrays that older data
    // lacks stay empty from the reset above.
    if (ok && minor >= 1) ok = ar.ReadArray(m_N) && ar.ReadArray(m_C);
    if (ok && minor >= 2) ok = ar.ReadArray(m_V);
    return ok;
}

void ON_PointCloud::SetHiddenPointFlag(int point_index, bool bHidden)
{
    if (point_index < 0 || point_index >= m_P.Count()) return;
    if (m_H.Count() < m_P.Count()) {
        // A missing entry means shown, so the array is only made once a point is hidden.
        if (!bHidden) return;
        const int old = m_H.Count();
        m_H.SetCount(m_P.Count());
        for (int i = old; i < m_H.Count(); ++i) m_H[i] = false;
    }
    // Returning on an unchanged flag keeps the count right: hiding a point twice counts it once.
    if (m_H[point_index] == bHidden) return;
    m_H[point_index] = bHidden;
    if (bHidden)
        ++m_hidden_count;
    else
        --m_hidden_count;
}

void ON_PointCloud::DestroyHiddenPointArray()
{
    m_H.Destroy();
    m_hidden_count = 0;
}
