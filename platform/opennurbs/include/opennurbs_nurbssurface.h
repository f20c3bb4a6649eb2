#pragma once
// ON_NurbsSurface: openNURBS storage; CV(i,j) = m_cv + i*m_cv_stride[0] + j*m_cv_stride[1], u-major.
#include "opennurbs_surface.h"

class ON_BezierSurface;
class ON_NurbsCurve;

class ON_NurbsSurface : public ON_Surface {
    ON_OBJECT_DECLARE(ON_NurbsSurface);

public:
    ON_NurbsSurface();
    ON_NurbsSurface(int dim, bool is_rat, int order0, int order1, int cv_count0, int cv_count1);
    ON_NurbsSurface(const ON_NurbsSurface& src);
    explicit ON_NurbsSurface(const ON_BezierSurface& bezier);
    ON_NurbsSurface& operator=(const ON_NurbsSurface& src);
    ~ON_NurbsSurface() override;

    static ON_NurbsSurface* New();

    bool Create(int dim, bool is_rat, int order0, int order1, int cv_count0, int cv_count1);
    void Destroy();
    // Ruled surface srf(s,t) = (1-t)A(s) + tB(s): 0 failure, 1 exact, 2 inexact parameterization.
    int CreateRuledSurface(const ON_Curve& curveA, const ON_Curve& curveB, const ON_Interval* curveA_domain = nullptr,
                           const ON_Interval* curveB_domain = nullptr);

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
    bool GetParameterTolerance(int dir, double t, double* tminus, double* tplus) const override;
    bool GetSurfaceSize(double* width, double* height) const override;
    bool IsClosed(int dir) const override;
    bool IsPeriodic(int dir) const override;
    bool IsSingular(int side) const override;
    bool Reverse(int dir) override;
    bool Transpose() override;
    bool Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant = 0,
                  int* hint = nullptr) const override;
    ON_Curve* IsoCurve(int dir, double c) const override;
    bool Split(int dir, double c, ON_Surface*& west_or_south_side, ON_Surface*& east_or_north_side) const override;
    int GetNurbForm(ON_NurbsSurface& nurbs_surface, double tolerance = 0.0) const override;
    int HasNurbForm() const override;

    // Storage.
    int Order(int dir) const { return m_order[dir ? 1 : 0]; }
    int CVCount(int dir) const { return m_cv_count[dir ? 1 : 0]; }
    int CVCount() const { return m_cv_count[0] * m_cv_count[1]; }
    int KnotCount(int dir) const;
    int CVSize() const { return m_dim > 0 ? m_dim + (m_is_rat ? 1 : 0) : 0; }
    bool IsRational() const { return m_is_rat != 0; }
    double* CV(int i, int j) const;
    double Weight(int i, int j) const;
    bool SetWeight(int i, int j, double weight);
    bool SetCV(int i, int j, const ON_3dPoint& point);
    bool SetCV(int i, int j, const ON_4dPoint& point);
    bool GetCV(int i, int j, ON_3dPoint& point) const;
    bool GetCV(int i, int j, ON_4dPoint& point) const;
    double Knot(int dir, int knot_index) const;
    bool SetKnot(int dir, int knot_index, double knot_value);
    const double* Knot(int dir) const { return m_knot[dir ? 1 : 0]; }
    int KnotMultiplicity(int dir, int knot_index) const;
    // Longest control polygon along dir over all rows of the other direction.
    double ControlPolygonLength(int dir) const;

    bool MakeRational();
    bool MakeNonRational();
    bool ChangeDimension(int desired_dimension);
    bool IsClamped(int dir, int end = 2) const;
    bool ClampEnd(int dir, int end);
    bool InsertKnot(int dir, double knot_value, int knot_multiplicity = 1);
    bool IncreaseDegree(int dir, int desired_degree);
    bool Trim(int dir, const ON_Interval& domain);
    // span_index0/1 are CV (span) indices 0..cv_count-order per direction.
    bool ConvertSpanToBezier(int span_index0, int span_index1, ON_BezierSurface& bezier_surface) const;

    int m_dim = 0;
    int m_is_rat = 0;
    int m_order[2] = {0, 0};
    int m_cv_count[2] = {0, 0};
    int m_knot_capacity[2] = {0, 0};
    double* m_knot[2] = {nullptr, nullptr};
    int m_cv_stride[2] = {0, 0};
    int m_cv_capacity = 0;
    double* m_cv = nullptr;

private:
    void CopyMembers(const ON_NurbsSurface& src);
    bool SetRational(bool rational);
    // The surface as a curve in dir whose CVs are whole rows of the other direction (homogeneous, flattened).
    void GetDirectionCurve(int dir, ON_NurbsCurve& curve) const;
    bool SetDirectionCurve(int dir, const ON_NurbsCurve& curve);
};
