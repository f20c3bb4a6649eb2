#pragma once
// ON_PolyCurve: a chain of curves; segment i occupies [m_t[i], m_t[i+1]] whatever its own domain.
#include "opennurbs_curve.h"

class ON_PolyCurve : public ON_Curve {
    ON_OBJECT_DECLARE(ON_PolyCurve);

public:
    ON_PolyCurve() = default;
    ON_PolyCurve(const ON_PolyCurve& src);
    ON_PolyCurve& operator=(const ON_PolyCurve& src);
    ~ON_PolyCurve() override;

    // Takes ownership; the new segment's parameter length is that of its own domain.
    bool Append(ON_Curve* curve);
    bool Prepend(ON_Curve* curve);
    void Destroy();
    int Count() const { return m_segment.Count(); }
    ON_Curve* SegmentCurve(int segment_index) const;
    ON_Curve* operator[](int segment_index) const { return SegmentCurve(segment_index); }
    ON_Interval SegmentDomain(int segment_index) const;
    // The segment holding t (a parameter at a joint belongs to the segment that starts there).
    int SegmentIndex(double t) const;
    // The segment's own parameter for polycurve parameter t, and back.
    double SegmentCurveParameter(double polycurve_t) const;
    double PolyCurveParameter(int segment_index, double segmentcurve_t) const;
    const ON_SimpleArray<double>& SegmentParameters() const { return m_t; }

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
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
    bool IsShort(double tolerance, const ON_Interval* sub_domain = nullptr,
                 double* length_estimate = nullptr) const override;
    bool Reverse() override;
    bool SetStartPoint(ON_3dPoint start_point) override;
    bool SetEndPoint(ON_3dPoint end_point) override;
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0, int* hint = nullptr) const override;
    bool Split(double t, ON_Curve*& left_side, ON_Curve*& right_side) const override;
    int GetNurbForm(ON_NurbsCurve& nurbs_curve, double tolerance = 0.0,
                    const ON_Interval* sub_domain = nullptr) const override;
    int HasNurbForm() const override;
    bool GetLength(double* length, double fractional_tolerance = 1.0e-8,
                   const ON_Interval* sub_domain = nullptr) const override;

    // Owned segments and the m_segment.Count()+1 segment parameters.
    ON_SimpleArray<ON_Curve*> m_segment;
    ON_SimpleArray<double> m_t;
};
