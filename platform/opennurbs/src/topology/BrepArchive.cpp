// ON_Brep in 3dm archives: chunk version 3.x (geometry and topology arrays) and the legacy 2.x form; 3.2 is
// written for archives before version 60, 3.3 after.
#include <cstring>

#include "ChunkUtil.h"
#include "opennurbs.h"

namespace {

using on_topology::ReadInAnonymousChunk;
using on_topology::WriteInAnonymousChunk;

// Saves a brep to a 3dm archive and loads it again, keeping both directions in the same field
// order. The writer emits curves and surfaces first, then vertices, edges, trims, loops and faces,
// then the box, face meshes, solid flag and region topology. The reader fills the arrays in that
// order, checks every cross-reference between them, and only then links edges, trims and faces to
// their geometry, because those links follow the indices just read. Array counts from the archive
// are compared with the bytes left before memory is reserved. Which optional parts are read
// depends on the minor version of the brep and of its inner chunks.
constexpr unsigned int kProxyDomainVersion = 200206180;  // edge and trim domains are stored from here on

// Restores one slot per stored item, including empty ones. Edges, trims and faces refer to curves
// and surfaces by position, so dropping an empty slot would shift every later reference.
template <class T>
bool ReadGeometryArray(ON_BinaryArchive& ar, ON_OwnedGeometryArray<T>& a)
{
    a.Destroy();
    return ReadInAnonymousChunk(ar, [&] {
        int major = 0, minor = 0, count = 0;
        if (!ar.Read3dmChunkVersion(&major, &minor) || major != 1 || !ar.ReadInt(&count)) return false;
        // Each slot takes at least its 4-byte flag, so 1000 items need 4000 bytes left. The
        // product is formed in 64 bits because a count such as 0x40000001 times 4 would wrap to 4
        // in 32 bits and pass the test.
        if (count < 0 || std::uint64_t(count) * 4 > ar.BytesLeftInChunk()) {
            ar.ReportError("brep geometry array of %d items is larger than the data left", count);
            return false;
        }
        a.Reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            int flag = 0;
            if (!ar.ReadInt(&flag)) return false;
            T* item = nullptr;
            // An object follows only a flag of 1; any other value means an empty slot with nothing
            // more to read for it.
            if (flag == 1) {
                ON_Object* o = nullptr;
                if (!ar.ReadObject(&o)) return false;
                item = T::Cast(o);
                if (!item) delete o;  // not a curve (surface): the slot stays empty
            }
            a.Append(item);
        }
        return true;
    });
}

// Mirror of ReadGeometryArray: a null item is written as flag 0 and still counts, so positions
// survive a round trip.
template <class T>
bool WriteGeometryArray(ON_BinaryArchive& ar, const ON_OwnedGeometryArray<T>& a)
{
    return WriteInAnonymousChunk(ar, [&] {
        if (!ar.Write3dmChunkVersion(1, 0) || !ar.WriteInt(a.Count())) return false;
        for (const T* item : a)
            if (!ar.WriteInt(item ? 1 : 0) || (item && !ar.WriteObject(item))) return false;
        return true;
    });
}

// A topology array: version, count, then count records of at least min_record bytes each.
template <class E, class F>
bool ReadTopologyArray(ON_BinaryArchive& ar, ON_ClassArray<E>& a, size_t min_record, int* minor_out, F read_record)
{
    // The callback reads one record into a freshly appended element and gets its position as well.
    // A false result from it stops the array at once, leaving the elements read so far in place.
    a.Empty();
    return ReadInAnonymousChunk(ar, [&] {
        int major = 0, minor = 0, count = 0;
        if (!ar.Read3dmChunkVersion(&major, &minor) || major != 1 || !ar.ReadInt(&count)) return false;
        if (minor_out) *minor_out = minor;
        // min_record is the size of a record whose index lists are empty, so it is a lower bound:
        // 10 edges at 48 bytes need at least 480 bytes left. Adding a mandatory field to a record
        // allows this bound to grow; setting it too high would reject good archives.
        if (count < 0 || std::uint64_t(count) * min_record > ar.BytesLeftInChunk()) {
            ar.ReportError("brep topology array of %d records is larger than the data left", count);
            return false;
        }
        a.Reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            if (!read_record(a.AppendNew(), i)) return false;
        return true;
    });
}

// The lambda must write its fields in exactly the order the matching lambda in ReadV3 reads them,
// since records carry neither tags nor lengths.
template <class E, class F>
bool WriteTopologyArray(ON_BinaryArchive& ar, const ON_ClassArray<E>& a, int minor, F write_record)
{
    return WriteInAnonymousChunk(ar, [&] {
        if (!ar.Write3dmChunkVersion(1, minor) || !ar.WriteInt(a.Count())) return false;
        for (const E& e : a)
            if (!write_record(e)) return false;
        return true;
    });
}

// Flags in these records are stored as whole ints, so reading one as a single byte would misplace
// every field after it. On failure b keeps its value.
bool ReadBool32(ON_BinaryArchive& ar, bool& b)
{
    int i = 0;
    if (!ar.ReadInt(&i)) return false;
    b = i != 0;
    return true;
}

// Per-face meshes: a flag byte per face, then the mesh. Anything but a mesh is dropped.
bool ReadFaceMeshes(ON_BinaryArchive& ar, ON_ClassArray<ON_BrepFace>& faces, ON::mesh_type mesh_type)
{
    // No count is stored; the loop relies on the faces having been read already, one flag byte for
    // each in array order.
    for (ON_BrepFace& f : faces) {
        unsigned char flag = 0;
        if (!ar.ReadChar(&flag)) return false;
        if (flag) {
            ON_Object* o = nullptr;
            if (!ar.ReadObject(&o)) return false;
            ON_Mesh* mesh = ON_Mesh::Cast(o);
            if (!mesh) delete o;
            f.SetMesh(mesh_type, mesh);
        }
    }
    return true;
}

bool WriteFaceMeshes(ON_BinaryArchive& ar, const ON_ClassArray<ON_BrepFace>& faces, ON::mesh_type mesh_type)
{
    for (const ON_BrepFace& f : faces) {
        const ON_Mesh* mesh = f.Mesh(mesh_type);
        if (!ar.WriteChar(static_cast<unsigned char>(mesh ? 1 : 0)) || (mesh && !ar.WriteObject(*mesh))) return false;
    }
    return true;
}

// Also rejects -1, so a caller that accepts -1 as "no reference" has to test for it separately.
bool ValidIndex(int i, int count)
{
    return i >= 0 && i < count;
}

}  // namespace

// Each step runs only if the ones before it succeeded, so the first failure ends the output and is
// returned. The order of the parts is the file format and must stay in step with ReadV3.
bool ON_Brep::Write(ON_BinaryArchive& ar) const
{
    const int A = ar.Archive3dmVersion();
    const bool v3 = A >= 3;
    // The minor version tells the reader which trailing parts exist: 3 announces the region
    // topology chunk, so this choice and the block that writes that chunk have to agree.
    const int minor = A >= 60 ? 3 : 2;
    if (!ar.Write3dmChunkVersion(3, minor)) return false;
    bool ok = WriteGeometryArray(ar, m_C2) && WriteGeometryArray(ar, m_C3) && WriteGeometryArray(ar, m_S);
    ok = ok && WriteTopologyArray(ar, m_V, 0, [&](const ON_BrepVertex& v) {
             return ar.WriteInt(v.m_vertex_index) && ar.WritePoint(v.point) && ar.WriteArray(v.m_ei) &&
                    ar.WriteDouble(v.m_tolerance);
         });
    ok = ok && WriteTopologyArray(ar, m_E, 0, [&](const ON_BrepEdge& e) {
             bool w = ar.WriteInt(e.m_edge_index) && ar.WriteInt(e.m_c3i) &&
                      ar.WriteInt(e.ProxyCurveIsReversed() ? 1 : 0) && ar.WriteInterval(e.ProxyCurveDomain()) &&
                      ar.WriteInt(2, e.m_vi) && ar.WriteArray(e.m_ti) && ar.WriteDouble(e.m_tolerance);
             // An edge's own domain comes after its tolerance and only from archive version 3 on;
             // the proxy domain written earlier is the part of the 3d curve that the edge uses.
             if (w && v3) w = ar.WriteInterval(e.Domain());
             return w;
         });
    ok = ok && WriteTopologyArray(ar, m_T, 0, [&](const ON_BrepTrim& t) {
             bool w = ar.WriteInt(t.m_trim_index) && ar.WriteInt(t.m_c2i) && ar.WriteInterval(t.ProxyCurveDomain()) &&
                      ar.WriteInt(t.m_ei) && ar.WriteInt(2, t.m_vi) && ar.WriteInt(t.m_bRev3d ? 1 : 0) &&
                      ar.WriteInt(int(t.m_type)) && ar.WriteInt(int(t.m_iso)) && ar.WriteInt(t.m_li) &&
                      ar.WriteDouble(2, t.m_tolerance);
             unsigned char zeros[48] = {};
             if (w && v3) {
                 // Domain (16 bytes), flags (8) and padding (24) add up to 48 bytes, the same as
                 // the obsolete points in the other branch. A trim record is therefore 132 bytes
                 // in both forms, and only the first flag byte carries information.
                 unsigned char flags[8] = {static_cast<unsigned char>(t.ProxyCurveIsReversed() ? 1 : 0)};
                 w = ar.WriteInterval(t.Domain()) && ar.WriteByte(8, flags) && ar.WriteByte(24, zeros);
             } else if (w) {
                 w = ar.WriteByte(48, zeros);  // two obsolete points
             }
             return w && ar.WriteDouble(t.m__legacy_2d_tol) && ar.WriteDouble(t.m__legacy_3d_tol);
         });
    ok = ok && WriteTopologyArray(ar, m_L, 0, [&](const ON_BrepLoop& l) {
             return ar.WriteInt(l.m_loop_index) && ar.WriteArray(l.m_ti) && ar.WriteInt(int(l.m_type)) &&
                    ar.WriteInt(l.m_fi);
         });
    const bool colours = A >= 70;  // per-face colours follow the face ids from version 70 on
    // Faces are written by hand rather than through WriteTopologyArray because the ids, and after
    // them the colours, follow as separate runs once all face records are out, inside the same
    // chunk.
    ok = ok && WriteInAnonymousChunk(ar, [&] {
             if (!ar.Write3dmChunkVersion(1, colours ? 2 : 1) || !ar.WriteInt(m_F.Count())) return false;
             for (const ON_BrepFace& f : m_F)
                 if (!(ar.WriteInt(f.m_face_index) && ar.WriteArray(f.m_li) && ar.WriteInt(f.m_si) &&
                       ar.WriteInt(f.m_bRev ? 1 : 0) && ar.WriteInt(f.m_face_material_channel)))
                     return false;
             for (const ON_BrepFace& f : m_F)
                 if (!ar.WriteUuid(f.m_face_uuid)) return false;
             if (!colours) return true;
             // If no face has a colour of its own, a single false is stored and the run of colours
             // is left out.
             bool any = false;
             for (const ON_BrepFace& f : m_F) any = any || f.m_per_face_color != ON_Color::UnsetColor;
             if (!ar.WriteBool(any)) return false;
             for (const ON_BrepFace& f : m_F)
                 if (any && !ar.WriteColor(f.m_per_face_color)) return false;
             return true;
         });
    ok = ok && ar.WriteBoundingBox(BoundingBox());
    ok = ok && WriteInAnonymousChunk(ar, [&] { return WriteFaceMeshes(ar, m_F, ON::render_mesh); }) &&
         WriteInAnonymousChunk(ar, [&] { return WriteFaceMeshes(ar, m_F, ON::analysis_mesh); });
    ok = ok && ar.WriteInt(m_is_solid);
    if (ok && minor >= 3) {
        // Before version 60 the topology would go in user data, which is not written.
        const bool topology =
            m_region_topology && m_F.Count() > 0 && m_region_topology->m_FS.Count() == 2 * m_F.Count();
        if (!ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 1)) return false;
        ok = ar.WriteBool(topology) && (!topology || m_region_topology->Write(ar));
        // EndWrite3dmChunk comes first in the expression so that the chunk is closed even when
        // writing its contents failed.
        ok = ar.EndWrite3dmChunk() && ok;
    }
    return ok;
}

bool ON_Brep::ReadV3(ON_BinaryArchive& ar, int minor)
{
    // Both versions must be recent enough. When they are not, the edge record has no second
    // interval and the trim record holds 48 bytes to skip instead.
    const bool domains = ar.Archive3dmVersion() >= 3 && ar.ArchiveOpenNURBSVersion() >= kProxyDomainVersion;
    // One entry is pushed per edge or trim record, so these lists run parallel to m_E and m_T.
    // They hold the curve settings until the indices have been checked and the proxies can be
    // attached.
    std::vector<unsigned char> edge_reversed, trim_reversed;
    std::vector<ON_Interval> edge_real, edge_own, trim_real, trim_own;
    bool ok = ReadGeometryArray(ar, m_C2) && ReadGeometryArray(ar, m_C3) && ReadGeometryArray(ar, m_S);
    // The 40 bytes are an index (4), a point (24), an empty list's count (4) and a tolerance (8).
    ok = ok && ReadTopologyArray(ar, m_V, 40, nullptr, [&](ON_BrepVertex& v, int) {
             return ar.ReadInt(&v.m_vertex_index) && ar.ReadPoint(v.point) && ar.ReadArray(v.m_ei) &&
                    ar.ReadDouble(&v.m_tolerance);
         });
    ok = ok && ReadTopologyArray(ar, m_E, 48, nullptr, [&](ON_BrepEdge& e, int) {
             int rev = 0;
             ON_Interval real, own;
             bool r = ar.ReadInt(&e.m_edge_index) && ar.ReadInt(&e.m_c3i) && ar.ReadInt(&rev) &&
                      ar.ReadInterval(real) && ar.ReadInt(2, e.m_vi) && ar.ReadArray(e.m_ti) &&
                      ar.ReadDouble(&e.m_tolerance);
             // Without a stored domain of its own, the edge is parametrised over the same interval
             // as the part of the curve it uses.
             own = real;
             if (r && domains) r = ar.ReadInterval(own);
             edge_reversed.push_back(rev != 0);
             edge_real.push_back(real);
             edge_own.push_back(own);
             return r;
         });
    ok = ok && ReadTopologyArray(ar, m_T, 132, nullptr, [&](ON_BrepTrim& t, int i) {
             ON_Interval real, own;
             int type = 0, iso = 0;
             bool r = ar.ReadInt(&t.m_trim_index) && ar.ReadInt(&t.m_c2i) && ar.ReadInterval(real) &&
                      ar.ReadInt(&t.m_ei) && ar.ReadInt(2, t.m_vi) && ReadBool32(ar, t.m_bRev3d) && ar.ReadInt(&type) &&
                      ar.ReadInt(&iso) && ar.ReadInt(&t.m_li) && ar.ReadDouble(2, t.m_tolerance);
             unsigned char skip[48];
             own = real;
             // Zeroed so that a trim from the form without flags counts as not reversed.
             unsigned char flags[8] = {};
             if (r && domains)
                 r = ar.ReadInterval(own) && ar.ReadByte(8, flags) && ar.ReadByte(24, skip);
             else if (r)
                 r = ar.ReadByte(48, skip);
             r = r && ar.ReadDouble(&t.m__legacy_2d_tol) && ar.ReadDouble(&t.m__legacy_3d_tol);
             // Types and iso flags beyond what this form can hold keep their defaults.
             if (type >= 0 && type <= 4) t.m_type = ON_BrepTrim::TYPE(type);
             if (iso >= 0 && iso < ON_Surface::iso_count) t.m_iso = ON_Surface::ISO(iso);
             // The position in the array wins over the stored index: the mismatch is reported, the
             // index corrected, and reading goes on.
             if (t.m_trim_index != i) {
                 ar.ReportError("brep trim %d says it is trim %d", i, t.m_trim_index);
                 t.m_trim_index = i;
             }
             trim_reversed.push_back(flags[0] == 1);
             trim_real.push_back(real);
             trim_own.push_back(own);
             return r;
         });
    ok = ok && ReadTopologyArray(ar, m_L, 16, nullptr, [&](ON_BrepLoop& l, int) {
             int type = 0;
             const bool r =
                 ar.ReadInt(&l.m_loop_index) && ar.ReadArray(l.m_ti) && ar.ReadInt(&type) && ar.ReadInt(&l.m_fi);
             if (type >= 0 && type <= 3) l.m_type = ON_BrepLoop::TYPE(type);
             return r;
         });
    ok = ok && ReadInAnonymousChunk(ar, [&] {
             int major = 0, fminor = 0, count = 0;
             if (!ar.Read3dmChunkVersion(&major, &fminor) || major != 1 || !ar.ReadInt(&count)) return false;
             // Five ints make the smallest face record of 20 bytes: index, loop count, surface,
             // reversal and material channel.
             if (count < 0 || std::uint64_t(count) * 20 > ar.BytesLeftInChunk()) {
                 ar.ReportError("brep face array of %d records is larger than the data left", count);
                 return false;
             }
             m_F.Empty();
             m_F.Reserve(size_t(count));
             for (int i = 0; i < count; ++i) {
                 ON_BrepFace& f = m_F.AppendNew();
                 if (!(ar.ReadInt(&f.m_face_index) && ar.ReadArray(f.m_li) && ar.ReadInt(&f.m_si) &&
                       ReadBool32(ar, f.m_bRev) && ar.ReadInt(&f.m_face_material_channel)))
                     return false;
                 if (f.m_face_material_channel < 0) f.m_face_material_channel = 0;
             }
             // fminor belongs to the face chunk and is independent of the brep's own minor
             // version: 1 adds the ids, 2 adds the colour flag and, if it is true, one colour per
             // face.
             if (fminor >= 1)
                 for (ON_BrepFace& f : m_F)
                     if (!ar.ReadUuid(f.m_face_uuid)) return false;
             bool colours = false;
             if (fminor >= 2 && !ar.ReadBool(&colours)) return false;
             for (ON_BrepFace& f : m_F)
                 if (colours && !ar.ReadColor(f.m_per_face_color)) return false;
             return true;
         });
    ok = ok && ar.ReadBoundingBox(m_bbox);
    // Each later minor version appends a part: 1 the two mesh chunks, 2 the solid flag, 3 the
    // region topology. An older brep ends earlier, and reading further would run into whatever
    // follows it.
    if (ok && minor >= 1)
        ok = ReadInAnonymousChunk(ar, [&] { return ReadFaceMeshes(ar, m_F, ON::render_mesh); }) &&
             ReadInAnonymousChunk(ar, [&] { return ReadFaceMeshes(ar, m_F, ON::analysis_mesh); });
    if (ok && minor >= 2) {
        ok = ar.ReadInt(&m_is_solid);
        // Only 0, 1 and 2 are kept; any other stored value becomes 0.
        if (m_is_solid < 0 || m_is_solid >= 3) m_is_solid = 0;
    }
    if (ok && minor >= 3) ok = ReadRegionTopology(ar);
    // This has to come before SetBackPointers and the attaching below, which follow the indices
    // into the arrays.
    if (!ok || !CheckIndices(ar)) return false;
    SetBackPointers();
    // Proxies present the stored sub-domain of their curve (cut to its domain), reversed as flagged, on their
    // own stored domain.
    auto attach = [](ON_CurveProxy& p, const ON_Curve* c, ON_Interval real, bool reversed, const ON_Interval& own) {
        if (!c) return;
        // With a curve domain of [0, 10], a stored [8, 12] is cut to [8, 10]. A stored [20, 30]
        // has nothing in common with it, so the whole curve is used.
        real.Intersection(c->Domain());
        p.SetProxyCurve(c, real.IsIncreasing() ? real : c->Domain());
        // The order matters: reversing a curve changes its domain as well as its direction, so the
        // stored domain is set last.
        if (reversed) p.Reverse();
        if (own.IsIncreasing()) p.SetDomain(own[0], own[1]);
    };
    for (int i = 0; i < m_E.Count(); ++i)
        attach(m_E[i], ValidIndex(m_E[i].m_c3i, m_C3.Count()) ? m_C3[m_E[i].m_c3i] : nullptr, edge_real[size_t(i)],
               edge_reversed[size_t(i)] != 0, edge_own[size_t(i)]);
    for (int i = 0; i < m_T.Count(); ++i)
        attach(m_T[i], ValidIndex(m_T[i].m_c2i, m_C2.Count()) ? m_C2[m_T[i].m_c2i] : nullptr, trim_real[size_t(i)],
               trim_reversed[size_t(i)] != 0, trim_own[size_t(i)]);
    for (ON_BrepFace& f : m_F)
        if (ValidIndex(f.m_si, m_S.Count())) f.SetProxySurface(m_S[f.m_si]);
    SetTrimBoundingBoxes();
    // Readers of archives before version 90 recompute the box from the faces unless none was stored.
    if (m_bbox.IsValid()) {
        const ON_BoundingBox stored = m_bbox;
        // If recomputing gives no valid box, the stored one is put back instead of leaving the
        // brep without a box.
        RecomputeBoundingBox();
        if (!m_bbox.IsValid()) m_bbox = stored;
    }
    return true;
}

bool ON_Brep::ReadRegionTopology(ON_BinaryArchive& ar)
{
    // Any earlier topology goes first, so the early returns below leave the brep without one. Runs
    // after the faces are read, as the checks here need their count.
    m_region_topology.reset();
    return on_topology::ReadInVersionedChunk(ar, [&] {
        bool has = false;
        if (!ar.ReadBool(&has)) return false;
        if (!has) return true;
        // Held locally until it passes validation, so a damaged topology never reaches the member.
        auto topology = std::make_unique<ON_BrepRegionTopology>();
        if (!topology->Read(ar)) return false;
        // A topology without two sides a face is dropped, as openNURBS does; one referring outside itself is damage.
        if (m_F.Count() == 0 || topology->m_FS.Count() != 2 * m_F.Count()) return true;
        // The validity check writes its explanation through the log into this string, which then
        // becomes the archive's error message.
        std::string why;
        ON_TextLog log(why);
        if (!topology->IsValid(m_F.Count(), &log)) {
            ar.ReportError("%s", why.c_str());
            return false;
        }
        m_region_topology = std::move(topology);
        return true;
    });
}

// Stops at the first bad reference, reports it and returns false. Single references may be -1,
// meaning none; entries in index lists may not, since each must name an existing element.
bool ON_Brep::CheckIndices(ON_BinaryArchive& ar) const
{
    // Indices read from a file are checked once, so that nothing later walks outside the arrays.
    auto bad = [&](const char* what, int at, int value) {
        ar.ReportError("brep %s %d refers to the missing index %d", what, at, value);
        return false;
    };
    const int nv = m_V.Count(), ne = m_E.Count(), nt = m_T.Count(), nl = m_L.Count(), nf = m_F.Count();
    for (int i = 0; i < nv; ++i)
        for (int ei : m_V[i].m_ei)
            if (!ValidIndex(ei, ne)) return bad("vertex", i, ei);
    for (int i = 0; i < ne; ++i) {
        const ON_BrepEdge& e = m_E[i];
        if (e.m_c3i != -1 && !ValidIndex(e.m_c3i, m_C3.Count())) return bad("edge curve of edge", i, e.m_c3i);
        for (int v : e.m_vi)
            if (v != -1 && !ValidIndex(v, nv)) return bad("edge", i, v);
        for (int ti : e.m_ti)
            if (!ValidIndex(ti, nt)) return bad("edge", i, ti);
    }
    for (int i = 0; i < nt; ++i) {
        const ON_BrepTrim& t = m_T[i];
        if (t.m_c2i != -1 && !ValidIndex(t.m_c2i, m_C2.Count())) return bad("trim curve of trim", i, t.m_c2i);
        if (t.m_ei != -1 && !ValidIndex(t.m_ei, ne)) return bad("trim", i, t.m_ei);
        if (t.m_li != -1 && !ValidIndex(t.m_li, nl)) return bad("trim", i, t.m_li);
        for (int v : t.m_vi)
            if (v != -1 && !ValidIndex(v, nv)) return bad("trim", i, v);
    }
    for (int i = 0; i < nl; ++i) {
        // A loop may lack a face, but every trim it lists has to exist.
        if (m_L[i].m_fi != -1 && !ValidIndex(m_L[i].m_fi, nf)) return bad("loop", i, m_L[i].m_fi);
        for (int ti : m_L[i].m_ti)
            if (!ValidIndex(ti, nt)) return bad("loop", i, ti);
    }
    for (int i = 0; i < nf; ++i) {
        if (m_F[i].m_si != -1 && !ValidIndex(m_F[i].m_si, m_S.Count())) return bad("surface of face", i, m_F[i].m_si);
        for (int li : m_F[i].m_li)
            if (!ValidIndex(li, nl)) return bad("face", i, li);
    }
    return true;
}

// Trims are done first because each loop box is the union of its trims' boxes. Boxes that are
// already valid are left alone, and trims without a 2d curve are skipped, as are their missing
// boxes in the union.
void ON_Brep::SetTrimBoundingBoxes()
{
    for (ON_BrepTrim& t : m_T) {
        const ON_Curve* c = ValidIndex(t.m_c2i, m_C2.Count()) ? m_C2[t.m_c2i] : nullptr;
        if (!c || t.m_pbox.IsValid()) continue;
        t.m_pbox = c->BoundingBox();
        // Parameter space is two-dimensional, so the box is flattened to z = 0.
        t.m_pbox.m_min.z = t.m_pbox.m_max.z = 0.0;
    }
    for (ON_BrepLoop& l : m_L) {
        if (l.m_pbox.IsValid()) continue;
        for (int ti : l.m_ti)
            if (ValidIndex(ti, m_T.Count()) && m_T[ti].m_pbox.IsValid()) l.m_pbox.Union(m_T[ti].m_pbox);
    }
}

// Clears the brep, then picks the reader by the major version of the chunk.
bool ON_Brep::Read(ON_BinaryArchive& ar)
{
    Destroy();
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor)) return false;
    if (major == 2) return ReadOld200(ar, minor);
    if (major != 3) return true;  // an unknown form: an empty brep, as openNURBS reads it
    if (ReadV3(ar, minor)) return true;
    // A failed read can stop with some arrays filled and others empty, so the remains are dropped
    // before failure is reported.
    Destroy();
    return false;
}
