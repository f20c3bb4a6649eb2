/*
 * Keeps a mesh as parallel arrays: float vertices with optional double copies, per-vertex normals,
 * texture coordinates and the like, and faces of four vertex indices. The setters write one
 * element and those that move a vertex drop the cached boxes, which GetBBox fills again on demand;
 * code that writes m_V directly has to call InvalidateBoundingBoxes itself. Double vertices are
 * used for geometry only while they round to the floats beside them. ComputeVertexNormals builds
 * on the face normals, and Transform carries vertices, normals, winding and the solid flag along
 * together.
 */
#include "opennurbs.h"

#include <cmath>

#include "../io/BoxMinMax.h"

ON_OBJECT_IMPLEMENT(ON_Mesh, ON_Geometry, "4ED7D4E4-E947-11d3-BFE5-0010830122F0");

const ON_MeshParameters ON_MeshParameters::Default;

bool ON_MeshFace::IsValid(int vertex_count) const
{
    // The fourth index is range-checked too, even for a triangle, where it repeats the third.
    for (int i : vi)
        if (i < 0 || i >= vertex_count) return false;
    if (vi[0] == vi[1] || vi[1] == vi[2] || vi[0] == vi[2]) return false;
    // A triangle stores its third corner twice, so 0,1,2,2 passes. A fourth index equal to the
    // first or second is refused: 0,1,2,0 is neither a triangle nor a quad.
    return vi[2] == vi[3] || (vi[3] != vi[0] && vi[3] != vi[1]);
}

void ON_MeshFace::Flip()
{
    if (IsTriangle()) {
        // The fourth index must follow the new third one, or the face would turn into a quad:
        // 0,1,2,2 becomes 0,2,1,1.
        std::swap(vi[1], vi[2]);
        vi[3] = vi[2];
    } else {
        // Swapping the second and fourth corners reverses the winding and keeps the first corner
        // in place: 0,1,2,3 becomes 0,3,2,1.
        std::swap(vi[1], vi[3]);
    }
}

ON_Mesh::ON_Mesh()
{
    m_vertex_bbox.Destroy();
}

ON_Mesh::ON_Mesh(int face_capacity, int vertex_capacity, bool has_normals, bool has_texture) : ON_Mesh()
{
    m_F.Reserve(face_capacity > 0 ? size_t(face_capacity) : 0);
    m_V.Reserve(vertex_capacity > 0 ? size_t(vertex_capacity) : 0);
    if (has_normals) m_N.Reserve(vertex_capacity > 0 ? size_t(vertex_capacity) : 0);
    if (has_texture) m_T.Reserve(vertex_capacity > 0 ? size_t(vertex_capacity) : 0);
}

ON_Mesh::ON_Mesh(const ON_Mesh& src) : ON_Geometry(src)
{
    CopyMembers(src);
}

ON_Mesh& ON_Mesh::operator=(const ON_Mesh& src)
{
    // Destroy would empty the source if a mesh were assigned to itself.
    if (this != &src) {
        Destroy();
        ON_Geometry::operator=(src);
        CopyMembers(src);
    }
    return *this;
}

ON_Mesh::~ON_Mesh()
{
    Destroy();
}

// Duplicates the curvature statistics and mesh parameters, so each mesh owns and deletes its own.
// The old pointers are overwritten without being deleted, which is why the assignment operator
// calls Destroy first.
void ON_Mesh::CopyMembers(const ON_Mesh& s)
{
    m_V = s.m_V, m_dV = s.m_dV, m_F = s.m_F, m_N = s.m_N, m_FN = s.m_FN, m_T = s.m_T, m_S = s.m_S, m_K = s.m_K;
    m_C = s.m_C, m_H = s.m_H, m_hidden_count = s.m_hidden_count, m_Ngon = s.m_Ngon;
    for (int i = 0; i < 2; ++i) {
        m_srf_domain[i] = s.m_srf_domain[i];
        m_srf_scale[i] = s.m_srf_scale[i];
        m_packed_tex_domain[i] = s.m_packed_tex_domain[i];
    }
    m_packed_tex_rotate = s.m_packed_tex_rotate;
    m_Ttag = s.m_Ttag;
    for (int k = 0; k < 4; ++k) m_kstat[k] = s.m_kstat[k] ? new ON_MeshCurvatureStats(*s.m_kstat[k]) : nullptr;
    m_vertex_bbox = s.m_vertex_bbox;
    std::copy(&s.m_nbox[0][0], &s.m_nbox[0][0] + 6, &m_nbox[0][0]);
    std::copy(&s.m_tbox[0][0], &s.m_tbox[0][0] + 4, &m_tbox[0][0]);
    m_closed = s.m_closed, m_manifold = s.m_manifold, m_oriented = s.m_oriented, m_solid = s.m_solid;
    m_mesh_parameters = s.m_mesh_parameters ? new ON_MeshParameters(*s.m_mesh_parameters) : nullptr;
}

void ON_Mesh::Destroy()
{
    m_V.Destroy(), m_dV.Destroy(), m_F.Destroy(), m_N.Destroy(), m_FN.Destroy(), m_T.Destroy(), m_S.Destroy();
    m_K.Destroy(), m_C.Destroy(), m_H.Destroy(), m_Ngon.Destroy();
    m_hidden_count = 0;
    // The pointers are cleared as well as deleted because the mesh lives on after Destroy when it
    // is assigned to or read into, and Destroy will run on it again.
    for (auto*& k : m_kstat) {
        delete k;
        k = nullptr;
    }
    DeleteMeshParameters();
    InvalidateBoundingBoxes();
    m_closed = m_manifold = m_oriented = m_solid = 0;
}

const ON_MeshNgon* ON_Mesh::Ngon(int ngon_index) const
{
    return ngon_index >= 0 && ngon_index < m_Ngon.Count() ? &m_Ngon[ngon_index] : nullptr;
}

bool ON_Mesh::AddNgon(const ON_SimpleArray<unsigned int>& vi, const ON_SimpleArray<unsigned int>& fi)
{
    // Both index lists are checked before anything is appended, so a refused n-gon leaves the list
    // as it was.
    for (unsigned int v : vi)
        if (v >= m_V.UnsignedCount()) return false;
    for (unsigned int f : fi)
        if (f >= m_F.UnsignedCount()) return false;
    ON_MeshNgon& n = m_Ngon.AppendNew();
    n.m_vi = vi;
    n.m_fi = fi;
    return true;
}

void ON_Mesh::SetMeshParameters(const ON_MeshParameters& mp)
{
    DeleteMeshParameters();
    m_mesh_parameters = new ON_MeshParameters(mp);
}

void ON_Mesh::DeleteMeshParameters()
{
    delete m_mesh_parameters;
    m_mesh_parameters = nullptr;
}

int ON_Mesh::TriangleCount() const
{
    int n = 0;
    for (const ON_MeshFace& f : m_F) n += f.IsTriangle() ? 1 : 0;
    return n;
}

int ON_Mesh::QuadCount() const
{
    return m_F.Count() - TriangleCount();
}

bool ON_Mesh::HasSynchronizedDoubleAndSinglePrecisionVertices() const
{
    if (!HasDoublePrecisionVertices()) return false;
    // Rounds the double to float and compares exactly: a double 0.1 matches a stored 0.1f although
    // the two values differ as doubles. The test walks the vertices until one differs, so loops
    // take the answer once beforehand.
    for (int i = 0; i < m_V.Count(); ++i) {
        const ON_3fPoint f(m_dV[i]);
        if (f.x != m_V[i].x || f.y != m_V[i].y || f.z != m_V[i].z) return false;
    }
    return true;
}

ON_3dPoint ON_Mesh::Vertex(int i) const
{
    if (i < 0 || i >= m_V.Count()) return ON_3dPoint(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
    return HasSynchronizedDoubleAndSinglePrecisionVertices() ? m_dV[i] : ON_3dPoint(m_V[i]);
}

namespace {

// Grows the array to hold index i (setters may append one past the end, as openNURBS allows).
template <class T>
bool SetAt(ON_SimpleArray<T>& a, int i, const T& value)
{
    // With three elements, index 3 appends and index 4 is refused, so an array never gets a gap of
    // unset elements.
    if (i < 0 || i > a.Count()) return false;
    if (i == a.Count())
        a.Append(value);
    else
        a[i] = value;
    return true;
}

}  // namespace

bool ON_Mesh::SetVertex(int i, const ON_3dPoint& p)
{
    // Asked before m_V changes, because appending to m_V alone would put the two arrays out of
    // step.
    const bool keep_double = HasDoublePrecisionVertices();
    if (!SetAt(m_V, i, ON_3fPoint(p))) return false;
    if (keep_double) SetAt(m_dV, i, p);
    InvalidateBoundingBoxes();
    return true;
}

bool ON_Mesh::SetVertex(int i, const ON_3fPoint& p)
{
    if (!SetAt(m_V, i, p)) return false;
    // A float position has no double to go with it, so the double array is dropped as a whole
    // rather than left with one stale entry.
    m_dV.Destroy();
    InvalidateBoundingBoxes();
    return true;
}

bool ON_Mesh::SetVertexNormal(int i, const ON_3dVector& n)
{
    ON_3dVector u = n;
    // A vector with no direction is refused before the array is touched.
    if (!u.Unitize()) return false;
    return SetAt(m_N, i, ON_3fVector(u));
}

bool ON_Mesh::SetTextureCoord(int i, double s, double t)
{
    return SetAt(m_T, i, ON_2fPoint(float(s), float(t)));
}

bool ON_Mesh::SetTriangle(int fi, int a, int b, int c)
{
    ON_MeshFace f;
    // The repeated third index is what marks the face as a triangle. The indices are not compared
    // with the vertex count here; IsValid does that.
    f.vi[0] = a, f.vi[1] = b, f.vi[2] = c, f.vi[3] = c;
    return SetAt(m_F, fi, f);
}

bool ON_Mesh::SetQuad(int fi, int a, int b, int c, int d)
{
    ON_MeshFace f;
    f.vi[0] = a, f.vi[1] = b, f.vi[2] = c, f.vi[3] = d;
    return SetAt(m_F, fi, f);
}

void ON_Mesh::ReserveVertexCapacity(int capacity)
{
    if (capacity <= 0) return;
    m_V.Reserve(size_t(capacity));
    // Optional arrays get room only when they are in use.
    if (m_N.Count() > 0) m_N.Reserve(size_t(capacity));
    if (m_T.Count() > 0) m_T.Reserve(size_t(capacity));
    if (m_C.Count() > 0) m_C.Reserve(size_t(capacity));
}

void ON_Mesh::ReserveFaceCapacity(int capacity)
{
    if (capacity > 0) m_F.Reserve(size_t(capacity));
}

// Appends one normal per face, a zero vector for a face with bad indices or no area, so that m_FN
// stays parallel to m_F. The result is false if any face failed or there are none.
bool ON_Mesh::ComputeFaceNormals()
{
    const int vc = m_V.Count();
    m_FN.SetCount(0);
    m_FN.Reserve(size_t(m_F.Count()));
    const bool use_double = HasSynchronizedDoubleAndSinglePrecisionVertices();
    auto P = [&](int i) { return use_double ? m_dV[i] : ON_3dPoint(m_V[i]); };
    bool all = true;
    for (const ON_MeshFace& f : m_F) {
        ON_3dVector n(0, 0, 0);
        bool ok = true;
        for (int i : f.vi) ok = ok && i >= 0 && i < vc;
        if (ok) {
            // The cross product of the diagonals serves quads and triangles alike, since a
            // triangle's fourth corner equals its third. For (0,0,0), (1,0,0), (0,1,0) it is
            // (0,1,0) x (-1,1,0) = (0,0,1).
            n = ON_CrossProduct(P(f.vi[2]) - P(f.vi[0]), P(f.vi[3]) - P(f.vi[1]));
            if (!n.Unitize()) n = ON_3dVector(0, 0, 0), ok = false;
        }
        all = all && ok;
        m_FN.Append(ON_3fVector(n));
    }
    return m_F.Count() > 0 && all;
}

bool ON_Mesh::ComputeVertexNormals()
{
    const int vc = m_V.Count();
    if (vc == 0 || m_F.Count() == 0) return false;
    // Face normals already present are reused as they stand, so they must be recomputed first if
    // vertices have moved. Failed faces hold zeros and add nothing to the sums.
    if (!HasFaceNormals()) ComputeFaceNormals();
    std::vector<ON_3dVector> sum(size_t(vc), ON_3dVector(0, 0, 0));
    for (int fi = 0; fi < m_F.Count(); ++fi) {
        const ON_MeshFace& f = m_F[fi];
        if (!f.IsValid(vc)) continue;
        const ON_3dVector n(m_FN[fi]);
        // Taking four corners of a triangle would count its last vertex twice.
        const int corners = f.IsTriangle() ? 3 : 4;
        for (int k = 0; k < corners; ++k) sum[size_t(f.vi[k])] = sum[size_t(f.vi[k])] + n;
    }
    m_N.SetCount(0);
    m_N.Reserve(size_t(vc));
    for (ON_3dVector& n : sum) {
        // A vertex without usable faces, or whose face normals cancel out, gets the z direction,
        // since IsValid demands unit normals.
        if (!n.Unitize()) n = ON_3dVector(0, 0, 1);
        m_N.Append(ON_3fVector(n));
    }
    return true;
}

bool ON_Mesh::UnitizeVertexNormals()
{
    bool ok = true;
    for (ON_3fVector& n : m_N) {
        ON_3dVector d(n);
        // Unitize stands first in the condition so that the remaining normals are still processed
        // after one fails.
        ok = d.Unitize() && ok;
        n = ON_3fVector(d);
    }
    return ok;
}

void ON_Mesh::Flip()
{
    for (ON_MeshFace& f : m_F) f.Flip();
    for (ON_3fVector& n : m_N) n = n * -1.0f;
    for (ON_3fVector& n : m_FN) n = n * -1.0f;
}

void ON_Mesh::InvalidateBoundingBoxes()
{
    // A minimum of 1 above a maximum of -1 marks the normal and texture boxes as unset.
    m_vertex_bbox.Destroy();
    m_nbox[0][0] = m_nbox[0][1] = m_nbox[0][2] = 1.f;
    m_nbox[1][0] = m_nbox[1][1] = m_nbox[1][2] = -1.f;
    m_tbox[0][0] = m_tbox[0][1] = 1.f;
    m_tbox[1][0] = m_tbox[1][1] = -1.f;
}

ON::object_type ON_Mesh::ObjectType() const
{
    return ON::mesh_object;
}
int ON_Mesh::Dimension() const
{
    return 3;
}

bool ON_Mesh::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    // The box is computed on first use and cached, so this const method writes to the mesh. A mesh
    // without vertices leaves the box invalid.
    if (!m_vertex_bbox.IsValid() && m_V.Count() > 0) {
        ON_BoundingBox box;
        if (HasSynchronizedDoubleAndSinglePrecisionVertices()) {
            box.Set(3, false, m_dV.Count(), 3, &m_dV[0].x, false);
        } else {
            for (const ON_3fPoint& p : m_V) box.Set(ON_3dPoint(p), true);
        }
        const_cast<ON_Mesh*>(this)->m_vertex_bbox = box;
    }
    return on_io::BoxToMinMax(m_vertex_bbox, boxmin, boxmax, bGrowBox);
}

bool ON_Mesh::Transform(const ON_Xform& xform)
{
    // Decided once before the loop, while floats and doubles still belong together. Doubles that
    // do not match the floats are discarded afterwards, as they are not transformed.
    const bool keep_double = HasSynchronizedDoubleAndSinglePrecisionVertices();
    for (int i = 0; i < m_V.Count(); ++i) {
        const ON_3dPoint p = xform * (keep_double ? m_dV[i] : ON_3dPoint(m_V[i]));
        m_V[i] = ON_3fPoint(p);
        if (keep_double) m_dV[i] = p;
    }
    if (!keep_double) m_dV.Destroy();
    if (HasVertexNormals()) {
        // Normals go through the inverse transpose; a singular transform leaves them to be recomputed.
        ON_Xform inv = xform;
        if (inv.Invert()) {
            for (ON_3fVector& v : m_N) {
                const ON_3dVector a(v);
                ON_3dVector d(0, 0, 0);
                // Reading column j of the inverse applies its transpose. Scaling x by 2 gives an
                // inverse entry of 0.5, so (1,1,0) becomes (0.5,1,0) before it is unitized and
                // stays perpendicular to the stretched surface.
                for (int j = 0; j < 3; ++j)
                    d[j] = inv.m_xform[0][j] * a.x + inv.m_xform[1][j] * a.y + inv.m_xform[2][j] * a.z;
                if (!d.Unitize()) d = ON_3dVector(0, 0, 1);
                v = ON_3fVector(d);
            }
        }
    }
    if (HasFaceNormals()) ComputeFaceNormals();
    const double det = xform.Determinant();
    if (det < 0.0) {
        // A mirror turns the faces inside out: reorder them so normals and winding agree again.
        for (ON_MeshFace& f : m_F) f.Flip();
        if (HasFaceNormals()) ComputeFaceNormals();
        // Swaps the two orientations of a solid, 1 to 2 and 2 to 1; other values stay.
        if (m_solid == 1 || m_solid == 2) m_solid = char(3 - m_solid);
    }
    InvalidateBoundingBoxes();
    return ON_Geometry::Transform(xform);
}

bool ON_Mesh::IsValid(ON_TextLog* log) const
{
    auto fail = [log](const char* text) {
        if (log) log->Print("ON_Mesh.IsValid() = false: %s\n", text);
        return false;
    };
    const int vc = m_V.Count();
    if (m_F.Count() < 1) return fail("no faces");
    if (vc < 3) return fail("fewer than 3 vertices");
    // Each optional array is either empty or holds exactly one element per vertex.
    if (m_N.Count() != 0 && m_N.Count() != vc) return fail("m_N count is not the vertex count");
    if (m_T.Count() != 0 && m_T.Count() != vc) return fail("m_T count is not the vertex count");
    if (m_S.Count() != 0 && m_S.Count() != vc) return fail("m_S count is not the vertex count");
    if (m_K.Count() != 0 && m_K.Count() != vc) return fail("m_K count is not the vertex count");
    if (m_C.Count() != 0 && m_C.Count() != vc) return fail("m_C count is not the vertex count");
    if (m_dV.Count() != 0 && !HasSynchronizedDoubleAndSinglePrecisionVertices())
        return fail("double vertices are not synchronized with m_V");
    for (const ON_3fVector& n : m_N) {
        const double l2 = double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z;
        // The bounds apply to the squared length, so lengths from about 0.9925 to 1.0075 pass. The
        // negated form also rejects a NaN.
        if (!(l2 >= 0.985 && l2 <= 1.015)) return fail("a vertex normal is not a unit vector");
    }
    const bool use_double = HasSynchronizedDoubleAndSinglePrecisionVertices();
    auto same = [&](int a, int b) {
        return use_double ? m_dV[a] == m_dV[b] : (m_V[a].x == m_V[b].x && m_V[a].y == m_V[b].y && m_V[a].z == m_V[b].z);
    };
    for (int fi = 0; fi < m_F.Count(); ++fi) {
        const ON_MeshFace& f = m_F[fi];
        if (!f.IsValid(vc)) {
            if (log) log->Print("ON_Mesh.IsValid() = false: m_F[%d] has bad vertex indices\n", fi);
            return false;
        }
        // Distinct indices may still point at equal positions. The index check above has to come
        // first, because same() reads the vertex arrays unchecked.
        const bool dup = same(f.vi[0], f.vi[1]) || same(f.vi[1], f.vi[2]) || same(f.vi[0], f.vi[2]) ||
                         (f.IsQuad() && (same(f.vi[3], f.vi[0]) || same(f.vi[3], f.vi[1])));
        if (dup) {
            if (log) log->Print("ON_Mesh.IsValid() = false: m_F[%d] has repeated vertex locations\n", fi);
            return false;
        }
    }
    const ON_BoundingBox box = BoundingBox();
    constexpr double kFloatMax = 3.402823466e38;
    for (int i = 0; i < 3; ++i)
        if (!(box.m_min[i] >= -kFloatMax && box.m_max[i] <= kFloatMax)) return fail("vertices beyond the float range");
    return true;
}
