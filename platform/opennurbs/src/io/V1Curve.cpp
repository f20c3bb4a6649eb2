// Legacy curves of version-1 archives: a curve's data holds its splines, each a NURBS curve with a compact knot
// vector (clamped ends are stored once) and Euclidean weighted control points.
#include <memory>

#include "V1Body.h"

namespace {

constexpr unsigned int kV1LegacySpline = 0x00010009u;
constexpr unsigned int kV1LegacySplineData = 0x00010109u;

// The byte is read as signed, so 0xFF arrives as -1 and not 255; the callers' range checks rely on
// that. On a failed read *value keeps what it held.
bool ReadV1Byte(ON_BinaryArchive& ar, int* value)
{
    signed char c = 0;
    if (!ar.ReadChar(1, reinterpret_cast<char*>(&c))) return false;
    *value = c;
    return true;
}

// The contents of a spline's data chunk.
std::unique_ptr<ON_NurbsCurve> ReadV1SplineData(ON_BinaryArchive& ar)
{
    int dim = 0, rational = 0, order = 0, closed = 0, form = 0;
    unsigned short count = 0;
    if (!ReadV1Byte(ar, &dim) || !ReadV1Byte(ar, &rational) || !ReadV1Byte(ar, &order) || !ar.ReadShort(&count) ||
        !ReadV1Byte(ar, &closed) || !ReadV1Byte(ar, &form))
        return nullptr;
    // The count is unsigned on disk, so a spline may have up to 65535 control points, and int
    // holds them all.
    const int cv_count = count;
    if ((dim != 2 && dim != 3) || rational < 0 || rational > 2 || order < 2 || cv_count < order || closed < 0 ||
        closed > 2) {
        ar.ReportError("version-1 spline of dimension %d, order %d and %d control points", dim, order, cv_count);
        return nullptr;
    }
    const int cv_size = rational ? dim + 1 : dim;
    // openNURBS leaves out the two outermost textbook knots: order 4 with 7 control points has 9
    // knots, not 11.
    const int knot_count = order + cv_count - 2;
    // The box, the control points and at least the two end knots must fit the data left.
    const std::uint64_t least = 8ull * (2ull * unsigned(dim) + unsigned(cv_count) * unsigned(cv_size) + 2);
    // This bound is tested before the curve is allocated, so a damaged count cannot ask for memory
    // the chunk could never fill. A plain 3D cubic with 4 control points needs at least 8 * (6 +
    // 12 + 2) = 160 bytes.
    if (least > ar.BytesLeftInChunk()) {
        ar.ReportError("version-1 spline of %d control points is longer than its data", cv_count);
        return nullptr;
    }
    // The box is read only to move past it; nothing below uses it.
    double box[6];
    if (!ar.ReadDouble(size_t(2 * dim), box)) return nullptr;
    auto curve = std::make_unique<ON_NurbsCurve>(dim, rational != 0, order, cv_count);
    // Bit 0: the first knot stands for order-1 equal knots; bit 1: the last one does.
    int clamped = 0;
    // Order 2 has a single knot at each end, so there is nothing to collapse and the archive holds
    // no flag byte for it.
    if (order > 2 && !ReadV1Byte(ar, &clamped)) return nullptr;
    double* knot = curve->m_knot;
    int k = 0;
    if (!ar.ReadDouble(&knot[k++])) return nullptr;
    // With order 4, 7 control points and both bits set, knot 0 is read and copied to 1 and 2,
    // knots 3 to 6 are read, and 7 and 8 copy knot 6: five stored values give nine knots. Without
    // bit 0 the next loop reads 1 and 2 as well.
    for (; (clamped & 1) && k <= order - 2; ++k) knot[k] = knot[k - 1];
    for (; k <= cv_count - 1; ++k)
        if (!ar.ReadDouble(&knot[k])) return nullptr;
    for (; k < knot_count; ++k) {
        if (clamped & 2)
            knot[k] = knot[k - 1];
        else if (!ar.ReadDouble(&knot[k]))
            return nullptr;
    }
    for (int i = 0; i < cv_count; ++i)
        if (!ar.ReadDouble(size_t(cv_size), curve->CV(i))) return nullptr;
    // The curve keeps homogeneous points, so each coordinate is multiplied by its weight: (2, 3)
    // with weight 0.5 becomes (1, 1.5, 0.5).
    if (rational) {
        for (int i = 0; i < cv_count; ++i) {
            double* cv = curve->CV(i);
            for (int j = 0; j < dim; ++j) cv[j] *= cv[dim];
        }
    }
    // Some first-release lines have their knots reversed.
    if (order == 2 && cv_count == 2 && knot[0] > knot[1]) {
        // Negating both makes them increase and keeps the domain's length: 5, 2 becomes -5, -2.
        // The control points stay in their order, so the line's direction does not change.
        knot[0] = -knot[0];
        knot[1] = -knot[1];
    }
    return curve;
}

// A spline chunk: its data chunk inside.
std::unique_ptr<ON_NurbsCurve> ReadV1Spline(ON_BinaryArchive& ar)
{
    if (!ON_BeginV1Chunk(ar, kV1LegacySplineData)) return nullptr;
    auto curve = ReadV1SplineData(ar);
    // The chunk is closed even when its data failed to read, which keeps the archive's chunk stack
    // balanced; a failed close discards the curve.
    if (!ar.EndRead3dmChunk()) curve.reset();
    return curve;
}

// A two-point polynomial spline is a line.
ON_Curve* V1Segment(std::unique_ptr<ON_NurbsCurve> spline)
{
    // The spline must not be null. Whatever is returned belongs to the caller, and a rational
    // two-point spline stays a NURBS curve so that its weights survive.
    if (spline->CVCount() != 2 || spline->Order() != 2 || spline->IsRational()) return spline.release();
    auto* line = new ON_LineCurve();
    // Order 2 with two points has exactly two knots, so these are the whole domain and the line
    // keeps the spline's parameters.
    line->m_t.Set(spline->m_knot[0], spline->m_knot[1]);
    spline->GetCV(0, line->m_line.from);
    spline->GetCV(1, line->m_line.to);
    line->m_dim = spline->Dimension();
    return line;
}

}  // namespace

ON_Curve* ON_ReadV1CurveData(ON_BinaryArchive& ar)
{
    int dim = 0, closed = 0;
    short count = 0;
    if (!ReadV1Byte(ar, &dim) || !ReadV1Byte(ar, &closed) || !ar.ReadShort(&count)) return nullptr;
    // Here closed may also be -1, which a spline's own flag may not. The count is signed, so a
    // negative one is refused together with zero.
    if ((dim != 2 && dim != 3) || closed < -1 || closed > 2 || count < 1) {
        ar.ReportError("version-1 curve of dimension %d with %d segments", dim, int(count));
        return nullptr;
    }
    double box[6];
    if (!ar.ReadDouble(size_t(2 * dim), box)) return nullptr;
    auto poly = std::make_unique<ON_PolyCurve>();
    for (int i = 0; i < count; ++i) {
        unsigned int tc = 0;
        std::int64_t length = 0;
        if (!ar.BeginRead3dmBigChunk(&tc, &length)) return nullptr;
        std::unique_ptr<ON_NurbsCurve> spline;
        if (tc == kV1LegacySpline && length > 0) {
            spline = ReadV1Spline(ar);
        } else {
            ar.ReportError("chunk %08X where segment %d of a version-1 curve belongs", tc, i);
        }
        // EndRead3dmChunk is called first so that the segment's chunk is closed even when no
        // spline came out of it.
        if (!ar.EndRead3dmChunk() || !spline) return nullptr;
        ON_Curve* segment = V1Segment(std::move(spline));
        // The polycurve owns a segment only once Append succeeds, so a refused one is deleted
        // here. Segments already appended go with poly on any early return.
        if (!poly->Append(segment)) {
            delete segment;
            ar.ReportError("segment %d of a version-1 curve has an empty domain", i);
            return nullptr;
        }
    }
    if (poly->Count() == 1) {
        ON_Curve* only = poly->m_segment[0];
        // Emptying the array detaches the segment; otherwise poly's destructor would delete the
        // curve being returned.
        poly->m_segment.SetCount(0);
        return only;
    }
    return poly.release();
}
