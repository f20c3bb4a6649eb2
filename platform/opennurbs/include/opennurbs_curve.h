#pragma once
// ON_Curve: the abstract parametric curve. Evaluation goes through Evaluate(); the NURBS form, the
// curve tree and most tests are built on it, so a subclass needs only its own evaluator and domain.
#include "opennurbs_core.h"

class ON_NurbsCurve;
class ON_CurveTree;
class ON_BinaryArchive;

class ON_Curve : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_Curve);

public:
    ON::object_type ObjectType() const override { return ON::curve_object; }
    ON_Curve() = default;
    ON_Curve(const ON_Curve& src);
    ON_Curve& operator=(const ON_Curve& src);
    ~ON_Curve() override;

    virtual ON_Curve* DuplicateCurve() const;

    // The curve tree is a run-time cache: dropped whenever the curve changes.
    void DestroyRuntimeCache(bool bDelete = true) override;
    void DestroyCurveTree();

    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    bool Transform(const ON_Xform& xform) override;

    virtual ON_Interval Domain() const = 0;
    bool SetDomain(ON_Interval domain);
    virtual bool SetDomain(double t0, double t1);
    bool GetDomain(double* t0, double* t1) const;
    virtual bool ChangeDimension(int desired_dimension);
    virtual int SpanCount() const = 0;
    virtual bool GetSpanVector(double* knots) const = 0;
    virtual int Degree() const = 0;
    virtual bool GetParameterTolerance(double t, double* tminus, double* tplus) const;

    virtual bool IsLinear(double tolerance = ON_ZERO_TOLERANCE) const;
    virtual bool IsClosed() const;
    virtual bool IsPeriodic() const;
    // Whether the curve (or the part over sub_domain) is no longer than tolerance.
    virtual bool IsShort(double tolerance, const ON_Interval* sub_domain = nullptr,
                         double* length_estimate = nullptr) const;

    virtual bool Reverse() = 0;
    virtual bool SetStartPoint(ON_3dPoint start_point);
    virtual bool SetEndPoint(ON_3dPoint end_point);

    // side: 0 default, < 0 limit from the left, > 0 from the right (at span ends). v receives
    // (der_count+1)*v_stride doubles: the point then the derivatives.
    virtual bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0,
                          int* hint = nullptr) const = 0;

    ON_3dPoint PointAt(double t) const;
    ON_3dPoint PointAtStart() const;
    ON_3dPoint PointAtEnd() const;
    ON_3dVector DerivativeAt(double t) const;
    ON_3dVector TangentAt(double t) const;
    ON_3dVector CurvatureAt(double t) const;
    bool EvPoint(double t, ON_3dPoint& point, int side = 0, int* hint = nullptr) const;
    bool Ev1Der(double t, ON_3dPoint& point, ON_3dVector& derivative, int side = 0, int* hint = nullptr) const;
    bool Ev2Der(double t, ON_3dPoint& point, ON_3dVector& first_derivative, ON_3dVector& second_derivative,
                int side = 0, int* hint = nullptr) const;
    bool EvTangent(double t, ON_3dPoint& point, ON_3dVector& tangent, int side = 0, int* hint = nullptr) const;

    // Splits at t strictly inside the domain; left/right may be this. New pieces are allocated when null.
    virtual bool Split(double t, ON_Curve*& left_side, ON_Curve*& right_side) const;
    virtual bool Trim(const ON_Interval& domain);

    // NURBS form: 0 failure, 1 same parameterization, 2 same locus with another parameterization.
    virtual int GetNurbForm(ON_NurbsCurve& nurbs_curve, double tolerance = 0.0,
                            const ON_Interval* sub_domain = nullptr) const;
    virtual int HasNurbForm() const;
    ON_NurbsCurve* NurbsCurve(ON_NurbsCurve* pNurbsCurve = nullptr, double tolerance = 0.0,
                              const ON_Interval* sub_domain = nullptr) const;
    virtual bool GetCurveParameterFromNurbFormParameter(double nurbs_t, double* curve_t) const;
    virtual bool GetNurbFormParameterFromCurveParameter(double curve_t, double* nurbs_t) const;

    // Arc length (whole curve or sub_domain) to the given fractional accuracy.
    virtual bool GetLength(double* length, double fractional_tolerance = 1.0e-8,
                           const ON_Interval* sub_domain = nullptr) const;

    // The tree of Bezier pieces, made on first use from the NURBS form; owned by the curve.
    ON_CurveTree* CurveTree() const;

protected:
    mutable ON_CurveTree* m_ctree = nullptr;
};

// Gauss-Legendre arc length of [t0,t1], refined per span until the fractional tolerance is met.
bool ON_GetCurveArcLength(const ON_Curve& curve, double t0, double t1, double fractional_tolerance, double* length);
