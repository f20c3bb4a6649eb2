#pragma once
// ON_PlaneSurface: a rectangle of a plane; m_extents are plane coordinates, m_domain the parameters.
#include "opennurbs_surface.h"

class ON_PlaneSurface : public ON_Surface {
    ON_OBJECT_DECLARE(ON_PlaneSurface);

public:
    ON_PlaneSurface();
    explicit ON_PlaneSurface(const ON_Plane& plane);
    ON_PlaneSurface(const ON_PlaneSurface&) = default;
    ON_PlaneSurface& operator=(const ON_PlaneSurface&) = default;

    // bSyncDomain: the parameter domain follows the extents.
    bool SetExtents(int dir, ON_Interval extents, bool bSyncDomain = false);
    ON_Interval Extents(int dir) const { return m_extents[dir ? 1 : 0]; }

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    int Dimension() const override;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_Interval Domain(int dir) const override;
    bool SetDomain(int dir, double t0, double t1) override;
    int SpanCount(int dir) const override;
    bool GetSpanVector(int dir, double* span_vector) const override;
    int Degree(int dir) const override;
    bool GetSurfaceSize(double* width, double* height) const override;
    bool IsClosed(int dir) const override;
    bool IsSingular(int side) const override;
    bool Reverse(int dir) override;
    bool Transpose() override;
    bool Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant = 0,
                  int* hint = nullptr) const override;
    ON_Curve* IsoCurve(int dir, double c) const override;
    bool Split(int dir, double c, ON_Surface*& west_or_south_side, ON_Surface*& east_or_north_side) const override;
    int GetNurbForm(ON_NurbsSurface& nurbs_surface, double tolerance = 0.0) const override;
    int HasNurbForm() const override;
    // Any 2-D curve maps exactly: its NURBS form's CVs are carried into the plane.
    ON_Curve* Pushup(const ON_Curve& curve_2d, double tolerance,
                     const ON_Interval* curve_2d_subdomain = nullptr) const override;

    ON_Plane m_plane;

protected:
    ON_Interval m_domain[2];
    ON_Interval m_extents[2];

private:
    double PlaneCoordinate(int dir, double p) const;
};
