#pragma once
// ON_Mesh: float vertices with optional normals, texture coordinates, surface parameters, curvatures and colours,
// triangle and quad faces (a triangle repeats its third index: vi[2] == vi[3]).
#include "opennurbs_array.h"
#include "opennurbs_color.h"
#include "opennurbs_geometry_object.h"
#include "opennurbs_interval.h"
#include "opennurbs_point.h"
#include "opennurbs_uuid.h"
#include "opennurbs_xform.h"

class ON_Surface;

struct ON_MeshFace {
    int vi[4] = {-1, -1, -1, -1};

    bool IsTriangle() const { return vi[2] == vi[3]; }
    bool IsQuad() const { return vi[2] != vi[3]; }
    // All indices in [0, vertex_count) and the corners distinct.
    bool IsValid(int vertex_count) const;
    void Flip();
};

struct ON_SurfaceCurvature {
    double k1 = 0.0;
    double k2 = 0.0;
};

// The texture mapping that made a mesh's texture coordinates.
struct ON_MappingTag {
    ON_UUID m_mapping_id = ON_nil_uuid;
    unsigned int m_mapping_type = 0;
    unsigned int m_mapping_crc = 0;
    ON_Xform m_mesh_xform = ON_Xform::IdentityTransformation;

    bool Write(ON_BinaryArchive& archive) const;
    bool Read(ON_BinaryArchive& archive);
};

// Settings a mesher was (or is to be) run with.
class ON_MeshParameters {
public:
    static const ON_MeshParameters Default;

    bool m_bCustomSettings = false;
    bool m_bCustomSettingsEnabled = true;
    bool m_bComputeCurvature = false;
    bool m_bSimplePlanes = false;
    bool m_bRefine = true;
    bool m_bJaggedSeams = false;
    unsigned char m_mesher = 0;
    int m_texture_range = 2;
    int m_face_type = 0;  // 0 triangles and quads, 1 triangles, 2 quads
    double m_tolerance = 0.0;
    double m_relative_tolerance = 0.0;
    double m_min_edge_length = 0.0001;
    double m_max_edge_length = 0.0;
    double m_grid_aspect_ratio = 6.0;
    int m_grid_min_count = 0;
    int m_grid_max_count = 0;
    double m_grid_angle = 20.0 * ON_PI / 180.0;
    double m_grid_amplification = 1.0;
    double m_refine_angle = 20.0 * ON_PI / 180.0;
    // SubD display settings, kept for the round trip.
    unsigned int m_subd_display_density = 0;
    unsigned int m_subd_mesh_location = 0;
    bool m_subd_density_is_absolute = false;
    bool m_subd_compute_curvature = false;

    bool operator==(const ON_MeshParameters&) const = default;
    bool Write(ON_BinaryArchive& archive) const;
    bool Read(ON_BinaryArchive& archive);
};

// Summary of one kind of curvature over a mesh's vertices.
struct ON_MeshCurvatureStats {
    int m_style = 0;
    double m_infinity = 0.0;
    int m_count_infinite = 0;
    int m_count = 0;
    double m_mode = 0.0;
    double m_average = 0.0;
    double m_adev = 0.0;
    ON_Interval m_range;

    bool Write(ON_BinaryArchive& archive) const;
    bool Read(ON_BinaryArchive& archive);
};

// An n-gon: a polygon of the mesh given by its boundary vertices, in order, and the faces that fill it.
class ON_MeshNgon {
public:
    ON_SimpleArray<unsigned int> m_vi;
    ON_SimpleArray<unsigned int> m_fi;

    unsigned int VertexCount() const { return m_vi.UnsignedCount(); }
    unsigned int FaceCount() const { return m_fi.UnsignedCount(); }
};

class ON_Mesh : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_Mesh);

public:
    ON_Mesh();
    ON_Mesh(int initial_face_capacity, int initial_vertex_capacity, bool has_vertex_normals,
            bool has_texture_coordinates);
    ON_Mesh(const ON_Mesh&);
    ON_Mesh& operator=(const ON_Mesh&);
    ~ON_Mesh() override;

    ON_SimpleArray<ON_3fPoint> m_V;
    ON_SimpleArray<ON_3dPoint> m_dV;  // double vertices, used only while synchronized with m_V
    ON_SimpleArray<ON_MeshFace> m_F;
    ON_SimpleArray<ON_3fVector> m_N;
    ON_SimpleArray<ON_3fVector> m_FN;
    ON_SimpleArray<ON_2fPoint> m_T;
    ON_SimpleArray<ON_2dPoint> m_S;
    ON_SimpleArray<ON_SurfaceCurvature> m_K;
    ON_SimpleArray<ON_Color> m_C;
    ON_SimpleArray<bool> m_H;
    int m_hidden_count = 0;
    ON_ClassArray<ON_MeshNgon> m_Ngon;

    ON_Interval m_srf_domain[2];
    double m_srf_scale[2] = {0.0, 0.0};
    ON_Interval m_packed_tex_domain[2];
    bool m_packed_tex_rotate = false;
    ON_MappingTag m_Ttag;
    ON_MeshCurvatureStats* m_kstat[4] = {nullptr, nullptr, nullptr, nullptr};
    ON_BoundingBox m_vertex_bbox;  // empty until computed
    float m_nbox[2][3] = {{1, 1, 1}, {-1, -1, -1}};
    float m_tbox[2][2] = {{1, 1}, {-1, -1}};
    // 0 unknown, 1 closed, 2 has boundary; manifold and oriented: 0 unknown, 1 yes, 2 no;
    // solid: 0 unknown, 1 outward normals, 2 inward, 3 not solid.
    char m_closed = 0;
    char m_manifold = 0;
    char m_oriented = 0;
    char m_solid = 0;

    const ON_MeshParameters* MeshParameters() const { return m_mesh_parameters; }
    void SetMeshParameters(const ON_MeshParameters& mp);
    void DeleteMeshParameters();

    void Destroy();
    int VertexCount() const { return m_V.Count(); }
    int FaceCount() const { return m_F.Count(); }
    int TriangleCount() const;
    int QuadCount() const;
    int NgonCount() const { return m_Ngon.Count(); }
    const ON_MeshNgon* Ngon(int ngon_index) const;
    // Adds an n-gon of the given boundary vertices and faces; false (nothing added) for an index out of range.
    bool AddNgon(const ON_SimpleArray<unsigned int>& vi, const ON_SimpleArray<unsigned int>& fi);
    bool HasVertexNormals() const { return m_V.Count() > 0 && m_N.Count() == m_V.Count(); }
    bool HasFaceNormals() const { return m_F.Count() > 0 && m_FN.Count() == m_F.Count(); }
    bool HasTextureCoordinates() const { return m_V.Count() > 0 && m_T.Count() == m_V.Count(); }
    bool HasSurfaceParameters() const { return m_V.Count() > 0 && m_S.Count() == m_V.Count(); }
    bool HasPrincipalCurvatures() const { return m_V.Count() > 0 && m_K.Count() == m_V.Count(); }
    bool HasVertexColors() const { return m_V.Count() > 0 && m_C.Count() == m_V.Count(); }
    bool HasDoublePrecisionVertices() const { return m_dV.Count() > 0 && m_dV.Count() == m_V.Count(); }
    // Every double vertex rounds to its float vertex.
    bool HasSynchronizedDoubleAndSinglePrecisionVertices() const;
    ON_3dPoint Vertex(int vertex_index) const;

    bool SetVertex(int vertex_index, const ON_3dPoint& point);
    bool SetVertex(int vertex_index, const ON_3fPoint& point);
    bool SetVertexNormal(int vertex_index, const ON_3dVector& normal);
    bool SetTextureCoord(int vertex_index, double s, double t);
    bool SetTriangle(int face_index, int a, int b, int c);
    bool SetQuad(int face_index, int a, int b, int c, int d);
    void ReserveVertexCapacity(int capacity);
    void ReserveFaceCapacity(int capacity);

    bool ComputeFaceNormals();
    bool ComputeVertexNormals();
    bool UnitizeVertexNormals();
    void Flip();
    void InvalidateBoundingBoxes();
    void ClearBoundingBox() override { InvalidateBoundingBoxes(); }

    ON::object_type ObjectType() const override;
    int Dimension() const override;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool IsDeformable() const override { return true; }
    bool MakeDeformable() override { return true; }
    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

private:
    void CopyMembers(const ON_Mesh& src);
    bool ReadFaces(ON_BinaryArchive& archive, int face_count);
    bool WriteFaces(ON_BinaryArchive& archive) const;
    bool ReadVertexBuffers(ON_BinaryArchive& archive, int vertex_count);
    bool ReadVertexArrays(ON_BinaryArchive& archive);
    bool ReadMappingTail(ON_BinaryArchive& archive, int minor);
    bool ReadNgons(ON_BinaryArchive& archive);
    bool WriteNgons(ON_BinaryArchive& archive) const;
    void AfterRead(int minor);

    ON_MeshParameters* m_mesh_parameters = nullptr;
};
