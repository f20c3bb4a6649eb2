#pragma once
// ON_SumSurface: S(s,t) = A(s) + B(t) + m_basepoint (curves owned).
#include "opennurbs_surface.h"

class ON_SumSurface : public ON_Surface {
    ON_OBJECT_DECLARE(ON_SumSurface);

public:
    ON_SumSurface() = default;
    ON_SumSurface(const ON_SumSurface& src);
    ON_SumSurface& operator=(const ON_SumSurface& src);
    ~ON_SumSurface() override;

    // Takes ownership of both curves.
    bool Create(ON_Curve* curveA, ON_Curve* curveB);
    // Copies: the surface swept by A along B, passing through A's start point.
    bool Create(const ON_Curve& curveA, const ON_Curve& curveB);
    void Destroy();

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

    ON_Curve* m_curve[2] = {nullptr, nullptr};
    ON_3dVector m_basepoint = ON_3dVector(0.0, 0.0, 0.0);
};
