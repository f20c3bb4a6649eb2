#pragma once
// ON_Brep: a boundary representation. Faces use surfaces in m_S, are bounded by loops of trims (2d curves in m_C2
// on the face's surface), and trims use edges (3d curves in m_C3) that meet at vertices. Elements refer to each
// other by index; an index of -1 marks a deleted element.
#include <memory>
#include <vector>

#include "opennurbs_3dm_objects.h"
#include "opennurbs_array.h"
#include "opennurbs_curveproxy.h"
#include "opennurbs_mesh.h"
#include "opennurbs_surface.h"
#include "opennurbs_surfaceproxy.h"

class ON_Brep;

// Owns the curves or surfaces it points to; entries may be null.
template <class T>
class ON_OwnedGeometryArray : public ON_SimpleArray<T*> {
public:
    ON_OwnedGeometryArray() = default;
    ON_OwnedGeometryArray(const ON_OwnedGeometryArray&) = delete;
    ON_OwnedGeometryArray& operator=(const ON_OwnedGeometryArray&) = delete;
    ~ON_OwnedGeometryArray() { Destroy(); }
    void Destroy()
    {
        for (T* p : *this) delete p;
        ON_SimpleArray<T*>::Destroy();
    }
};
using ON_CurveArray = ON_OwnedGeometryArray<ON_Curve>;
using ON_SurfaceArray = ON_OwnedGeometryArray<ON_Surface>;

class ON_BrepVertex : public ON_Point {
public:
    int m_vertex_index = -1;
    ON_SimpleArray<int> m_ei;
    double m_tolerance = ON_UNSET_VALUE;

    int EdgeCount() const { return m_ei.Count(); }
    ON_3dPoint Point() const { return point; }
};

class ON_BrepEdge : public ON_CurveProxy {
public:
    int m_edge_index = -1;
    int m_c3i = -1;
    int m_vi[2] = {-1, -1};
    ON_SimpleArray<int> m_ti;
    double m_tolerance = ON_UNSET_VALUE;
    ON_Brep* m_brep = nullptr;

    int TrimCount() const { return m_ti.Count(); }
    const ON_Curve* EdgeCurveOf() const;
};

class ON_BrepTrim : public ON_CurveProxy {
public:
    enum TYPE {
        unknown = 0,
        boundary = 1,
        mated = 2,
        seam = 3,
        singular = 4,
        crvonsrf = 5,
        ptonsrf = 6,
        slit = 7,
        trim_type_count = 8
    };

    int m_trim_index = -1;
    int m_c2i = -1;
    int m_ei = -1;
    int m_vi[2] = {-1, -1};
    bool m_bRev3d = false;
    TYPE m_type = unknown;
    ON_Surface::ISO m_iso = ON_Surface::not_iso;
    int m_li = -1;
    double m_tolerance[2] = {ON_UNSET_VALUE, ON_UNSET_VALUE};
    double m__legacy_2d_tol = ON_UNSET_VALUE;
    double m__legacy_3d_tol = ON_UNSET_VALUE;
    int m__legacy_flags = 0;
    ON_BoundingBox m_pbox;  // parameter-space box, z = 0; run-time only
    ON_Brep* m_brep = nullptr;

    const ON_Curve* TrimCurveOf() const;
    const ON_Curve* EdgeCurveOf() const;
};

class ON_BrepLoop : public ON_Geometry {
public:
    enum TYPE { unknown = 0, outer = 1, inner = 2, slit = 3, crvonsrf = 4, ptonsrf = 5, type_count = 6 };

    int m_loop_index = -1;
    ON_SimpleArray<int> m_ti;
    TYPE m_type = unknown;
    int m_fi = -1;
    ON_BoundingBox m_pbox;
    ON_Brep* m_brep = nullptr;

    int TrimCount() const { return m_ti.Count(); }
};

class ON_BrepFace : public ON_SurfaceProxy {
public:
    int m_face_index = -1;
    ON_SimpleArray<int> m_li;
    int m_si = -1;
    bool m_bRev = false;
    int m_face_material_channel = 0;
    ON_UUID m_face_uuid = ON_nil_uuid;
    ON_Color m_per_face_color = ON_Color::UnsetColor;  // unset: the object's colour
    ON_BoundingBox m_bbox;
    ON_Brep* m_brep = nullptr;

    int LoopCount() const { return m_li.Count(); }
    // Box of the face as bounded by its trims.
    ON_BoundingBox FaceBoundingBox() const;

    // The cached render and analysis meshes of the face (shared by copies); null when there is none.
    const ON_Mesh* Mesh(ON::mesh_type mesh_type) const;
    // Takes the mesh over (null removes it); false for another mesh type.
    bool SetMesh(ON::mesh_type mesh_type, ON_Mesh* mesh);
    void DestroyMesh(ON::mesh_type mesh_type);

private:
    std::shared_ptr<const ON_Mesh> m_render_mesh;
    std::shared_ptr<const ON_Mesh> m_analysis_mesh;
};

// One side of a face: m_srf_dir +1 is the side the surface normal points into, -1 the other.
class ON_BrepFaceSide : public ON_Object {
    ON_OBJECT_DECLARE(ON_BrepFaceSide);

public:
    int m_faceside_index = -1;
    int m_ri = -1;  // region, -1 where the side overlaps another
    int m_fi = -1;
    int m_srf_dir = 0;

    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;
};

// A region of space bounded by face sides: m_type 0 the infinite region, 1 a bounded one.
class ON_BrepRegion : public ON_Object {
    ON_OBJECT_DECLARE(ON_BrepRegion);

public:
    int m_region_index = -1;
    int m_type = 0;
    ON_SimpleArray<int> m_fsi;
    ON_BoundingBox m_bbox;

    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;
};

// The regions a brep's faces divide space into: face sides 2*fi and 2*fi+1 belong to face fi.
class ON_BrepRegionTopology {
public:
    ON_ClassArray<ON_BrepFaceSide> m_FS;
    ON_ClassArray<ON_BrepRegion> m_R;

    // Archives from version 60 on hold the sides and regions as objects, earlier ones as bare records.
    bool Write(ON_BinaryArchive& archive) const;
    bool Read(ON_BinaryArchive& archive);
    // Two sides a face, referring only to faces below face_count and to its own sides and regions.
    bool IsValid(int face_count, ON_TextLog* text_log = nullptr) const;
};

class ON_Brep : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_Brep);

public:
    ON_Brep();
    ON_Brep(const ON_Brep&);
    ON_Brep& operator=(const ON_Brep&);
    ~ON_Brep() override;
    static ON_Brep* New();
    void ClearBoundingBox() override { m_bbox.Destroy(); }

    ON_CurveArray m_C2;
    ON_CurveArray m_C3;
    ON_SurfaceArray m_S;
    ON_ClassArray<ON_BrepVertex> m_V;
    ON_ClassArray<ON_BrepEdge> m_E;
    ON_ClassArray<ON_BrepTrim> m_T;
    ON_ClassArray<ON_BrepLoop> m_L;
    ON_ClassArray<ON_BrepFace> m_F;
    ON_BoundingBox m_bbox;
    int m_is_solid = 0;  // 0 unknown, 1 solid with outward normals, 2 inward, 3 not solid

    // Region topology is derived data kept as read (or as set); null when there is none.
    const ON_BrepRegionTopology* RegionTopology() const { return m_region_topology.get(); }
    // Takes the topology over; false (and it is dropped) unless it has two sides for every face.
    bool SetRegionTopology(ON_BrepRegionTopology* topology);
    void DestroyRegionTopology() { m_region_topology.reset(); }

    void Destroy();
    int AddTrimCurve(ON_Curve* curve);
    int AddEdgeCurve(ON_Curve* curve);
    int AddSurface(ON_Surface* surface);
    bool SetEdgeCurve(ON_BrepEdge& edge, int c3i, const ON_Interval* sub_domain = nullptr);
    bool SetTrimCurve(ON_BrepTrim& trim, int c2i, const ON_Interval* sub_domain = nullptr);

    ON_BrepVertex& NewVertex();
    ON_BrepVertex& NewVertex(ON_3dPoint vertex_point, double vertex_tolerance = ON_UNSET_VALUE);
    ON_BrepEdge& NewEdge(int c3i = -1);
    ON_BrepEdge& NewEdge(ON_BrepVertex& v0, ON_BrepVertex& v1, int c3i = -1, const ON_Interval* sub_domain = nullptr,
                         double edge_tolerance = ON_UNSET_VALUE);
    ON_BrepTrim& NewTrim(int c2i = -1);
    ON_BrepTrim& NewTrim(ON_BrepEdge& edge, bool bRev3d, int c2i = -1);
    ON_BrepTrim& NewTrim(ON_BrepEdge& edge, bool bRev3d, ON_BrepLoop& loop, int c2i = -1);
    ON_BrepTrim& NewTrim(bool bRev3d, ON_BrepLoop& loop, int c2i = -1);
    ON_BrepTrim& NewSingularTrim(const ON_BrepVertex& vertex, ON_BrepLoop& loop, ON_Surface::ISO iso, int c2i = -1);
    ON_BrepLoop& NewLoop(ON_BrepLoop::TYPE type);
    ON_BrepLoop& NewLoop(ON_BrepLoop::TYPE type, ON_BrepFace& face);
    ON_BrepFace& NewFace(int si = -1);
    // Adds a copy of the surface and a face over its whole domain with a four-sided outer loop.
    ON_BrepFace* NewFace(const ON_Surface& surface);
    // The outer loop along the four sides of the face's surface, sharing closed and collapsed sides.
    ON_BrepLoop* NewOuterLoop(int face_index);

    // Trim iso flags and types as openNURBS computes them.
    bool SetTrimIsoFlags();
    bool SetTrimTypeFlags();
    ON_BrepTrim::TYPE TrimType(const ON_BrepTrim& trim) const;
    ON_BrepLoop::TYPE ComputeLoopType(const ON_BrepLoop& loop) const;

    const ON_Curve* EdgeCurveOf(const ON_BrepEdge& edge) const;
    const ON_Curve* TrimCurveOf(const ON_BrepTrim& trim) const;
    const ON_Surface* SurfaceOf(const ON_BrepFace& face) const;

    int FaceCount() const { return m_F.Count(); }
    int EdgeCount() const { return m_E.Count(); }
    int VertexCount() const { return m_V.Count(); }
    // True when every edge has exactly two trims.
    bool IsManifoldClosed() const;
    // Every edge used by one or two trims. Oriented: the two trims of each edge run opposite ways once
    // their faces' m_bRev are applied; boundary: some edge has one trim. Both false when not manifold.
    bool IsManifold(bool* bIsOriented = nullptr, bool* bHasBoundary = nullptr) const;
    // A stored m_is_solid answers first; otherwise manifold, oriented and without boundary.
    bool IsSolid() const;

    bool IsValidVertex(int vertex_index, ON_TextLog* text_log) const;
    bool IsValidEdge(int edge_index, ON_TextLog* text_log) const;
    bool IsValidTrim(int trim_index, ON_TextLog* text_log) const;
    bool IsValidLoop(int loop_index, ON_TextLog* text_log) const;
    bool IsValidFace(int face_index, ON_TextLog* text_log) const;

    ON::object_type ObjectType() const override;
    int Dimension() const override;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    // Recomputes m_bbox as the union of the faces' boxes.
    void RecomputeBoundingBox();

    // Reads the data chunk (already entered) of a version-1 trimmed surface, or of a polysurface when bShell.
    bool ReadV1Legacy(ON_BinaryArchive& archive, bool bShell);

private:
    void CopyMembers(const ON_Brep& src);
    void SetBackPointers();
    // Points edge, trim and face proxies at their geometry after reading or copying.
    void AttachProxies();
    bool CheckIndices(ON_BinaryArchive& archive) const;
    bool ReadV3(ON_BinaryArchive& archive, int minor);
    bool ReadOld200(ON_BinaryArchive& archive, int minor);
    bool ReadRegionTopology(ON_BinaryArchive& archive);
    // The vertices and tolerances the legacy form leaves to be derived.
    void SetLegacyVertices();
    void SetLegacyTolerances();
    void SetTrimBoundingBoxes();
    bool ReadV1Face(ON_BinaryArchive& archive);
    bool ReadV1Loop(ON_BinaryArchive& archive, int face_index);
    bool ReadV1Trim(ON_BinaryArchive& archive, int loop_index);
    // Gives the trims of `type` from trim `first` on without an edge of their own the edge of their twin.
    void GlueV1Twins(int first, ON_BrepTrim::TYPE type, const std::vector<short>& twin);

    std::unique_ptr<ON_BrepRegionTopology> m_region_topology;
};
