#pragma once
// ON_CurveOnSurface: a parameter-space curve m_c2 on the surface m_s (both owned; m_c3 optional).
#include "opennurbs_curve.h"

class ON_Surface;

class ON_CurveOnSurface : public ON_Curve {
    ON_OBJECT_DECLARE(ON_CurveOnSurface);

public:
    ON_CurveOnSurface() = default;
    // Takes ownership of all three (c3 may be null).
    ON_CurveOnSurface(ON_Curve* c2, ON_Curve* c3, ON_Surface* s);
    ON_CurveOnSurface(const ON_CurveOnSurface& src);
    ON_CurveOnSurface& operator=(const ON_CurveOnSurface& src);
    ~ON_CurveOnSurface() override;

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    int Dimension() const override;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_Interval Domain() const override;
    bool SetDomain(double t0, double t1) override;
    int SpanCount() const override;
    bool GetSpanVector(double* knots) const override;
    int Degree() const override;
    bool Reverse() override;
    // Up to second derivatives, by the chain rule through the surface.
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0, int* hint = nullptr) const override;

    ON_Curve* m_c2 = nullptr;
    ON_Curve* m_c3 = nullptr;
    ON_Surface* m_s = nullptr;

private:
    void Destroy();
};
