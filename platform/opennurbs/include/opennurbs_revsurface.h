#pragma once
// ON_RevSurface: a profile curve (owned) revolved about m_axis through the angles m_angle.
// Untransposed parameters are (angle parameter in m_t, curve parameter).
#include "opennurbs_surface.h"

class ON_RevSurface : public ON_Surface {
    ON_OBJECT_DECLARE(ON_RevSurface);

public:
    ON_RevSurface();
    ON_RevSurface(const ON_RevSurface& src);
    void ClearBoundingBox() override { m_bbox.Destroy(); }
    ON_RevSurface& operator=(const ON_RevSurface& src);
    ~ON_RevSurface() override;

    void Destroy();
    // Takes ownership of the curve; a full turn by default.
    bool Create(ON_Curve* curve, const ON_Line& axis, double start_angle = 0.0, double end_angle = 2.0 * ON_PI);
    bool SetAngleRadians(double start_angle, double end_angle);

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
    bool IsPeriodic(int dir) const override;
    bool IsSingular(int side) const override;
    bool Reverse(int dir) override;
    bool Transpose() override;
    bool Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant = 0,
                  int* hint = nullptr) const override;
    ON_Curve* IsoCurve(int dir, double c) const override;
    int GetNurbForm(ON_NurbsSurface& nurbs_surface, double tolerance = 0.0) const override;
    int HasNurbForm() const override;

    ON_Curve* m_curve = nullptr;
    ON_Line m_axis;
    ON_Interval m_angle;
    ON_Interval m_t;
    bool m_bTransposed = false;
    ON_BoundingBox m_bbox;

private:
    bool IsFullTurn() const;
};
