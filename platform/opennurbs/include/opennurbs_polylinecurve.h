#pragma once
// ON_PolylineCurve: a polyline with one parameter per point (strictly increasing).
#include "opennurbs_curve.h"

class ON_PolylineCurve : public ON_Curve {
    ON_OBJECT_DECLARE(ON_PolylineCurve);

public:
    ON_PolylineCurve() = default;
    // Parameters 0, 1, 2, ... for the points.
    explicit ON_PolylineCurve(const ON_3dPointArray& points);
    ON_PolylineCurve(const ON_PolylineCurve&) = default;
    ON_PolylineCurve& operator=(const ON_PolylineCurve&) = default;
    ON_PolylineCurve& operator=(const ON_3dPointArray& points);

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    int PointCount() const { return m_pline.Count(); }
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
    bool GetLength(double* length, double fractional_tolerance = 1.0e-8,
                   const ON_Interval* sub_domain = nullptr) const override;

    ON_Polyline m_pline;
    ON_SimpleArray<double> m_t;
    int m_dim = 3;
};
