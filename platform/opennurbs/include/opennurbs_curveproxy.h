#pragma once
// ON_CurveProxy: presents a part of a curve it does not own on its own domain, optionally reversed.
#include "opennurbs_curve.h"

class ON_CurveProxy : public ON_Curve {
    ON_OBJECT_DECLARE(ON_CurveProxy);

public:
    ON_CurveProxy() = default;
    explicit ON_CurveProxy(const ON_Curve* curve);
    ON_CurveProxy(const ON_Curve* curve, ON_Interval domain);
    ON_CurveProxy(const ON_CurveProxy&) = default;
    ON_CurveProxy& operator=(const ON_CurveProxy&) = default;

    void SetProxyCurve(const ON_Curve* real_curve);
    // real_curve_subdomain must lie in the real curve's domain; this domain becomes that interval.
    void SetProxyCurve(const ON_Curve* real_curve, ON_Interval real_curve_subdomain);
    const ON_Curve* ProxyCurve() const { return m_real_curve; }
    ON_Interval ProxyCurveDomain() const { return m_real_curve_domain; }
    bool ProxyCurveIsReversed() const { return m_bReversed; }
    bool SetProxyCurveDomain(ON_Interval proxy_curve_subdomain);
    double RealCurveParameter(double t) const;
    double ThisCurveParameter(double real_curve_parameter) const;
    ON_Interval RealCurveInterval(const ON_Interval* sub_domain) const;

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    int Dimension() const override;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    // A proxy does not own its curve: it cannot be transformed.
    bool Transform(const ON_Xform& xform) override;

    ON_Interval Domain() const override;
    bool SetDomain(double t0, double t1) override;
    int SpanCount() const override;
    bool GetSpanVector(double* knots) const override;
    int Degree() const override;
    bool IsLinear(double tolerance = ON_ZERO_TOLERANCE) const override;
    bool IsClosed() const override;
    bool IsPeriodic() const override;
    bool IsShort(double tolerance, const ON_Interval* sub_domain = nullptr,
                 double* length_estimate = nullptr) const override;
    bool Reverse() override;
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0, int* hint = nullptr) const override;
    bool Split(double t, ON_Curve*& left_side, ON_Curve*& right_side) const override;
    bool Trim(const ON_Interval& domain) override;
    int GetNurbForm(ON_NurbsCurve& nurbs_curve, double tolerance = 0.0,
                    const ON_Interval* sub_domain = nullptr) const override;
    int HasNurbForm() const override;
    bool GetLength(double* length, double fractional_tolerance = 1.0e-8,
                   const ON_Interval* sub_domain = nullptr) const override;

protected:
    const ON_Curve* m_real_curve = nullptr;
    bool m_bReversed = false;
    ON_Interval m_real_curve_domain;
    ON_Interval m_this_domain;
};
