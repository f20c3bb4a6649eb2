#pragma once
// Helpers shared by the curve classes.
#include "opennurbs_curve.h"
#include "opennurbs_knot.h"

namespace on_curve {

// Split targets: existing pieces must be of class C (and distinct); missing ones are allocated later.
template <class C>
bool SplitTargets(ON_Curve* left_side, ON_Curve* right_side, C*& left, C*& right)
{
    left = left_side ? C::Cast(left_side) : nullptr;
    right = right_side ? C::Cast(right_side) : nullptr;
    if ((left_side && !left) || (right_side && !right)) return false;
    return !(left && left == right);
}

// Stores two finished pieces into the split outputs (allocating the missing ones).
template <class C>
void StoreSplit(C& l, C& r, C* left, C* right, ON_Curve*& left_side, ON_Curve*& right_side)
{
    if (!left) left = new C();
    if (!right) right = new C();
    *left = l;
    *right = r;
    left_side = left;
    right_side = right;
}

// Writes a 3-D point and derivative vectors into an evaluation buffer of dim coordinates per item.
inline void Store(int dim, int v_stride, double* v, int k, double x, double y, double z)
{
    double* p = v + k * v_stride;
    const double c[3] = {x, y, z};
    for (int m = 0; m < dim; m++) p[m] = m < 3 ? c[m] : 0.0;
}

// d becomes its intersection with the (optional) sub-domain; false when they do not meet.
inline bool ClipToSubDomain(ON_Interval& d, const ON_Interval* sub_domain)
{
    if (!sub_domain) return true;
    ON_Interval I = *sub_domain;
    I.MakeIncreasing();
    return d.Intersection(I);
}

// Short when the exact length (of the part over sub_domain) is at most tolerance.
inline bool IsShortByLength(const ON_Curve& c, double tolerance, const ON_Interval* sub_domain, double* length_estimate)
{
    double length = 0.0;
    if (!c.GetLength(&length, 1.0e-8, sub_domain)) length = 0.0;
    if (length_estimate) *length_estimate = length;
    return length <= tolerance;
}

// Domains stored as an interval (line and arc curves) or as a parameter per point (polylines, polycurves).
inline bool SetIntervalDomain(ON_Interval& t, double t0, double t1)
{
    if (!(t0 < t1)) return false;
    t.Set(t0, t1);
    return true;
}

inline bool SingleSpanVector(const ON_Interval& t, double* knots)
{
    knots[0] = t[0];
    knots[1] = t[1];
    return t.IsIncreasing();
}

inline ON_Interval ParameterListDomain(const ON_SimpleArray<double>& t)
{
    return t.Count() >= 2 ? ON_Interval(t[0], t[t.Count() - 1]) : ON_Interval();
}

inline bool SetParameterListDomain(ON_SimpleArray<double>& t, double t0, double t1)
{
    return t0 < t1 && t.Count() >= 2 && ON_SetKnotVectorDomain(2, t.Count(), t.Array(), t0, t1);
}

}  // namespace on_curve
