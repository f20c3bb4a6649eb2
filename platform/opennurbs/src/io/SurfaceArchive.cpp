/*
 * Saves and restores NURBS, plane, revolution and sum surfaces, each opening with a version that
 * decides which fields follow. The readers of surfaces that hold arrays or curves call Destroy
 * first, so nothing of the earlier shape remains, though a failed read can leave a partly filled
 * surface. For NURBS surfaces, the stored sizes are checked before memory is made for them. Nested
 * curves come through ReadOptionalCurve, which hands ownership to its caller or reports an error.
 */
#include "opennurbs.h"

// Surfaces as the class data of the 3dm format stores them.

namespace {

// Fills the box field that the layout calls for; the NURBS reader takes a box at this place and
// drops it.
bool WriteUnsetBox(ON_BinaryArchive& ar)
{
    ON_BoundingBox box;
    box.Destroy();
    return ar.WriteBoundingBox(box);
}

}  // namespace

bool ON_NurbsSurface::Write(ON_BinaryArchive& ar) const
{
    const bool have_cvs = m_cv != nullptr;
    int knot_count[2];
    // A missing knot array is stored as a count of 0 with no doubles after it, which Read accepts.
    for (int d = 0; d < 2; ++d) knot_count[d] = m_knot[d] ? KnotCount(d) : 0;
    // The two zeros after the CV counts fill the reserved pair that Read takes in and ignores.
    bool ok = ar.Write3dmChunkVersion(1, 0) && ar.WriteInt(m_dim) && ar.WriteInt(m_is_rat) && ar.WriteInt(m_order[0]) &&
              ar.WriteInt(m_order[1]) && ar.WriteInt(m_cv_count[0]) && ar.WriteInt(m_cv_count[1]) && ar.WriteInt(0) &&
              ar.WriteInt(0) && WriteUnsetBox(ar);
    for (int d = 0; ok && d < 2; ++d)
        ok = ar.WriteInt(knot_count[d]) && ar.WriteDouble(static_cast<size_t>(knot_count[d]), m_knot[d]);
    const int cv_total = have_cvs ? m_cv_count[0] * m_cv_count[1] : 0;
    ok = ok && ar.WriteInt(cv_total);
    const int cv_size = CVSize();
    // CVs go out one at a time with the second index running fastest, so the archive holds them
    // tightly packed whatever their spacing in memory.
    for (int i = 0; ok && have_cvs && i < m_cv_count[0]; ++i)
        for (int j = 0; ok && j < m_cv_count[1]; ++j) ok = ar.WriteDouble(static_cast<size_t>(cv_size), CV(i, j));
    return ok;
}

bool ON_NurbsSurface::Read(ON_BinaryArchive& ar)
{
    Destroy();
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor)) return false;
    if (major != 1) {
        ar.ReportError("NURBS surface of version %d.%d", major, minor);
        return false;
    }
    int dim = 0, is_rat = 0, order[2] = {}, cv_count[2] = {}, reserved[2] = {};
    ON_BoundingBox box;
    if (!(ar.ReadInt(&dim) && ar.ReadInt(&is_rat) && ar.ReadInt(2, order) && ar.ReadInt(2, cv_count) &&
          ar.ReadInt(2, reserved) && ar.ReadBoundingBox(box)))
        return false;
    // The size is formed in 64 bits, with negative counts taken as zero. A rational 3D surface of
    // 4 x 4 CVs needs 4 * 4 * (3 + 1) = 64 doubles, so at least 512 bytes must be left in the
    // chunk.
    const std::uint64_t left = ar.BytesLeftInChunk();
    const std::uint64_t cv_doubles = static_cast<std::uint64_t>(cv_count[0] > 0 ? cv_count[0] : 0) *
                                     static_cast<std::uint64_t>(cv_count[1] > 0 ? cv_count[1] : 0) *
                                     static_cast<std::uint64_t>(dim + (is_rat ? 1 : 0));
    if (dim < 1 || dim > 64 || order[0] < 2 || order[1] < 2 || cv_count[0] < order[0] || cv_count[1] < order[1] ||
        cv_doubles * 8 > left) {
        ar.ReportError("NURBS surface with dimension %d, orders %d x %d, %d x %d CVs", dim, order[0], order[1],
                       cv_count[0], cv_count[1]);
        return false;
    }
    // Create comes only after the checks, so a damaged count is reported and does not turn into a
    // huge allocation.
    if (!Create(dim, is_rat != 0, order[0], order[1], cv_count[0], cv_count[1])) return false;
    for (int d = 0; d < 2; ++d) {
        int knot_count = 0;
        if (!ar.ReadInt(&knot_count)) return false;
        // Zero means that no knots were stored. Another count must match the array that Create
        // made, or reading would run past its end.
        if (knot_count != 0 && knot_count != KnotCount(d)) {
            ar.ReportError("NURBS surface with %d knots in direction %d", knot_count, d);
            return false;
        }
        if (!ar.ReadDouble(static_cast<size_t>(knot_count), m_knot[d])) return false;
    }
    int cv_total = 0;
    if (!ar.ReadInt(&cv_total)) return false;
    // Zero leaves the CVs as Create made them; otherwise the full grid must be there, because the
    // loops below read every CV of it.
    if (cv_total != 0 && cv_total != cv_count[0] * cv_count[1]) {
        ar.ReportError("NURBS surface with %d CVs stored", cv_total);
        return false;
    }
    const int cv_size = CVSize();
    for (int i = 0; cv_total && i < cv_count[0]; ++i)
        for (int j = 0; j < cv_count[1]; ++j)
            if (!ar.ReadDouble(static_cast<size_t>(cv_size), CV(i, j))) return false;
    return true;
}

namespace {

// Reads a nested object that must be a curve, or the null object.
bool ReadOptionalCurve(ON_BinaryArchive& ar, ON_Curve** curve)
{
    *curve = nullptr;
    ON_Object* object = nullptr;
    const int rc = ar.ReadObject(&object);
    // Success without an object is the stored null object, which is a valid answer: the curve
    // stays null.
    if (rc == 1 && !object) return true;
    *curve = ON_Curve::Cast(object);
    if (rc != 1 || !*curve) {
        // An object that is not a curve has no other owner, so it is freed here before the error
        // is reported.
        delete object;
        *curve = nullptr;
        ar.ReportError("surface curve is not a curve");
        return false;
    }
    return true;
}

}  // namespace

bool ON_PlaneSurface::Write(ON_BinaryArchive& ar) const
{
    return ar.Write3dmChunkVersion(1, 1) && ar.WritePlane(m_plane) && ar.WriteInterval(m_domain[0]) &&
           ar.WriteInterval(m_domain[1]) && ar.WriteInterval(m_extents[0]) && ar.WriteInterval(m_extents[1]);
}

bool ON_PlaneSurface::Read(ON_BinaryArchive& ar)
{
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor)) return false;
    if (major != 1) return false;
    if (!(ar.ReadPlane(m_plane) && ar.ReadInterval(m_domain[0]) && ar.ReadInterval(m_domain[1]))) return false;
    if (minor >= 1) return ar.ReadInterval(m_extents[0]) && ar.ReadInterval(m_extents[1]);
    // Version 1.0 stores no extents, so they are taken from the domain: a domain of 0 to 5 also
    // gives extents of 0 to 5.
    m_extents[0] = m_domain[0];
    m_extents[1] = m_domain[1];
    return true;
}

bool ON_RevSurface::Write(ON_BinaryArchive& ar) const
{
    // The last byte tells Read whether a curve object follows, so a surface without a curve can be
    // stored too.
    bool ok = ar.Write3dmChunkVersion(2, 0) && ar.WriteLine(m_axis) && ar.WriteInterval(m_angle) &&
              ar.WriteInterval(m_t) && ar.WriteBoundingBox(m_bbox) && ar.WriteInt(m_bTransposed ? 1 : 0) &&
              ar.WriteChar(static_cast<unsigned char>(m_curve ? 1 : 0));
    if (ok && m_curve) ok = ar.WriteObject(*m_curve);
    return ok;
}

bool ON_RevSurface::Read(ON_BinaryArchive& ar)
{
    Destroy();
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor)) return false;
    if (major != 1 && major != 2) {
        ar.ReportError("revolution surface of version %d.%d", major, minor);
        return false;
    }
    if (!(ar.ReadLine(m_axis) && ar.ReadInterval(m_angle))) return false;
    // Major version 2 stores m_t on its own. For version 1 it is derived with its ends sorted, so
    // angles running from 3 to 1 give the interval 1 to 3.
    if (major == 2) {
        if (!ar.ReadInterval(m_t)) return false;
    } else {
        // Old files: the angle parameters run over the angles.
        m_t.Set(std::min(m_angle[0], m_angle[1]), std::max(m_angle[0], m_angle[1]));
    }
    int transposed = 0;
    unsigned char has_curve = 0;
    if (!(ar.ReadBoundingBox(m_bbox) && ar.ReadInt(&transposed) && ar.ReadChar(&has_curve))) return false;
    m_bTransposed = transposed != 0;
    if (has_curve) {
        ON_Curve* curve = nullptr;
        if (!ReadOptionalCurve(ar, &curve)) return false;
        m_curve = curve;
    }
    return true;
}

bool ON_SumSurface::Write(ON_BinaryArchive& ar) const
{
    return ar.Write3dmChunkVersion(1, 0) && ar.WriteVector(m_basepoint) && ar.WriteBoundingBox(BoundingBox()) &&
           ar.WriteObject(m_curve[0]) && ar.WriteObject(m_curve[1]);
}

bool ON_SumSurface::Read(ON_BinaryArchive& ar)
{
    Destroy();
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor)) return false;
    if (major != 1) return false;
    // The cached box is recomputed from the curves when needed.
    ON_BoundingBox box;
    if (!(ar.ReadVector(m_basepoint) && ar.ReadBoundingBox(box))) return false;
    for (int i = 0; i < 2; ++i) {
        ON_Curve* curve = nullptr;
        if (!ReadOptionalCurve(ar, &curve)) return false;
        // Each curve goes to the surface as soon as it is read, so if the second one fails, the
        // first is still held by m_curve and not lost.
        m_curve[i] = curve;
    }
    return true;
}
