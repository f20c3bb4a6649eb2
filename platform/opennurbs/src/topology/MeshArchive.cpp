// ON_Mesh in 3dm archives: chunk version 1 (plain arrays) and 3 (compressed buffers); version 3.5 is written for
// archives before version 60, 3.8 (with n-gons, double vertices and their box) from 60 on.
#include <cmath>
#include <cstring>
#include <limits>

#include "../io/InflateBatch.h"
#include "ChunkUtil.h"
#include "opennurbs.h"

namespace {

using on_topology::ReadInAnonymousChunk;
using on_topology::ReadInVersionedChunk;
using on_topology::WriteInAnonymousChunk;
using on_topology::WriteInVersionedChunk;

constexpr unsigned int kMeshFieldsVersion = 200606010;  // mapping tag and later fields are read from here on
// Archives from writers up to this version may hold a surface parameter buffer of the wrong size,
// which Read skips instead of failing.
constexpr unsigned int kBadSurfaceParameterWriter = 201011049;

// The id of the surface-parameter mapping; readers keep nil instead.
constexpr ON_UUID kSurfaceParameterMappingId = {
    0xb988a6c2, 0x61a6, 0x45a7, {0xaa, 0xee, 0x9a, 0xed, 0x7e, 0xf4, 0xe3, 0x16}};

// Gives `a` `count` elements and fills them with `read`, which overwrites every one when it succeeds: they are not
// zeroed first. After a failed read the array holds zeros, not what the memory held before.
template <class T, class Read>
bool ReadOverwriting(ON_SimpleArray<T>& a, size_t count, Read read)
{
    a.SetCountForOverwrite(int(count));
    // An empty array succeeds without calling the reader, so the reader is never handed a count of
    // zero.
    if (count == 0 || read(a.Array())) return true;
    a.Zero();
    return false;
}

// One per-vertex array as a compressed buffer of exactly vertex_count elements, or size 0 when absent.
template <class T>
bool ReadVertexBuffer(ON_BinaryArchive& ar, on_io::InflateBatch& batch, ON_SimpleArray<T>& a, int vertex_count,
                      const char* name)
{
    a.SetCount(0);
    size_t size = 0;
    if (!ar.ReadCompressedBufferSize(&size)) return false;
    if (size == 0) return true;
    // The size must match before memory is set aside: 100 float points need exactly 1200 bytes.
    // The elements go through the batch, so they may not be used until it has been inflated.
    if (size != size_t(vertex_count) * sizeof(T)) {
        ar.ReportError("mesh %s buffer of %zu bytes does not match %d vertices", name, size, vertex_count);
        return false;
    }
    return ReadOverwriting(a, size_t(vertex_count), [&](T* p) { return batch.Read(size, p); });
}

template <class T>
bool WriteVertexBuffer(ON_BinaryArchive& ar, const ON_SimpleArray<T>& a, int vertex_count)
{
    // An array that does not have one element per vertex is written as size 0, which the reader
    // takes as absent.
    const bool present = a.Count() == vertex_count;
    return ar.WriteCompressedBuffer(present ? size_t(vertex_count) * sizeof(T) : 0, present ? a.Array() : nullptr);
}

// A plain array of version 1: an int count, then the elements' bytes.
template <class T>
bool ReadPlainArray(ON_BinaryArchive& ar, ON_SimpleArray<T>& a)
{
    a.SetCount(0);
    int count = 0;
    if (!ar.ReadInt(&count)) return false;
    if (count <= 0) return true;
    // The product is formed in 64 bits and checked before allocating, so a damaged count cannot
    // overflow it or ask for more memory than the chunk could fill.
    if (std::uint64_t(count) * sizeof(T) > ar.BytesLeftInChunk()) {
        ar.ReportError("mesh array of %d elements is larger than the data left", count);
        return false;
    }
    return ReadOverwriting(a, size_t(count), [&](T* p) { return ar.ReadByte(size_t(count) * sizeof(T), p); });
}

bool ReadFloats(ON_BinaryArchive& ar, float* f, int n)
{
    return ar.ReadFloat(size_t(n), f);
}

}  // namespace

bool ON_MappingTag::Write(ON_BinaryArchive& ar) const
{
    // Minor version 1 announces the mapping type at the end of the chunk.
    if (!ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 1)) return false;
    const bool ok = ar.WriteUuid(m_mapping_id) && ar.WriteInt(m_mapping_crc) && ar.WriteXform(m_mesh_xform) &&
                    ar.WriteInt(m_mapping_type);
    // The chunk is closed before ok is looked at, so it ends properly even when a field failed to
    // write.
    return ar.EndWrite3dmChunk() && ok;
}

bool ON_MappingTag::Read(ON_BinaryArchive& ar)
{
    *this = ON_MappingTag();
    int major = 0, minor = 0;
    if (!ar.BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &major, &minor)) return false;
    bool ok = major == 1 && ar.ReadUuid(m_mapping_id) && ar.ReadInt(&m_mapping_crc) && ar.ReadXform(m_mesh_xform);
    // Minor version 0 has no mapping type, and the default set by the reset above stays.
    if (ok && minor >= 1) ok = ar.ReadInt(&m_mapping_type);
    if (m_mapping_id == kSurfaceParameterMappingId) m_mapping_id = ON_nil_uuid;
    return ar.EndRead3dmChunk(true) && ok;
}

bool ON_MeshParameters::Write(ON_BinaryArchive& ar) const
{
    // The literal 0 and the 5 degree angle fill slots that Read consumes and ignores. They keep
    // the later fields at their places and cannot be left out.
    bool ok = ar.Write3dmChunkVersion(1, 5) && ar.WriteInt(int(m_bComputeCurvature)) &&
              ar.WriteInt(int(m_bSimplePlanes)) && ar.WriteInt(int(m_bRefine)) && ar.WriteInt(int(m_bJaggedSeams)) &&
              ar.WriteInt(0) && ar.WriteDouble(m_tolerance) && ar.WriteDouble(m_min_edge_length) &&
              ar.WriteDouble(m_max_edge_length) && ar.WriteDouble(m_grid_aspect_ratio) &&
              ar.WriteInt(m_grid_min_count) && ar.WriteInt(m_grid_max_count) && ar.WriteDouble(m_grid_angle) &&
              ar.WriteDouble(m_grid_amplification) && ar.WriteDouble(m_refine_angle) &&
              ar.WriteDouble(5.0 * ON_PI / 180.0) && ar.WriteInt(m_face_type) && ar.WriteInt(m_texture_range) &&
              ar.WriteBool(m_bCustomSettings) && ar.WriteDouble(m_relative_tolerance) && ar.WriteChar(m_mesher) &&
              ar.WriteBool(m_bCustomSettingsEnabled);
    // The subdivision settings sit in a chunk of their own with its own minor version, so they can
    // grow apart from the fields before them.
    if (!ok || !ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, 3)) return false;
    ok = ar.WriteInt(m_subd_display_density) && ar.WriteInt(m_subd_mesh_location) &&
         ar.WriteBool(m_subd_density_is_absolute) && ar.WriteBool(m_subd_compute_curvature);
    return ar.EndWrite3dmChunk() && ok;
}

bool ON_MeshParameters::Read(ON_BinaryArchive& ar)
{
    *this = ON_MeshParameters();
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor) || major != 1) return false;
    int i[5] = {};
    double obsolete = 0.0;
    int face_type = 0, texture_range = 0;
    bool ok = ar.ReadInt(5, i) && ar.ReadDouble(&m_tolerance) && ar.ReadDouble(&m_min_edge_length) &&
              ar.ReadDouble(&m_max_edge_length) && ar.ReadDouble(&m_grid_aspect_ratio) &&
              ar.ReadInt(&m_grid_min_count) && ar.ReadInt(&m_grid_max_count) && ar.ReadDouble(&m_grid_angle) &&
              ar.ReadDouble(&m_grid_amplification) && ar.ReadDouble(&m_refine_angle) && ar.ReadDouble(&obsolete) &&
              ar.ReadInt(&face_type);
    // The fifth integer is read only to move past it. The array starts at zero, so values that
    // were not read turn into false.
    m_bComputeCurvature = i[0] != 0, m_bSimplePlanes = i[1] != 0, m_bRefine = i[2] != 0, m_bJaggedSeams = i[3] != 0;
    // A value outside 0 to 2 keeps the default and does not fail the read.
    if (ok && face_type >= 0 && face_type <= 2) m_face_type = face_type;
    // Each minor version adds fields at the end, so these steps must run in rising order. Here a
    // failed read clears ok, while a value other than 1 or 2 merely leaves the default.
    if (ok && minor >= 1 && (ok = ar.ReadInt(&texture_range)) && (texture_range == 1 || texture_range == 2))
        m_texture_range = texture_range;
    if (ok && minor >= 2) ok = ar.ReadBool(&m_bCustomSettings) && ar.ReadDouble(&m_relative_tolerance);
    if (ok && minor >= 3) ok = ar.ReadChar(&m_mesher);
    if (ok && minor >= 4) ok = ar.ReadBool(&m_bCustomSettingsEnabled);
    if (ok && minor >= 5) {
        int smajor = 0, sminor = 0;
        if (!ar.BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &smajor, &sminor)) return false;
        // The nested chunk has its own version steps: the absolute density flag from 2 on, the
        // curvature flag from 3 on.
        ok = ar.ReadInt(&m_subd_display_density) && ar.ReadInt(&m_subd_mesh_location);
        if (ok && sminor >= 2) ok = ar.ReadBool(&m_subd_density_is_absolute);
        if (ok && sminor >= 3) ok = ar.ReadBool(&m_subd_compute_curvature);
        // Ends the chunk even after a failed field, then reports that failure.
        ok = ar.EndRead3dmChunk(true) && ok;
    }
    return ok;
}

bool ON_MeshCurvatureStats::Write(ON_BinaryArchive& ar) const
{
    // The fields have no names or tags in the archive, so their order here and in Read must stay
    // the same.
    return ar.Write3dmChunkVersion(1, 1) && ar.WriteInt(m_style) && ar.WriteDouble(m_infinity) &&
           ar.WriteInt(m_count_infinite) && ar.WriteInt(m_count) && ar.WriteDouble(m_mode) &&
           ar.WriteDouble(m_average) && ar.WriteDouble(m_adev) && ar.WriteInterval(m_range);
}

bool ON_MeshCurvatureStats::Read(ON_BinaryArchive& ar)
{
    *this = ON_MeshCurvatureStats();
    int major = 0, minor = 0;
    return ar.Read3dmChunkVersion(&major, &minor) && major == 1 && ar.ReadInt(&m_style) && ar.ReadDouble(&m_infinity) &&
           ar.ReadInt(&m_count_infinite) && ar.ReadInt(&m_count) && ar.ReadDouble(&m_mode) &&
           ar.ReadDouble(&m_average) && ar.ReadDouble(&m_adev) && ar.ReadInterval(m_range);
}

bool ON_Mesh::WriteFaces(ON_BinaryArchive& ar) const
{
    const int vc = m_V.Count();
    // Picks the narrowest index width from the vertex count: 255 vertices take 1 byte, 256 take 2
    // and 65536 take 4. The width is stored first because the reader needs it to unpack the faces.
    const int size = vc < 256 ? 1 : vc < 65536 ? 2 : 4;
    if (!ar.WriteInt(size)) return false;
    const int fc = m_F.Count();
    // Writes the faces as one run of integers, which relies on ON_MeshFace being four ints with
    // nothing between them.
    if (size == 4) return fc == 0 || ar.WriteInt(size_t(fc) * 4, &m_F[0].vi[0]);
    std::vector<unsigned char> bytes(size_t(fc) * 4 * size_t(size));
    for (int f = 0; f < fc; ++f)
        for (int k = 0; k < 4; ++k) {
            const unsigned int v = unsigned(m_F[f].vi[k]);
            // Packs the low byte first whatever the machine's byte order: index 300 becomes 2C 01
            // in hexadecimal. With 2-byte indices, corner 1 of face 2 starts at byte (2 * 4 + 1) *
            // 2 = 18.
            const size_t at = (size_t(f) * 4 + size_t(k)) * size_t(size);
            bytes[at] = static_cast<unsigned char>(v & 0xFF);
            if (size == 2) bytes[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
        }
    return bytes.empty() || ar.WriteByte(bytes.size(), bytes.data());
}

bool ON_Mesh::ReadFaces(ON_BinaryArchive& ar, int face_count)
{
    int size = 0;
    if (!ar.ReadInt(&size)) return false;
    if (size != 1 && size != 2 && size != 4) {
        ar.ReportError("mesh face index size %d is not 1, 2 or 4", size);
        return false;
    }
    // Compares the bytes the faces need with what the chunk still holds before any memory is
    // taken. The caller has already refused a negative count.
    if (std::uint64_t(face_count) * 4 * std::uint64_t(size) > ar.BytesLeftInChunk()) {
        ar.ReportError("mesh of %d faces is larger than the data left", face_count);
        return false;
    }
    if (face_count == 0) {
        m_F.SetCount(0);
        return true;
    }
    // Four-byte indices go straight into the faces; the narrower ones are read into a byte buffer
    // and widened below.
    if (size == 4)
        return ReadOverwriting(m_F, size_t(face_count),
                               [&](ON_MeshFace* f) { return ar.ReadInt(size_t(face_count) * 4, &f[0].vi[0]); });
    m_F.Reserve(size_t(face_count));
    m_F.SetCount(face_count);
    std::vector<unsigned char> bytes(size_t(face_count) * 4 * size_t(size));
    if (!ar.ReadByte(bytes.size(), bytes.data())) return false;
    for (int f = 0; f < face_count; ++f)
        for (int k = 0; k < 4; ++k) {
            const size_t at = (size_t(f) * 4 + size_t(k)) * size_t(size);
            // Puts the bytes together as WriteFaces split them: 2C and 01 give 0x2C | 0x100 = 300.
            // The indices are not checked against the vertices here, since those come later in the
            // archive; Read does it at the end.
            m_F[f].vi[k] = size == 1 ? bytes[at] : bytes[at] | (bytes[at + 1] << 8);
        }
    return true;
}

bool ON_Mesh::Write(ON_BinaryArchive& ar) const
{
    const int vc = m_V.Count(), fc = m_F.Count();
    const int minor = ar.Archive3dmVersion() >= 60 ? 8 : 5;
    bool ok = ar.Write3dmChunkVersion(3, minor) && ar.WriteInt(vc) && ar.WriteInt(fc) &&
              ar.WriteInterval(m_packed_tex_domain[0]) && ar.WriteInterval(m_packed_tex_domain[1]) &&
              ar.WriteInterval(m_srf_domain[0]) && ar.WriteInterval(m_srf_domain[1]) && ar.WriteDouble(2, m_srf_scale);
    // The float box rounds outward so that it holds every vertex.
    float vbox[2][3] = {{1, 1, 1}, {-1, -1, -1}};
    const ON_BoundingBox box = BoundingBox();
    if (box.IsValid())
        for (int i = 0; i < 3; ++i) {
            // Steps one float outward, then takes the plain conversion back if it already lies on
            // the outer side. For 0.1 the nearest float is slightly larger, so a minimum moves
            // down one float while a maximum keeps it.
            vbox[0][i] = std::nextafter(float(box.m_min[i]), -std::numeric_limits<float>::infinity());
            if (double(float(box.m_min[i])) <= box.m_min[i]) vbox[0][i] = float(box.m_min[i]);
            vbox[1][i] = std::nextafter(float(box.m_max[i]), std::numeric_limits<float>::infinity());
            if (double(float(box.m_max[i])) >= box.m_max[i]) vbox[1][i] = float(box.m_max[i]);
        }
    ok = ok && ar.WriteFloat(6, &vbox[0][0]) && ar.WriteFloat(6, &m_nbox[0][0]) && ar.WriteFloat(4, &m_tbox[0][0]);
    // The archive codes closed as 1, open as 0 and unknown as -1, whereas the member uses 1, 2 and
    // other values. Read turns this back.
    const int closed = m_closed == 1 ? 1 : m_closed == 2 ? 0 : -1;
    // A flag byte tells the reader whether a parameter chunk follows; the four curvature
    // statistics below use the same pattern.
    ok = ok && ar.WriteInt(closed) && ar.WriteChar(static_cast<unsigned char>(m_mesh_parameters ? 1 : 0));
    if (ok && m_mesh_parameters) ok = WriteInAnonymousChunk(ar, [&] { return m_mesh_parameters->Write(ar); });
    for (int k = 0; ok && k < 4; ++k) {
        ok = ar.WriteChar(static_cast<unsigned char>(m_kstat[k] ? 1 : 0));
        if (ok && m_kstat[k]) ok = WriteInAnonymousChunk(ar, [&] { return m_kstat[k]->Write(ar); });
    }
    ok = ok && WriteFaces(ar);
    // With no vertices not even the buffer sizes are written, and the reader skips them under the
    // same condition.
    if (ok && vc > 0)
        ok = WriteVertexBuffer(ar, m_V, vc) && WriteVertexBuffer(ar, m_N, vc) && WriteVertexBuffer(ar, m_T, vc) &&
             WriteVertexBuffer(ar, m_K, vc) && WriteVertexBuffer(ar, m_C, vc);
    // The mapping id stands here alone and again inside the tag below. When Read gets as far as
    // the tag, the tag's id replaces this one.
    ok = ok && ar.WriteInt(int(m_packed_tex_rotate)) && ar.WriteUuid(m_Ttag.m_mapping_id);
    if (ok && vc > 0) ok = WriteVertexBuffer(ar, m_S, vc);
    ok = ok && m_Ttag.Write(ar) && ar.WriteChar(m_manifold) && ar.WriteChar(m_oriented) && ar.WriteChar(m_solid);
    // A 3.5 mesh ends here; what follows belongs to minor versions 6 to 8 and must not appear
    // under a lower number.
    if (!ok || minor < 8) return ok;
    ok = ar.WriteBool(m_Ngon.Count() > 0) && (m_Ngon.Count() == 0 || WriteNgons(ar));
    // Doubles are stored only while they round to the floats, so an archive never carries two
    // differing sets of positions from here.
    const bool doubles = HasSynchronizedDoubleAndSinglePrecisionVertices();
    ok = ok && ar.WriteBool(doubles);
    if (ok && doubles)
        ok = WriteInVersionedChunk(ar, 1, 0, [&] {
            return ar.WriteInt(m_dV.UnsignedCount()) &&
                   ar.WriteCompressedBuffer(m_dV.UnsignedCount() * sizeof(ON_3dPoint), m_dV.Array());
        });
    return ok && ar.WriteBoundingBox(BoundingBox());
}

// The n-gon list: a count, then per n-gon its vertex count, face count, vertices and faces.
bool ON_Mesh::WriteNgons(ON_BinaryArchive& ar) const
{
    return WriteInVersionedChunk(ar, 1, 0, [&] {
        bool ok = ar.WriteInt(m_Ngon.UnsignedCount());
        for (const ON_MeshNgon& n : m_Ngon) {
            ok = ok && ar.WriteInt(n.VertexCount());
            // An n-gon without vertices consists of its zero count alone, and ReadNgons expects no
            // face count after it.
            if (ok && n.VertexCount() > 0)
                ok = ar.WriteInt(n.FaceCount()) &&
                     ar.WriteInt32(n.VertexCount(), reinterpret_cast<const std::int32_t*>(n.m_vi.Array())) &&
                     (n.FaceCount() == 0 ||
                      ar.WriteInt32(n.FaceCount(), reinterpret_cast<const std::int32_t*>(n.m_fi.Array())));
        }
        return ok;
    });
}

bool ON_Mesh::ReadNgons(ON_BinaryArchive& ar)
{
    m_Ngon.Empty();
    return ReadInVersionedChunk(ar, [&] {
        unsigned int count = 0;
        if (!ar.ReadInt(&count)) return false;
        // An n-gon takes at least 4 bytes, for its vertex count, so 10 bytes left cannot hold 3 of
        // them. This bounds the loop before it starts.
        if (std::uint64_t(count) * 4 > ar.BytesLeftInChunk()) {
            ar.ReportError("mesh n-gon list of %u n-gons is larger than the data left", count);
            return false;
        }
        const unsigned int vc = m_V.UnsignedCount(), fc = m_F.UnsignedCount();
        for (unsigned int i = 0; i < count; ++i) {
            unsigned int nv = 0, nf = 0;
            if (!ar.ReadInt(&nv)) return false;
            if (nv == 0) continue;  // an empty slot
            if (!ar.ReadInt(&nf)) return false;
            // Widening the first operand makes the sum 64 bits wide; two large 32-bit counts could
            // otherwise wrap round to a small number and pass.
            if ((std::uint64_t(nv) + nf) * 4 > ar.BytesLeftInChunk()) {
                ar.ReportError("mesh n-gon %u of %u vertices and %u faces is larger than the data left", i, nv, nf);
                return false;
            }
            ON_MeshNgon& n = m_Ngon.AppendNew();
            n.m_vi.Reserve(nv), n.m_vi.SetCount(int(nv));
            n.m_fi.Reserve(nf), n.m_fi.SetCount(int(nf));
            if (!ar.ReadInt32(nv, reinterpret_cast<std::int32_t*>(n.m_vi.Array())) ||
                (nf > 0 && !ar.ReadInt32(nf, reinterpret_cast<std::int32_t*>(n.m_fi.Array()))))
                return false;
            // Vertex and face indices are held against the arrays read earlier, so this must run
            // after the faces and vertices are in place.
            for (unsigned int v : n.m_vi)
                if (v >= vc) {
                    ar.ReportError("mesh n-gon %u uses vertex %u of %u", i, v, vc);
                    return false;
                }
            for (unsigned int f : n.m_fi)
                if (f >= fc) {
                    ar.ReportError("mesh n-gon %u uses face %u of %u", i, f, fc);
                    return false;
                }
        }
        return true;
    });
}

bool ON_Mesh::ReadVertexBuffers(ON_BinaryArchive& ar, int vc)
{
    if (vc == 0) return true;
    // The buffers follow one another; they inflate together once all are read.
    on_io::InflateBatch batch(ar);
    const bool read =
        ReadVertexBuffer(ar, batch, m_V, vc, "vertex") && ReadVertexBuffer(ar, batch, m_N, vc, "normal") &&
        ReadVertexBuffer(ar, batch, m_T, vc, "texture") && ReadVertexBuffer(ar, batch, m_K, vc, "curvature") &&
        ReadVertexBuffer(ar, batch, m_C, vc, "colour");
    // Inflate comes first in the condition, so buffers already handed to the batch are finished
    // even when a later one could not be read.
    return batch.Inflate() && read;
}

bool ON_Mesh::ReadVertexArrays(ON_BinaryArchive& ar)
{
    // Each plain array carries its own count, unlike the compressed buffers, whose sizes follow
    // from the vertex count.
    return ReadPlainArray(ar, m_V) && ReadPlainArray(ar, m_N) && ReadPlainArray(ar, m_T) && ReadPlainArray(ar, m_K) &&
           ReadPlainArray(ar, m_C);
}

// Reads the fields that minor versions 4 to 8 appended, each only if the version reaches it. Read
// calls this once faces and vertices are loaded, which the n-gon checks depend on.
bool ON_Mesh::ReadMappingTail(ON_BinaryArchive& ar, int minor)
{
    if (!m_Ttag.Read(ar)) return false;
    bool ok = true;
    if (minor >= 5) {
        char c[3] = {};
        ok = ar.ReadChar(3, c);
        m_manifold = c[0], m_oriented = c[1], m_solid = c[2];
    }
    bool has = false;
    if (ok && minor >= 6 && (ok = ar.ReadBool(&has)) && has) ok = ReadNgons(ar);
    if (ok && minor >= 7 && (ok = ar.ReadBool(&has)) && has) {
        int major = 0, mn = 0;
        if (!ar.BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &major, &mn)) return false;
        unsigned int count = 0;
        ok = ar.ReadInt(&count);
        if (ok && count > 0) {
            size_t size = 0;
            ok = ar.ReadCompressedBufferSize(&size);
            // A double point is three doubles of 8 bytes, so 10 vertices need 240 bytes. Whether
            // the count agrees with m_V is left to AfterRead.
            if (ok && size != size_t(count) * 24) {
                ar.ReportError("mesh double vertex buffer of %zu bytes does not match %u vertices", size, count);
                ok = false;
            }
            if (ok) {
                int bad_crc = 0;
                ok = ReadOverwriting(m_dV, count,
                                     [&](ON_3dPoint* p) { return ar.ReadCompressedBuffer(size, p, &bad_crc); });
            }
        }
        ok = ar.EndRead3dmChunk(true) && ok;
    }
    if (ok && minor >= 8) {
        ON_BoundingBox box;
        ok = ar.ReadBoundingBox(box);
        // An invalid box is ignored. A valid one takes precedence over the float box from the mesh
        // header, which Read uses only if none has been set.
        if (ok && box.IsValid()) m_vertex_bbox = box;
    }
    return ok;
}

bool ON_Mesh::Read(ON_BinaryArchive& ar)
{
    // Frees what the mesh owned before the new data overwrites its pointers. After a failed read
    // the mesh may be left partly filled.
    Destroy();
    int major = 0, minor = 0;
    if (!ar.Read3dmChunkVersion(&major, &minor)) return false;
    if (major == 2) return true;  // a beta form that never held data
    if (major != 1 && major != 3) {
        ar.ReportError("mesh chunk version %d.%d is not known", major, minor);
        return false;
    }
    int vc = 0, fc = 0;
    if (!ar.ReadInt(&vc) || !ar.ReadInt(&fc)) return false;
    if (vc < 0 || fc < 0) {
        ar.ReportError("mesh with %d vertices and %d faces", vc, fc);
        return false;
    }
    float vbox[2][3];
    int closed = -1;
    unsigned char has_mp = 0;
    bool ok = ar.ReadInterval(m_packed_tex_domain[0]) && ar.ReadInterval(m_packed_tex_domain[1]) &&
              ar.ReadInterval(m_srf_domain[0]) && ar.ReadInterval(m_srf_domain[1]) && ar.ReadDouble(2, m_srf_scale) &&
              ReadFloats(ar, &vbox[0][0], 6) && ReadFloats(ar, &m_nbox[0][0], 6) && ReadFloats(ar, &m_tbox[0][0], 4) &&
              ar.ReadInt(&closed) && ar.ReadChar(&has_mp);
    if (ok && has_mp) {
        // Reads into a local object, so the mesh receives parameters only when their chunk was
        // read completely.
        ON_MeshParameters mp;
        ok = ReadInAnonymousChunk(ar, [&] { return mp.Read(ar); });
        if (ok) SetMeshParameters(mp);
    }
    for (int k = 0; ok && k < 4; ++k) {
        unsigned char has = 0;
        ok = ar.ReadChar(&has);
        if (ok && has) {
            // The mesh owns the object before it is read, so a failure leaves nothing dangling:
            // Destroy deletes it later.
            m_kstat[k] = new ON_MeshCurvatureStats();
            ok = ReadInAnonymousChunk(ar, [&] { return m_kstat[k]->Read(ar); });
        }
    }
    ok = ok && ReadFaces(ar, fc);
    ok = ok && (major == 3 ? ReadVertexBuffers(ar, vc) : ReadVertexArrays(ar));
    // Plain arrays bring their own counts, so the number of vertices has to be compared with the
    // one in the header.
    if (ok && major == 1 && m_V.Count() != vc) {
        ar.ReportError("mesh holds %d vertices, not the %d it declares", m_V.Count(), vc);
        ok = false;
    }
    if (ok && minor >= 2) {
        int rotate = 0;
        ok = ar.ReadInt(&rotate);
        m_packed_tex_rotate = rotate != 0;
    }
    if (ok && major == 3 && minor >= 3) {
        ok = ar.ReadUuid(m_Ttag.m_mapping_id);
        if (ok && vc > 0) {
            size_t size = 0;
            ok = ar.ReadCompressedBufferSize(&size);
            // A surface parameter is two doubles, 16 bytes, so 50 vertices need 800 bytes; size 0
            // means there are none.
            if (ok && size != 0 && size != size_t(vc) * 16) {
                if (ar.ArchiveOpenNURBSVersion() <= kBadSurfaceParameterWriter && size % 16 == 0) {
                    // An old writer stored a wrong-sized buffer: skip it.
                    std::vector<unsigned char> skip(size);
                    // The data still has to be consumed, or the fields after it would be read from
                    // the wrong place. Setting the size to 0 leaves m_S empty, and AfterRead may
                    // then rebuild it from the texture coordinates.
                    int bad_crc = 0;
                    ok = ar.ReadCompressedBuffer(size, skip.data(), &bad_crc);
                    size = 0;
                } else {
                    ar.ReportError("mesh surface parameter buffer of %zu bytes does not match %d vertices", size, vc);
                    ok = false;
                }
            }
            if (ok && size > 0) {
                int bad_crc = 0;
                ok = ReadOverwriting(m_S, size_t(vc),
                                     [&](ON_2dPoint* p) { return ar.ReadCompressedBuffer(size, p, &bad_crc); });
            }
        }
        // The tail needs both a high enough minor version and a recent enough writer, whatever the
        // minor version says.
        if (ok && minor >= 4 && ar.ArchiveOpenNURBSVersion() >= kMeshFieldsVersion) ok = ReadMappingTail(ar, minor);
    }
    if (ok) {
        // One branch-free pass over the corners, in vector registers; the face is looked for only when one is bad.
        const ON_MeshFace* faces = m_F.Array();
        const int* corners = fc > 0 ? &faces[0].vi[0] : nullptr;
        const size_t cornerCount = size_t(fc) * 4;
        unsigned outside = 0;
#pragma omp simd reduction(| : outside)
        // As an unsigned number, -1 becomes 4294967295, so a single comparison catches negative
        // indices as well as those at or past the vertex count.
        for (size_t i = 0; i < cornerCount; ++i)
            outside |= static_cast<unsigned>(corners[i]) >= static_cast<unsigned>(vc);
        // Runs only if the pass above found a bad corner, to name the first face and vertex in the
        // error.
        for (int f = 0; outside && f < fc; ++f)
            for (int v : faces[f].vi)
                if (v < 0 || v >= vc) {
                    ar.ReportError("mesh face %d uses vertex %d of %d", f, v, vc);
                    return false;
                }
    }
    if (!ok) return false;
    // Reverses the coding used by Write: 0 becomes 2 for open, 1 becomes 1, and -1 becomes 0 for
    // unknown. A stored 2 also counts as closed.
    m_closed = closed == 0 ? 2 : (closed == 1 || closed == 2) ? 1 : 0;
    // An open mesh bounds no volume, so a solid flag from the archive is dropped.
    if (closed == 0) m_solid = 0;
    // The header's float box is a fallback for archives without a valid double box. The unset
    // form, with minimum 1 above maximum -1, fails the comparison and is not taken.
    if (!m_vertex_bbox.IsValid() && vbox[0][0] <= vbox[1][0] && vbox[0][1] <= vbox[1][1] && vbox[0][2] <= vbox[1][2])
        m_vertex_bbox = ON_BoundingBox(ON_3dPoint(vbox[0][0], vbox[0][1], vbox[0][2]),
                                       ON_3dPoint(vbox[1][0], vbox[1][1], vbox[1][2]));
    // Comes last because it compares m_dV with m_V and looks at the mapping tag, texture
    // coordinates and domains read above.
    AfterRead(minor);
    return true;
}

void ON_Mesh::AfterRead(int minor)
{
    (void)minor;
    if (m_dV.Count() > 0) {
        bool keep = m_dV.Count() == m_V.Count();
        for (int i = 0; keep && i < m_V.Count(); ++i) {
            const ON_3fPoint& f = m_V[i];
            // The tolerance scales with the vertex's largest coordinate: for (100, 0, 0) each
            // coordinate may differ by 0.0001. A vertex at the origin has scale 0 and must match
            // exactly.
            const double scale = std::max({std::fabs(double(f.x)), std::fabs(double(f.y)), std::fabs(double(f.z))});
            const ON_3fPoint d(m_dV[i]);
            keep = std::fabs(double(d.x) - f.x) <= 1e-6 * scale && std::fabs(double(d.y) - f.y) <= 1e-6 * scale &&
                   std::fabs(double(d.z) - f.z) <= 1e-6 * scale;
        }
        // One vertex out of tolerance drops the whole double array, leaving the floats as the only
        // positions.
        if (!keep) m_dV.Destroy();
    }
    // Surface parameters come back from texture coordinates that are plain surface parameters.
    const bool rebuild = m_S.Count() == 0 && m_V.Count() > 0 && HasTextureCoordinates() &&
                         m_srf_domain[0].IsIncreasing() && m_srf_domain[1].IsIncreasing() &&
                         m_packed_tex_domain[0].IsInterval() && m_packed_tex_domain[1].IsInterval() &&
                         m_Ttag.m_mapping_crc == 0 && m_Ttag.m_mapping_id == ON_nil_uuid;
    if (rebuild) {
        m_S.Reserve(size_t(m_V.Count()));
        for (const ON_2fPoint& t : m_T) {
            double a, b;
            // A rotated patch swaps the axes and reverses one. With unit packed domains, texture
            // point (0.25, 0.6) gives a = 0.6 and b = 1 - 0.25 = 0.75; unrotated it gives 0.25 and
            // 0.6. The interval test above rules out dividing by a zero length.
            if (m_packed_tex_rotate) {
                a = m_packed_tex_domain[1].NormalizedParameterAt(t.y);
                b = 1.0 - m_packed_tex_domain[0].NormalizedParameterAt(t.x);
            } else {
                a = m_packed_tex_domain[0].NormalizedParameterAt(t.x);
                b = m_packed_tex_domain[1].NormalizedParameterAt(t.y);
            }
            // Maps the normalized pair onto the surface domain, so a = 0.6 on a domain from 0 to
            // 10 becomes 6. One parameter per texture coordinate is appended, in the same order.
            m_S.Append(ON_2dPoint(m_srf_domain[0].ParameterAt(a), m_srf_domain[1].ParameterAt(b)));
        }
    }
}
