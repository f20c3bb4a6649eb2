#pragma once
// ON_Surface: the abstract parametric surface (direction 0 = s/u, 1 = t/v). A subclass supplies its
// evaluator and domains; the NURBS form, the surface tree, tests and meshing are built on them.
#include <vector>

#include "opennurbs_core.h"

class ON_Curve;
class ON_NurbsSurface;
class ON_SurfaceTree;

class ON_Mesh;
class ON_MeshParameters;

class ON_Surface : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_Surface);

public:
    ON::object_type ObjectType() const override { return ON::surface_object; }
    enum ISO { not_iso = 0, x_iso = 1, y_iso = 2, W_iso = 3, S_iso = 4, E_iso = 5, N_iso = 6, iso_count = 7 };

    ON_Surface() = default;
    ON_Surface(const ON_Surface& src);
    ON_Surface& operator=(const ON_Surface& src);
    ~ON_Surface() override;

    virtual ON_Surface* DuplicateSurface() const;
    void DestroyRuntimeCache(bool bDelete = true) override;
    void DestroySurfaceTree();

    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    bool Transform(const ON_Xform& xform) override;

    virtual ON_Interval Domain(int dir) const = 0;
    bool GetDomain(int dir, double* t0, double* t1) const;
    bool SetDomain(int dir, ON_Interval domain);
    virtual bool SetDomain(int dir, double t0, double t1);
    virtual int SpanCount(int dir) const = 0;
    virtual bool GetSpanVector(int dir, double* span_vector) const = 0;
    virtual int Degree(int dir) const = 0;
    virtual bool GetParameterTolerance(int dir, double t, double* tminus, double* tplus) const;
    // Rough width (direction 0) and height (direction 1) in model units.
    virtual bool GetSurfaceSize(double* width, double* height) const;

    virtual bool IsClosed(int dir) const;
    virtual bool IsPeriodic(int dir) const;
    // side: 0 south (v min), 1 east (u max), 2 north (v max), 3 west (u min).
    virtual bool IsSingular(int side) const;
    // Bit 1: s is at an end of a closed direction 0; bit 2: t likewise for direction 1.
    virtual int IsAtSeam(double s, double t) const;

    virtual bool Reverse(int dir) = 0;
    virtual bool Transpose() = 0;
    // quadrant: 0 default, 1..4 = NE, NW, SW, SE limits at span boundaries. Output S, Ds, Dt, Dss, Dst, Dtt...
    virtual bool Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant = 0,
                          int* hint = nullptr) const = 0;
    ON_3dPoint PointAt(double s, double t) const;
    ON_3dVector NormalAt(double s, double t) const;
    bool EvPoint(double s, double t, ON_3dPoint& point, int quadrant = 0, int* hint = nullptr) const;
    bool Ev1Der(double s, double t, ON_3dPoint& point, ON_3dVector& ds, ON_3dVector& dt, int quadrant = 0,
                int* hint = nullptr) const;
    bool Ev2Der(double s, double t, ON_3dPoint& point, ON_3dVector& ds, ON_3dVector& dt, ON_3dVector& dss,
                ON_3dVector& dst, ON_3dVector& dtt, int quadrant = 0, int* hint = nullptr) const;
    bool EvNormal(double s, double t, ON_3dPoint& point, ON_3dVector& normal, int quadrant = 0,
                  int* hint = nullptr) const;

    // dir 0: the curve along s at t = c; dir 1: along t at s = c. The caller owns the result.
    virtual ON_Curve* IsoCurve(int dir, double c) const;
    virtual bool Split(int dir, double c, ON_Surface*& west_or_south_side, ON_Surface*& east_or_north_side) const;

    // NURBS form: 0 failure, 1 same parameterization, 2 same locus.
    virtual int GetNurbForm(ON_NurbsSurface& nurbs_surface, double tolerance = 0.0) const;
    virtual int HasNurbForm() const;
    ON_NurbsSurface* NurbsSurface(ON_NurbsSurface* pNurbsSurface = nullptr, double tolerance = 0.0) const;

    ISO IsIsoparametric(const ON_Curve& curve, const ON_Interval* curve_domain = nullptr) const;
    ISO IsIsoparametric(const ON_BoundingBox& bbox) const;
    // The 3-D curve of a parameter-space curve; the base class handles iso-parametric curves only.
    virtual ON_Curve* Pushup(const ON_Curve& curve_2d, double tolerance,
                             const ON_Interval* curve_2d_subdomain = nullptr) const;

    // Parameters of a regular grid refined until every cell's chord error is at most
    // relative_tolerance times the surface size (see ON_SurfaceMeshGrid).
    bool GetMeshGrid(double relative_tolerance, std::vector<double>& s, std::vector<double>& t,
                     int max_count = 1024) const;

    // A grid mesh over the whole domain from GetMeshGrid (relative tolerance from mp, 0 meaning 1e-3), with
    // vertex normals, surface parameters and normalized texture coordinates; quads unless mp asks for
    // triangles. Fills mesh when given (and returns it), else returns a new mesh the caller owns; null on failure.
    virtual ON_Mesh* CreateMesh(const ON_MeshParameters& mp, ON_Mesh* mesh = nullptr) const;

    // Made on first use from the NURBS form; owned by the surface. The tree is a run-time cache that
    // refinement changes in place, so it is handed out mutable.
    ON_SurfaceTree* SurfaceTree() const;

protected:
    mutable ON_SurfaceTree* m_stree = nullptr;
};
