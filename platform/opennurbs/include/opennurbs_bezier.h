#pragma once
// Bezier curves and patches: domain [0,1] (per direction), homogeneous CVs when rational.
#include "opennurbs_core.h"

class ON_NurbsCurve;
class ON_NurbsSurface;
namespace on_tree {
class Arena;
struct NodeAccess;
}  // namespace on_tree

class ON_BezierCurve {
public:
    ON_BezierCurve() = default;
    ON_BezierCurve(int dim, bool is_rat, int order);
    ON_BezierCurve(const ON_BezierCurve& src);
    ON_BezierCurve& operator=(const ON_BezierCurve& src);
    ~ON_BezierCurve();

    bool Create(int dim, bool is_rat, int order);
    void Destroy();
    bool IsValid() const;

    int Dimension() const { return m_dim; }
    int Order() const { return m_order; }
    int Degree() const { return m_order >= 1 ? m_order - 1 : 0; }
    int CVCount() const { return m_order; }
    int CVSize() const { return m_dim > 0 ? m_dim + (m_is_rat ? 1 : 0) : 0; }
    bool IsRational() const { return m_is_rat != 0; }
    ON_Interval Domain() const { return ON_Interval(0.0, 1.0); }

    double* CV(int i) const;
    double Weight(int i) const;
    bool SetWeight(int i, double w);
    bool SetCV(int i, const ON_3dPoint& point);
    bool SetCV(int i, const ON_4dPoint& point);
    bool GetCV(int i, ON_3dPoint& point) const;
    bool GetCV(int i, ON_4dPoint& point) const;
    bool MakeRational();
    bool MakeNonRational();

    bool Evaluate(double t, int der_count, int v_stride, double* v) const;
    ON_3dPoint PointAt(double t) const;
    ON_3dVector DerivativeAt(double t) const;
    ON_3dVector TangentAt(double t) const;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const;
    ON_BoundingBox BoundingBox() const;

    bool Transform(const ON_Xform& xform);
    bool Reverse();
    // Left = [0,t], right = [t,1], both reparameterized to [0,1]; either may be this.
    bool Split(double t, ON_BezierCurve& left_side, ON_BezierCurve& right_side) const;
    bool Trim(const ON_Interval& domain);
    bool IncreaseDegree(int desired_degree);
    int GetNurbForm(ON_NurbsCurve& nurbs_curve) const;

    int m_dim = 0;
    int m_is_rat = 0;
    int m_order = 0;
    int m_cv_stride = 0;
    int m_cv_capacity = 0;
    double* m_cv = nullptr;

private:
    // CVs of pieces up to rational cubics live here, saving one allocation per piece.
    static constexpr int LocalCVs = 16;
    void FreeCVs();
    double m_local_cv[LocalCVs];
};

class ON_BezierSurface {
public:
    ON_BezierSurface() = default;
    ON_BezierSurface(int dim, bool is_rat, int order0, int order1);
    ON_BezierSurface(const ON_BezierSurface& src);
    ON_BezierSurface& operator=(const ON_BezierSurface& src);
    ~ON_BezierSurface();

    bool Create(int dim, bool is_rat, int order0, int order1);
    void Destroy();
    bool IsValid() const;

    int Dimension() const { return m_dim; }
    int Order(int dir) const { return m_order[dir ? 1 : 0]; }
    int Degree(int dir) const { return Order(dir) >= 1 ? Order(dir) - 1 : 0; }
    int CVSize() const { return m_dim > 0 ? m_dim + (m_is_rat ? 1 : 0) : 0; }
    bool IsRational() const { return m_is_rat != 0; }
    ON_Interval Domain(int) const { return ON_Interval(0.0, 1.0); }

    double* CV(int i, int j) const;
    double Weight(int i, int j) const;
    bool SetCV(int i, int j, const ON_3dPoint& point);
    bool SetCV(int i, int j, const ON_4dPoint& point);
    bool GetCV(int i, int j, ON_3dPoint& point) const;
    bool GetCV(int i, int j, ON_4dPoint& point) const;
    bool MakeRational();
    bool MakeNonRational();

    // Output S, Ds, Dt, Dss, Dst, Dtt, ... (v_stride doubles each).
    bool Evaluate(double s, double t, int der_count, int v_stride, double* v) const;
    ON_3dPoint PointAt(double s, double t) const;
    ON_3dVector NormalAt(double s, double t) const;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const;
    ON_BoundingBox BoundingBox() const;

    bool Transform(const ON_Xform& xform);
    bool Reverse(int dir);
    bool Transpose();
    // dir 0 splits s (left = west), dir 1 splits t (left = south); either side may be this.
    bool Split(int dir, double t, ON_BezierSurface& left_side, ON_BezierSurface& right_side) const;
    bool Trim(int dir, const ON_Interval& domain);
    // The iso-curve: dir 0 = s varies at t = c, dir 1 = t varies at s = c.
    bool IsoCurve(int dir, double c, ON_BezierCurve& iso) const;
    int GetNurbForm(ON_NurbsSurface& nurbs_surface) const;

    int m_dim = 0;
    int m_is_rat = 0;
    int m_order[2] = {0, 0};
    int m_cv_stride[2] = {0, 0};
    int m_cv_capacity = 0;
    double* m_cv = nullptr;

private:
    // CVs of patches up to rational bicubics live here, saving one allocation per patch.
    static constexpr int LocalCVs = 64;
    bool SetRational(bool rational);
    void FreeCVs();
    double m_local_cv[LocalCVs];
};

// De Casteljau subdivision of one Bezier CV row (cvdim values per CV): left gets [0,t], right [t,1].
void ON_SplitBezierCVs(int cvdim, int order, int stride, const double* cv, double t, double* left, double* right);

void ON_Delete(ON_BezierCurve* bezier);
void ON_Delete(ON_BezierSurface* bezier);
