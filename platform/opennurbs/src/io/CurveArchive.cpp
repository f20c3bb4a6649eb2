#include <cstdint>

#include "opennurbs.h"

// Curves as the class data of the 3dm format stores them (the forms version-4 files hold; newer minors read too).

namespace {

// The cached box a few layouts carry: written as the empty box, ignored on reading.
bool WriteUnsetBox(ON_BinaryArchive& ar)
{
    ON_BoundingBox box;
    box.Destroy();
    return ar.WriteBoundingBox(box);
}

bool ReadVersion(ON_BinaryArchive& ar, int expected_major, int* minor)
{
    int major = 0;
    if (!ar.Read3dmChunkVersion(&major, minor)) return false;
    if (major != expected_major) {
        ar.ReportError("curve data of version %d.%d", major, *minor);
        return false;
    }
    return true;
}

}  // namespace

bool ON_NurbsCurve::Write(ON_BinaryArchive& ar) const
{
    const int knot_count = (m_order >= 2 && m_cv_count >= m_order && m_knot) ? KnotCount() : 0;
    const int cv_count = m_cv ? m_cv_count : 0;
    bool ok = ar.Write3dmChunkVersion(1, 0) && ar.WriteInt(m_dim) && ar.WriteInt(m_is_rat) && ar.WriteInt(m_order) &&
              ar.WriteInt(m_cv_count) && ar.WriteInt(0) && ar.WriteInt(0) && WriteUnsetBox(ar) &&
              ar.WriteInt(knot_count) && ar.WriteDouble(static_cast<size_t>(knot_count), m_knot) &&
              ar.WriteInt(cv_count);
    const int cv_size = CVSize();
    for (int i = 0; ok && i < cv_count; ++i) ok = ar.WriteDouble(static_cast<size_t>(cv_size), CV(i));
    return ok;
}

bool ON_NurbsCurve::Read(ON_BinaryArchive& ar)
{
    Destroy();
    int minor = 0;
    if (!ReadVersion(ar, 1, &minor)) return false;
    int dim = 0, is_rat = 0, order = 0, cv_count = 0, reserved1 = 0, reserved2 = 0;
    ON_BoundingBox box;
    if (!(ar.ReadInt(&dim) && ar.ReadInt(&is_rat) && ar.ReadInt(&order) && ar.ReadInt(&cv_count) &&
          ar.ReadInt(&reserved1) && ar.ReadInt(&reserved2) && ar.ReadBoundingBox(box)))
        return false;
    // Bounded by the data left: dim and counts come from the file.
    const std::uint64_t left = ar.BytesLeftInChunk();
    if (dim < 1 || dim > 64 || order < 2 || cv_count < order ||
        static_cast<std::uint64_t>(cv_count) * static_cast<std::uint64_t>(dim + (is_rat ? 1 : 0)) * 8 > left) {
        ar.ReportError("NURBS curve with dimension %d, order %d, %d CVs", dim, order, cv_count);
        return false;
    }
    if (!Create(dim, is_rat != 0, order, cv_count)) return false;
    int knot_count = 0;
    if (!ar.ReadInt(&knot_count)) return false;
    if (knot_count != 0 && knot_count != KnotCount()) {
        ar.ReportError("NURBS curve with %d knots for order %d and %d CVs", knot_count, order, cv_count);
        return false;
    }
    if (!ar.ReadDouble(static_cast<size_t>(knot_count), m_knot)) return false;
    int cv_written = 0;
    if (!ar.ReadInt(&cv_written)) return false;
    if (cv_written != 0 && cv_written != cv_count) {
        ar.ReportError("NURBS curve with %d of %d CVs", cv_written, cv_count);
        return false;
    }
    const int cv_size = CVSize();
    for (int i = 0; i < cv_written; ++i)
        if (!ar.ReadDouble(static_cast<size_t>(cv_size), CV(i))) return false;
    // Minor 1 adds a flag for subdivision-friendly curves, which is not kept.
    return true;
}

namespace {

// Reads a nested object that must be a curve (null allowed when bNullOk).
bool ReadCurve(ON_BinaryArchive& ar, ON_Curve** curve, bool bNullOk)
{
    *curve = nullptr;
    ON_Object* object = nullptr;
    const int rc = ar.ReadObject(&object);
    if (rc == 1 && !object && bNullOk) return true;
    *curve = ON_Curve::Cast(object);
    if (rc != 1 || !*curve) {
        delete object;
        *curve = nullptr;
        return false;
    }
    return true;
}

}  // namespace

bool ON_PolylineCurve::Write(ON_BinaryArchive& ar) const
{
    return ar.Write3dmChunkVersion(1, 0) && ar.WriteArray(m_pline) && ar.WriteArray(m_t) && ar.WriteInt(m_dim);
}

bool ON_PolylineCurve::Read(ON_BinaryArchive& ar)
{
    int minor = 0;
    m_pline.Empty();
    m_t.Empty();
    if (!ReadVersion(ar, 1, &minor)) return false;
    if (!(ar.ReadArray(m_pline) && ar.ReadArray(m_t) && ar.ReadInt(&m_dim))) return false;
    if (m_t.Count() != m_pline.Count()) {
        ar.ReportError("polyline with %d points and %d parameters", m_pline.Count(), m_t.Count());
        return false;
    }
    if (m_dim != 2) m_dim = 3;
    return true;
}

bool ON_LineCurve::Write(ON_BinaryArchive& ar) const
{
    return ar.Write3dmChunkVersion(1, 0) && ar.WriteLine(m_line) && ar.WriteInterval(m_t) && ar.WriteInt(m_dim);
}

bool ON_LineCurve::Read(ON_BinaryArchive& ar)
{
    int minor = 0;
    if (!ReadVersion(ar, 1, &minor)) return false;
    if (!(ar.ReadLine(m_line) && ar.ReadInterval(m_t) && ar.ReadInt(&m_dim))) return false;
    if (m_dim != 2) m_dim = 3;
    return true;
}

bool ON_ArcCurve::Write(ON_BinaryArchive& ar) const
{
    return ar.Write3dmChunkVersion(1, 0) && ar.WriteArc(m_arc) && ar.WriteInterval(m_t) && ar.WriteInt(m_dim);
}

bool ON_ArcCurve::Read(ON_BinaryArchive& ar)
{
    int minor = 0;
    if (!ReadVersion(ar, 1, &minor)) return false;
    if (!(ar.ReadArc(m_arc) && ar.ReadInterval(m_t) && ar.ReadInt(&m_dim))) return false;
    if (m_dim != 2) m_dim = 3;
    return true;
}

bool ON_PolyCurve::Write(ON_BinaryArchive& ar) const
{
    const int count = Count();
    bool ok = ar.Write3dmChunkVersion(1, 0) && ar.WriteInt(count) && ar.WriteInt(0) && ar.WriteInt(0) &&
              WriteUnsetBox(ar) && ar.WriteArray(m_t);
    for (int i = 0; ok && i < count; ++i) ok = ar.WriteObject(SegmentCurve(i));
    return ok;
}

bool ON_PolyCurve::Read(ON_BinaryArchive& ar)
{
    Destroy();
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor)) return false;
    int count = 0, reserved1 = 0, reserved2 = 0;
    ON_BoundingBox box;
    ON_SimpleArray<double> t;
    if (!(ar.ReadInt(&count) && ar.ReadInt(&reserved1) && ar.ReadInt(&reserved2) && ar.ReadBoundingBox(box) &&
          ar.ReadArray(t)))
        return false;
    // A count of INT_MAX would need one parameter more than an int counts.
    if (count < 0 || (count > 0 && std::int64_t(t.Count()) != std::int64_t(count) + 1)) {
        ar.ReportError("polycurve with %d segments and %d parameters", count, t.Count());
        return false;
    }
    for (int i = 0; i < count; ++i) {
        ON_Curve* segment = nullptr;
        if (!ReadCurve(ar, &segment, false)) {
            ar.ReportError("polycurve segment %d is not a curve", i);
            return false;
        }
        // A segment whose domain does not increase (or is empty) has no place in the chain.
        if (!Append(segment)) {
            delete segment;
            ar.ReportError("polycurve segment %d has a domain that does not increase", i);
            return false;
        }
    }
    // The stored parameters define where each segment lies in the polycurve's domain.
    if (count > 0) m_t = t;
    return true;
}

bool ON_CurveOnSurface::Write(ON_BinaryArchive& ar) const
{
    // No version byte: the parameter-space curve, whether a 3-D curve follows, that curve, the surface.
    return m_c2 && m_s && ar.WriteObject(*m_c2) && ar.WriteInt(m_c3 ? 1 : 0) && (!m_c3 || ar.WriteObject(*m_c3)) &&
           ar.WriteObject(*m_s);
}

bool ON_CurveOnSurface::Read(ON_BinaryArchive& ar)
{
    Destroy();
    ON_Curve* c2 = nullptr;
    if (!ReadCurve(ar, &c2, false)) return false;
    m_c2 = c2;
    int has_c3 = 0;
    if (!ar.ReadInt(&has_c3)) return false;
    if (has_c3) {
        ON_Curve* c3 = nullptr;
        if (!ReadCurve(ar, &c3, false)) return false;
        m_c3 = c3;
    }
    ON_Object* object = nullptr;
    const int rc = ar.ReadObject(&object);
    m_s = ON_Surface::Cast(object);
    if (rc != 1 || !m_s) {
        delete object;
        m_s = nullptr;
        return false;
    }
    return true;
}
