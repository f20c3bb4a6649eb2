#pragma once
// Control-point access shared by the NURBS and Bezier classes: one CV is dim doubles, then the weight when rational.
#include <algorithm>
#include <cmath>
#include <vector>

#include "opennurbs_core.h"

namespace on_cv {

// Work doubles, zeroed: on the stack up to N, on the heap beyond (splits and evaluations run per tree node).
template <std::size_t N>
class Scratch {
public:
    explicit Scratch(std::size_t n) : m_heap(n > N ? n : 0), m_data(n > N ? m_heap.data() : m_local)
    {
        if (n <= N) std::fill(m_local, m_local + n, 0.0);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    double* data() { return m_data; }
    double& operator[](std::size_t i) { return m_data[i]; }

private:
    double m_local[N];
    std::vector<double> m_heap;
    double* m_data;
};

inline void GetPoint(const double* cv, int dim, bool rat, ON_3dPoint& p)
{
    const double w = rat ? cv[dim] : 1.0;
    const double iw = w != 0.0 ? 1.0 / w : 1.0;
    p.x = cv[0] * iw;
    p.y = dim > 1 ? cv[1] * iw : 0.0;
    p.z = dim > 2 ? cv[2] * iw : 0.0;
}

inline void GetPoint(const double* cv, int dim, bool rat, ON_4dPoint& p)
{
    p.x = cv[0];
    p.y = dim > 1 ? cv[1] : 0.0;
    p.z = dim > 2 ? cv[2] : 0.0;
    p.w = rat ? cv[dim] : 1.0;
}

inline void SetPoint(double* cv, int dim, bool rat, const ON_3dPoint& p)
{
    const double c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < dim; k++) cv[k] = k < 3 ? c[k] : 0.0;
    if (rat) cv[dim] = 1.0;
}

inline void SetPoint(double* cv, int dim, bool rat, const ON_4dPoint& p)
{
    const double c[3] = {p.x, p.y, p.z};
    const double s = rat ? 1.0 : (p.w != 0.0 ? 1.0 / p.w : 1.0);
    for (int k = 0; k < dim; k++) cv[k] = k < 3 ? c[k] * s : 0.0;
    if (rat) cv[dim] = p.w;
}

inline bool IsAffine(const ON_Xform& x)
{
    return x.m_xform[3][0] == 0.0 && x.m_xform[3][1] == 0.0 && x.m_xform[3][2] == 0.0 && x.m_xform[3][3] == 1.0;
}

// Homogeneous transformation of one CV (dimensions above 3 keep their extra coordinates).
inline void Transform(double* cv, int dim, bool rat, const ON_Xform& xf)
{
    const double x = cv[0], y = dim > 1 ? cv[1] : 0.0, z = dim > 2 ? cv[2] : 0.0, w = rat ? cv[dim] : 1.0;
    double out[4];
    for (int r = 0; r < 4; r++)
        out[r] = xf.m_xform[r][0] * x + xf.m_xform[r][1] * y + xf.m_xform[r][2] * z + xf.m_xform[r][3] * w;
    for (int k = 0; k < dim && k < 3; k++) cv[k] = out[k];
    if (rat) cv[dim] = out[3];
}

// Grows [boxmin, boxmax] by the Euclidean location of one CV; returns false for a zero weight.
inline bool GrowBox(const double* cv, int dim, bool rat, double* boxmin, double* boxmax, bool& grow)
{
    const double w = rat ? cv[dim] : 1.0;
    if (w == 0.0) return false;
    for (int k = 0; k < dim; k++) {
        const double x = cv[k] / w;
        if (!grow)
            boxmin[k] = boxmax[k] = x;
        else {
            boxmin[k] = std::min(boxmin[k], x);
            boxmax[k] = std::max(boxmax[k], x);
        }
    }
    grow = true;
    return true;
}

// A box of dim coordinates as an ON_BoundingBox (missing coordinates 0).
inline ON_BoundingBox MakeBox(int dim, const double* boxmin, const double* boxmax)
{
    ON_3dPoint a(boxmin[0], dim > 1 ? boxmin[1] : 0.0, dim > 2 ? boxmin[2] : 0.0);
    ON_3dPoint b(boxmax[0], dim > 1 ? boxmax[1] : 0.0, dim > 2 ? boxmax[2] : 0.0);
    return ON_BoundingBox(a, b);
}

// One CV converted between polynomial and homogeneous form (the Euclidean location is kept).
inline void ConvertCV(const double* src, int dim, bool src_rat, double* dst, bool dst_rat)
{
    const double w = src_rat ? src[dim] : 1.0;
    const double s = (src_rat && !dst_rat && w != 0.0) ? 1.0 / w : 1.0;
    for (int k = 0; k < dim; k++) dst[k] = src[k] * s;
    if (dst_rat) dst[dim] = w;
}

// CV accessors of any class with m_dim and m_is_rat.
template <class Obj, class P>
bool SetCVAt(double* cv, const Obj& obj, const P& point)
{
    if (cv) SetPoint(cv, obj.m_dim, obj.m_is_rat != 0, point);
    return cv != nullptr;
}

template <class Obj, class P>
bool GetCVAt(const double* cv, const Obj& obj, P& point)
{
    if (cv) GetPoint(cv, obj.m_dim, obj.m_is_rat != 0, point);
    return cv != nullptr;
}

// Grows a zero-filled array to at least need values, keeping its contents.
inline void Reserve(double*& array, int& capacity, int need)
{
    if (need <= capacity) return;
    double* p = new double[need]();
    if (array) std::copy(array, array + capacity, p);
    delete[] array;
    array = p;
    capacity = need;
}

// Reverses a CV grid (any class with CV(i,j) and CVSize()) along dir.
template <class Grid>
void ReverseGrid(Grid& g, int dir, int count_dir, int count_other)
{
    const int cvs = g.CVSize();
    for (int a = 0, b = count_dir - 1; a < b; a++, b--)
        for (int k = 0; k < count_other; k++) {
            double* p = dir ? g.CV(k, a) : g.CV(a, k);
            double* q = dir ? g.CV(k, b) : g.CV(b, k);
            std::swap_ranges(p, p + cvs, q);
        }
}

// The box of any object with GetBBox and m_dim, as an ON_BoundingBox.
template <class Obj>
ON_BoundingBox BoxOf(const Obj& obj)
{
    double mn[8] = {0}, mx[8] = {0};
    std::vector<double> heap;
    double* lo = mn;
    double* hi = mx;
    if (obj.m_dim > 8) {
        heap.resize(2 * obj.m_dim);
        lo = heap.data();
        hi = lo + obj.m_dim;
    }
    if (!obj.GetBBox(lo, hi, false)) return ON_BoundingBox();
    return MakeBox(obj.m_dim, lo, hi);
}

}  // namespace on_cv
