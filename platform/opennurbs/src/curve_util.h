#pragma once
// Helpers shared by the curve classes.
#include "opennurbs_curve.h"

namespace on_curve {

// Split targets: existing pieces must be of class C (and distinct); missing ones are allocated later.
template <class C>
bool SplitTargets(ON_Curve* left_side, ON_Curve* right_side, C*& left, C*& right)
{
    left = left_side ? C::Cast(left_side) : nullptr;
    right = right_side ? C::Cast(right_side) : nullptr;
    if ((left_side && !left) || (right_side && !right))
        return false;
    return !(left && left == right);
}

// Stores two finished pieces into the split outputs (allocating the missing ones).
template <class C>
void StoreSplit(C& l, C& r, C* left, C* right, ON_Curve*& left_side, ON_Curve*& right_side)
{
    if (!left)
        left = new C();
    if (!right)
        right = new C();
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
    for (int m = 0; m < dim; m++)
        p[m] = m < 3 ? c[m] : 0.0;
}

}  // namespace on_curve
