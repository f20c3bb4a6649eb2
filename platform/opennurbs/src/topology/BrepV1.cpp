// B-reps of version-1 archives: a polysurface is a run of trimmed surfaces, each a NURBS surface with loops of
// trims; a trim holds its 2d curve and, when it owns the edge, the edge's 3d curve. Twin trims (seams inside a
// face, mated trims between faces) are paired by a permutation stored with the face or the shell, and the twin
// without a curve of its own takes its partner's edge. Vertices and tolerances are derived after reading.
#include <memory>
#include <vector>

#include "../io/V1Body.h"
#include "opennurbs.h"

namespace {

// Reads a face or shell of nested version-1 chunks into the brep's own arrays. ReadV1Legacy drives
// ReadV1Face, which adds the surface and the face, then ReadV1Loop and ReadV1Trim, which append
// loops, trims, curves and edges and link them by index. GlueV1Twins runs once the trims it pairs
// have all been read, because a twin without a curve holds edge index -1 until then. The lists of
// trims on each edge are built after gluing, and the derived data comes last. A failed read
// returns false at once and leaves what was already added in the brep.
constexpr unsigned int kV1Face = 0x00010004u;
constexpr unsigned int kV1FaceData = 0x00010104u;
constexpr unsigned int kV1Loop = 0x00010005u;
constexpr unsigned int kV1LoopData = 0x00010105u;
constexpr unsigned int kV1Trim = 0x00010006u;
constexpr unsigned int kV1TrimData = 0x00010106u;
constexpr unsigned int kV1Surface = 0x00010007u;
constexpr unsigned int kV1SurfaceData = 0x00010107u;
constexpr unsigned int kV1Curve = 0x00010008u;
constexpr unsigned int kV1CurveData = 0x00010108u;

// Going through signed char makes a stored byte 0xFF arrive as -1 even where plain char is
// unsigned. On failure *value keeps its old content.
bool ReadV1Char(ON_BinaryArchive& ar, int* value)
{
    signed char c = 0;
    if (!ar.ReadChar(1, reinterpret_cast<char*>(&c))) return false;
    *value = c;
    return true;
}

// Runs `body` inside the data chunk of `data` inside the chunk of `outer`.
template <class Body>
bool InV1Chunks(ON_BinaryArchive& ar, unsigned int outer, unsigned int data, Body body)
{
    // When the outer chunk doesn't open there is nothing to close, so this is the one early
    // return. After it, each chunk that was opened is also ended, even if body failed, which keeps
    // the archive's chunk nesting balanced. A failed end turns a successful body into a failure.
    if (!ON_BeginV1Chunk(ar, outer)) return false;
    bool ok = ON_BeginV1Chunk(ar, data);
    if (ok) {
        ok = body();
        if (!ar.EndRead3dmChunk(true)) ok = false;
    }
    if (!ar.EndRead3dmChunk(true)) ok = false;
    return ok;
}

// Reads header, bounding box, knots and control points in stored order, and returns null on a
// failed read or a header out of range. The sizes are tested before the surface is allocated.
std::unique_ptr<ON_NurbsSurface> ReadV1SurfaceData(ON_BinaryArchive& ar)
{
    int dim = 0, form = 0, degree0 = 0, degree1 = 0, rat_u = 0, rat_v = 0;
    int closed[2] = {}, singular[2] = {};
    unsigned short spans[2] = {};
    if (!ReadV1Char(ar, &dim) || !ReadV1Char(ar, &form) || !ReadV1Char(ar, &degree0) || !ReadV1Char(ar, &degree1) ||
        !ar.ReadShort(&spans[0]) || !ar.ReadShort(&spans[1]) || !ReadV1Char(ar, &rat_u) || !ReadV1Char(ar, &rat_v) ||
        !ReadV1Char(ar, &closed[0]) || !ReadV1Char(ar, &closed[1]) || !ReadV1Char(ar, &singular[0]) ||
        !ReadV1Char(ar, &singular[1]))
        return nullptr;
    // Either direction's flag makes the surface rational: 1 Euclidean, 2 homogeneous weights.
    const int rational = (rat_v == 1 || rat_v == 2) ? rat_v : (rat_u == 1 || rat_u == 2) ? rat_u : 0;
    if ((dim != 2 && dim != 3) || degree0 < 1 || degree1 < 1 || spans[0] < 1 || spans[1] < 1 || closed[0] < 0 ||
        closed[0] > 2 || closed[1] < 0 || closed[1] > 2 || singular[0] < 0 || singular[0] > 3 || singular[1] < 0 ||
        singular[1] > 3) {
        ar.ReportError("version-1 surface of dimension %d and degrees %d, %d", dim, degree0, degree1);
        return nullptr;
    }
    const int order[2] = {degree0 + 1, degree1 + 1};
    // A direction has degree plus spans control points: degree 3 with 5 spans gives order 4 and 8
    // points, and so 4 + 8 - 2 = 10 knots.
    const int count[2] = {degree0 + spans[0], degree1 + spans[1]};
    const int cv_size = rational ? dim + 1 : dim;
    // Counts the doubles still to come: box, both knot vectors, control points. A non-rational
    // bicubic patch of one span each way in 3d needs 6 + 6 + 6 + 4*4*3 = 66, or 528 bytes. The sum
    // is 64-bit because a count can pass 65,000 in each direction, and their product would
    // overflow an int.
    const std::uint64_t doubles = 2ull * unsigned(dim) + unsigned(order[0] + count[0] - 2) +
                                  unsigned(order[1] + count[1] - 2) +
                                  std::uint64_t(count[0]) * unsigned(count[1]) * unsigned(cv_size);
    if (8 * doubles > ar.BytesLeftInChunk()) {
        ar.ReportError("version-1 surface of %d by %d control points is longer than its data", count[0], count[1]);
        return nullptr;
    }
    // The box holds 2 * dim doubles, at most 6, and is read to bring the archive to the knots.
    double box[6];
    if (!ar.ReadDouble(size_t(2 * dim), box)) return nullptr;
    auto s = std::make_unique<ON_NurbsSurface>(dim, rational != 0, order[0], order[1], count[0], count[1]);
    if (!ar.ReadDouble(size_t(order[0] + count[0] - 2), s->m_knot[0]) ||
        !ar.ReadDouble(size_t(order[1] + count[1] - 2), s->m_knot[1]))
        return nullptr;
    // The second index runs fastest in the archive, so swapping these loops would transpose the
    // control net.
    for (int i = 0; i < count[0]; ++i)
        for (int j = 0; j < count[1]; ++j)
            if (!ar.ReadDouble(size_t(cv_size), s->CV(i, j))) return nullptr;
    // ON_NurbsSurface keeps homogeneous points, so Euclidean ones are multiplied by their weight:
    // (2, 4, 6) with weight 0.5 becomes (1, 2, 3) with weight 0.5. Form 2 is stored that way
    // already and must not be multiplied again.
    if (rational == 1) {
        for (int i = 0; i < count[0]; ++i)
            for (int j = 0; j < count[1]; ++j) {
                double* cv = s->CV(i, j);
                for (int k = 0; k < dim; ++k) cv[k] *= cv[dim];
            }
    }
    (void)form;
    return s;
}

// A curve chunk of a trim: its data chunk inside.
std::unique_ptr<ON_Curve> ReadV1TrimCurve(ON_BinaryArchive& ar)
{
    // The curve is held outside the lambda, so it is freed if the data was read but a chunk failed
    // to end.
    std::unique_ptr<ON_Curve> curve;
    if (!InV1Chunks(ar, kV1Curve, kV1CurveData, [&] {
            curve.reset(ON_ReadV1CurveData(ar));
            return curve != nullptr;
        }))
        return nullptr;
    return curve;
}

// The count is compared with the bytes left, two per entry, before the vector is resized, so a
// damaged count can't cause a huge allocation. A count of zero succeeds with an empty list.
bool ReadTwins(ON_BinaryArchive& ar, std::vector<short>& twin)
{
    int count = 0;
    if (!ar.ReadInt(&count)) return false;
    if (count < 0 || 2ull * unsigned(count) > ar.BytesLeftInChunk()) {
        ar.ReportError("version-1 list of %d twin trims is longer than its data", count);
        return false;
    }
    twin.resize(size_t(count));
    return count == 0 || ar.ReadShort(size_t(count), twin.data());
}

}  // namespace

// Entry k of twin belongs to the k-th trim of the given type from first on, and its value is a
// position in that same sublist, not an index into m_T. If trims 4 and 6 are the seams, twin {1,
// 0} pairs them, and when 4 has edge 3 and 6 has -1, trim 6 gets edge 3. Only m_ei changes here;
// the edge's own trim list is filled later by ReadV1Legacy.
void ON_Brep::GlueV1Twins(int first, ON_BrepTrim::TYPE type, const std::vector<short>& twin)
{
    std::vector<int> trims;
    for (int ti = first; ti < m_T.Count(); ++ti)
        if (m_T[ti].m_type == type) trims.push_back(ti);
    // The permutation pairs exactly the trims of that type; otherwise it is not used.
    if (trims.size() != twin.size()) return;
    for (size_t k = 0; k < twin.size(); ++k) {
        if (twin[k] < 0 || size_t(twin[k]) >= twin.size()) continue;
        ON_BrepTrim& a = m_T[trims[k]];
        ON_BrepTrim& b = m_T[trims[size_t(twin[k])]];
        // Nothing happens when both trims have an edge or neither has, so the second visit to a
        // pair, from its other side, changes nothing.
        if (a.m_ei < 0 && b.m_ei >= 0)
            a.m_ei = b.m_ei;
        else if (b.m_ei < 0 && a.m_ei >= 0)
            b.m_ei = a.m_ei;
    }
}

bool ON_Brep::ReadV1Trim(ON_BinaryArchive& ar, int loop_index)
{
    return InV1Chunks(ar, kV1Trim, kV1TrimData, [&] {
        int flags = 0, reversed = 0, gcon = 0, mono = 0;
        double tol3d = 0, tol2d = 0;
        if (!ReadV1Char(ar, &flags) || !ar.ReadInt(&reversed) || !ar.ReadInt(&gcon) || !ar.ReadInt(&mono) ||
            !ar.ReadDouble(&tol3d) || !ar.ReadDouble(&tol2d))
            return false;
        // Bit 0: the trim owns its edge; bits 1 and 2: it has a twin, bit 1 one in the same face.
        const bool has_edge = (flags & 1) != 0, has_twin = (flags & 6) != 0, seam = (flags & 2) != 0;
        // The 2d curve precedes the optional 3d curve in the archive. Both are read before
        // anything is added to the brep, so a failed curve read leaves no partial trim behind.
        std::unique_ptr<ON_Curve> c2 = ReadV1TrimCurve(ar);
        if (!c2) return false;
        std::unique_ptr<ON_Curve> c3;
        if (has_edge && !(c3 = ReadV1TrimCurve(ar))) return false;
        const int c2i = AddTrimCurve(c2.release());
        int ei = -1;
        if (c3) ei = NewEdge(AddEdgeCurve(c3.release())).m_edge_index;
        ON_BrepTrim& t = NewTrim(c2i);
        t.m_li = loop_index;
        t.m_ei = ei;
        t.m_bRev3d = reversed != 0;
        t.m__legacy_2d_tol = tol2d;
        t.m__legacy_3d_tol = tol3d;
        // The first match wins, so a twin outranks owning an edge: flags 3 give a seam, 5 mated, 1
        // boundary and 0 singular. Flags 4 give a mated trim whose m_ei stays -1 until GlueV1Twins
        // supplies its partner's edge.
        t.m_type = seam       ? ON_BrepTrim::seam
                   : has_twin ? ON_BrepTrim::mated
                   : has_edge ? ON_BrepTrim::boundary
                              : ON_BrepTrim::singular;
        // Trims are appended as they are read, so the archive's order becomes the order around the
        // loop.
        m_L[loop_index].m_ti.Append(t.m_trim_index);
        return true;
    });
}

bool ON_Brep::ReadV1Loop(ON_BinaryArchive& ar, int face_index)
{
    return InV1Chunks(ar, kV1Loop, kV1LoopData, [&] {
        int trims = 0, kind = 0;
        double box[4];
        if (!ar.ReadInt(&trims) || !ar.ReadInt(&kind) || !ar.ReadDouble(4, box)) return false;
        if (trims < 1 || kind < -1 || kind > 1) {
            ar.ReportError("version-1 loop of %d trims and type %d", trims, kind);
            return false;
        }
        // The range test above leaves three kinds: 0 is outer, 1 is inner and -1 is slit.
        const ON_BrepLoop::TYPE type = kind == 0   ? ON_BrepLoop::outer
                                       : kind == 1 ? ON_BrepLoop::inner
                                                   : ON_BrepLoop::slit;
        const int li = NewLoop(type, m_F[face_index]).m_loop_index;
        for (int i = 0; i < trims; ++i)
            if (!ReadV1Trim(ar, li)) return false;
        return true;
    });
}

// The contents of a face's data chunk.
bool ON_Brep::ReadV1Face(ON_BinaryArchive& ar)
{
    // Taken before any loop is read, so that seam gluing sees this face's trims alone. In a shell,
    // m_T already holds the seams of earlier faces, and counting those would break the match with
    // this face's list.
    const int first_trim = m_T.Count();
    int flipped = 0, face_type = 0, loops = 0;
    ON_BoundingBox box;
    std::vector<short> twin;
    if (!ar.ReadInt(&flipped) || !ar.ReadInt(&face_type) || !ar.ReadInt(&loops) || !ar.ReadPoint(box.m_min) ||
        !ar.ReadPoint(box.m_max) || !ReadTwins(ar, twin))
        return false;
    // Bit 0 of the loop count marks the outer loop, which every version-1 face has.
    if (flipped < 0 || flipped > 1 || loops < 1 || (loops & 1) == 0) {
        ar.ReportError("version-1 face with flag %d and loop count %d", flipped, loops);
        return false;
    }
    std::unique_ptr<ON_NurbsSurface> surface;
    if (!InV1Chunks(ar, kV1Surface, kV1SurfaceData, [&] { return (surface = ReadV1SurfaceData(ar)) != nullptr; }))
        return false;
    // The face must exist before its loops, since ReadV1Loop attaches each new loop to it by
    // index.
    const int fi = NewFace(AddSurface(surface.release())).m_face_index;
    m_F[fi].m_bRev = flipped != 0;
    // The bits above bit 0 hold the number of loops to read: a stored 5 leads to two calls.
    for (int i = 0; i < loops / 2; ++i)
        if (!ReadV1Loop(ar, fi)) return false;
    GlueV1Twins(first_trim, ON_BrepTrim::seam, twin);
    return true;
}

bool ON_Brep::ReadV1Legacy(ON_BinaryArchive& ar, bool bShell)
{
    // A shell has its own header and wraps each face in a pair of chunks. For a single face those
    // chunks aren't opened here, so the archive must already stand at the contents of the face's
    // data chunk.
    if (bShell) {
        int outer = 0, faces = 0;
        ON_BoundingBox box;
        std::vector<short> twin;
        if (!ar.ReadInt(&outer) || !ar.ReadInt(&faces) || !ar.ReadPoint(box.m_min) || !ar.ReadPoint(box.m_max) ||
            !ReadTwins(ar, twin))
            return false;
        if (faces < 1) {
            ar.ReportError("version-1 polysurface of %d faces", faces);
            return false;
        }
        for (int i = 0; i < faces; ++i)
            if (!InV1Chunks(ar, kV1Face, kV1FaceData, [&] { return ReadV1Face(ar); })) return false;
        // Mated trims may lie in different faces, so this pass starts at trim 0 and waits until
        // the last face has been read.
        GlueV1Twins(0, ON_BrepTrim::mated, twin);
    } else if (!ReadV1Face(ar)) {
        return false;
    }
    // Must follow the gluing: a twin that took its partner's edge would otherwise be absent from
    // that edge's m_ti. Singular trims keep -1 and are passed over.
    for (int ti = 0; ti < m_T.Count(); ++ti)
        if (m_T[ti].m_ei >= 0) m_E[m_T[ti].m_ei].m_ti.Append(ti);
    // The archive data read above sets no vertices, so these passes derive them along with the
    // other remaining fields, once edge indices and trim lists are final. CheckIndices then
    // decides the result.
    SetTrimIsoFlags();
    SetLegacyVertices();
    SetLegacyTolerances();
    SetTrimBoundingBoxes();
    RecomputeBoundingBox();
    return CheckIndices(ar);
}
