#pragma once
// B-spline and Bezier evaluation on raw openNURBS arrays (homogeneous CVs when rational).

// knot points to the 2*(order-1) knots of one span; N gets order*order values, its first row the degree-d values.
bool ON_EvaluateNurbsBasis(int order, const double* knot, double t, double* N);
// Overwrites rows 1..der_count of N with the derivatives of the degree-d basis functions.
bool ON_EvaluateNurbsBasisDerivatives(int order, const double* knot, int der_count, double* N);

// Point and der_count derivatives of one span; v receives (der_count+1) items of v_stride doubles (dim values each).
bool ON_EvaluateNurbsSpan(int dim, bool is_rat, int order, const double* knot, int cv_stride, const double* cv,
                          int der_count, double t, int v_stride, double* v);

// Surface bispan: knot[2] are the span knots in s and t; output S, Ds, Dt, Dss, Dst, Dtt, ...
bool ON_EvaluateNurbsSurfaceSpan(int dim, bool is_rat, const int order[2], const double* const knot[2],
                                 const int cv_stride[2], const double* cv, int der_count, double s, double t,
                                 int v_stride, double* v);

// Replaces homogeneous derivatives (dim+1 values each) by Euclidean ones (first dim values).
bool ON_EvaluateQuotientRule(int dim, int der_count, int v_stride, double* v);
bool ON_EvaluateQuotientRule2(int dim, int der_count, int v_stride, double* v);

// Bezier curve with domain [t0,t1].
bool ON_EvaluateBezier(int dim, bool is_rat, int order, int cv_stride, const double* cv, double t0, double t1,
                       int der_count, double t, int v_stride, double* v);

// Blossom (polar form) of one span at order-1 arguments; result cvdim values.
bool ON_EvaluateNurbsBlossom(int cvdim, int order, int cv_stride, const double* cv, const double* knot,
                             const double* args, double* P);

// Restricts one span's CVs in place: side -1 keeps [knot[order-2], t], +1 keeps [t, knot[order-1]]
// (the resulting CVs are the Bezier-like CVs with t fully multiple at that end).
bool ON_EvaluateNurbsDeBoor(int cv_dim, int order, int cv_stride, double* cv, const double* knot, int side, double t);

// The Bezier control points of one span (order CVs of cv_dim values starting at cv, knots of that span).
bool ON_ConvertNurbSpanToBezier(int cvdim, int order, int cvstride, double* cv, const double* knot, double t0,
                                double t1);

// Binomial coefficient (i+j choose i) as a double.
double ON_BinomialCoefficient(int i, int j);
