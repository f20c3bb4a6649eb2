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

