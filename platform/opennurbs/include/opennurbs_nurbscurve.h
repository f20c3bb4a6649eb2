#pragma once
// ON_NurbsCurve: openNURBS storage (homogeneous CVs when rational, knots without the superfluous ends).
#include "opennurbs_curve.h"

class ON_BezierCurve;

class ON_NurbsCurve : public ON_Curve {
    ON_OBJECT_DECLARE(ON_NurbsCurve);

public:
    ON_NurbsCurve();
    ON_NurbsCurve(int dimension, bool bIsRational, int order, int cv_count);
    ON_NurbsCurve(const ON_NurbsCurve& src);
    explicit ON_NurbsCurve(const ON_BezierCurve& bezier);
    ON_NurbsCurve& operator=(const ON_NurbsCurve& src);
    ON_NurbsCurve& operator=(const ON_BezierCurve& bezier);
    ~ON_NurbsCurve() override;

    static ON_NurbsCurve* New();

    bool Create(int dimension, bool bIsRational, int order, int cv_count);
    // Clamped, uniform knots (spacing knot_delta), CVs = points.
    bool CreateClampedUniformNurbs(int dimension, int order, int point_count, const ON_3dPoint* points,
                                   double knot_delta = 1.0);
    void Destroy();
    void EmptyCurve();
    bool ReserveCVCapacity(int capacity);
    bool ReserveKnotCapacity(int capacity);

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
    bool GetParameterTolerance(double t, double* tminus, double* tplus) const override;
    bool IsLinear(double tolerance = ON_ZERO_TOLERANCE) const override;
    bool IsClosed() const override;
    bool IsPeriodic() const override;
    bool Reverse() override;
    bool SetStartPoint(ON_3dPoint start_point) override;
    bool SetEndPoint(ON_3dPoint end_point) override;
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0, int* hint = nullptr) const override;
    bool Split(double t, ON_Curve*& left_side, ON_Curve*& right_side) const override;
    bool Trim(const ON_Interval& domain) override;
    int GetNurbForm(ON_NurbsCurve& nurbs_curve, double tolerance = 0.0,
                    const ON_Interval* sub_domain = nullptr) const override;
    int HasNurbForm() const override;

    // Storage.
    int Order() const { return m_order; }
    int CVCount() const { return m_cv_count; }
    int KnotCount() const;
    int CVSize() const { return m_dim > 0 ? m_dim + (m_is_rat ? 1 : 0) : 0; }
    bool IsRational() const { return m_is_rat != 0; }
    double* CV(int cv_index) const;
    double Weight(int cv_index) const;
    bool SetWeight(int cv_index, double weight);
    bool SetCV(int cv_index, const ON_3dPoint& point);
    bool SetCV(int cv_index, const ON_4dPoint& point);
    bool GetCV(int cv_index, ON_3dPoint& point) const;
    bool GetCV(int cv_index, ON_4dPoint& point) const;
    double Knot(int knot_index) const;
    bool SetKnot(int knot_index, double knot_value);
    const double* Knot() const { return m_knot; }
    int KnotMultiplicity(int knot_index) const;
    // Multiplicity of the knot value at knot_index (openNURBS's older name).
    int Multiplicity(int knot_index) const { return KnotMultiplicity(knot_index); }
    double SuperfluousKnot(int end) const;
    double ControlPolygonLength() const;

    bool MakeRational();
    bool MakeNonRational();
    bool IsClamped(int end = 2) const;
    // end: 0 start, 1 end, 2 both. Makes the end knots fully multiple; the curve's shape is unchanged.
    bool ClampEnd(int end);
    bool InsertKnot(double knot_value, int knot_multiplicity);
    bool IncreaseDegree(int desired_degree);
    bool ConvertSpanToBezier(int span_index, ON_BezierCurve& bezier_curve) const;
    // Joins other at this curve's end (C0 joint); both are raised to a common degree and rationality.
    bool Append(const ON_NurbsCurve& other);

    int m_dim = 0;
    int m_is_rat = 0;
    int m_order = 0;
    int m_cv_count = 0;
    int m_knot_capacity = 0;
    double* m_knot = nullptr;
    int m_cv_stride = 0;
    int m_cv_capacity = 0;
    double* m_cv = nullptr;

private:
    void CopyMembers(const ON_NurbsCurve& src);
    bool InsertOneKnot(double t);
    bool KeepCVs(int first_cv, int cv_count, int first_knot);
};
