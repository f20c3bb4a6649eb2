#pragma once
// ON_ArcCurve: an arc (or circle) parameterized linearly by m_t over its angle interval.
#include "opennurbs_curve.h"

class ON_ArcCurve : public ON_Curve {
    ON_OBJECT_DECLARE(ON_ArcCurve);

public:
    ON_ArcCurve();
    // Domain [0, arc length] unless given.
    explicit ON_ArcCurve(const ON_Arc& arc);
    ON_ArcCurve(const ON_Arc& arc, double t0, double t1);
    explicit ON_ArcCurve(const ON_Circle& circle);
    ON_ArcCurve(const ON_Circle& circle, double t0, double t1);
    ON_ArcCurve(const ON_ArcCurve&) = default;
    ON_ArcCurve& operator=(const ON_ArcCurve&) = default;
    ON_ArcCurve& operator=(const ON_Arc& arc);

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    bool IsCircle() const;
    double Radius() const;
    double AngleRadians() const;
    int Dimension() const override;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_Interval Domain() const override;
    bool SetDomain(double t0, double t1) override;
    bool ChangeDimension(int desired_dimension) override;
    int SpanCount() const override;
    bool GetSpanVector(double* knots) const override;
    int Degree() const override;
    bool IsLinear(double tolerance = ON_ZERO_TOLERANCE) const override;
    bool IsClosed() const override;
    bool IsPeriodic() const override;
    bool IsShort(double tolerance, const ON_Interval* sub_domain = nullptr,
                 double* length_estimate = nullptr) const override;
    bool Reverse() override;
    bool SetStartPoint(ON_3dPoint start_point) override;
    bool SetEndPoint(ON_3dPoint end_point) override;
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0, int* hint = nullptr) const override;
    bool Split(double t, ON_Curve*& left_side, ON_Curve*& right_side) const override;
    bool Trim(const ON_Interval& domain) override;
    int GetNurbForm(ON_NurbsCurve& nurbs_curve, double tolerance = 0.0,
                    const ON_Interval* sub_domain = nullptr) const override;
    int HasNurbForm() const override;
    bool GetCurveParameterFromNurbFormParameter(double nurbs_t, double* curve_t) const override;
    bool GetNurbFormParameterFromCurveParameter(double curve_t, double* nurbs_t) const override;
    bool GetLength(double* length, double fractional_tolerance = 1.0e-8,
                   const ON_Interval* sub_domain = nullptr) const override;

    ON_Arc m_arc;
    // The evaluation domain, mapped linearly onto m_arc.m_angle.
    ON_Interval m_t;
    int m_dim = 3;
};
