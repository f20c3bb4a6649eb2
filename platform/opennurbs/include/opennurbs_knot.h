#pragma once
// Knot vectors in openNURBS's convention: order + cv_count - 2 knots (no superfluous end knots),
// domain [knot[order-2], knot[cv_count-1]], span k covering [knot[k+order-2], knot[k+order-1]].

int ON_KnotCount(int order, int cv_count);

// Span index for t (0 .. cv_count-order); side < 0 takes the span to the left at an interior knot.
int ON_NurbsSpanIndex(int order, int cv_count, const double* knot, double t, int side = 0, int hint = 0);

// Number of knots equal to knot[knot_index] (counting the whole run it belongs to).
int ON_KnotMultiplicity(int order, int cv_count, const double* knot, int knot_index);

// Number of non-empty spans in the domain.
int ON_KnotVectorSpanCount(int order, int cv_count, const double* knot);

// The distinct span ends: span_count + 1 values.
bool ON_GetKnotVectorSpanVector(int order, int cv_count, const double* knot, double* s);

// end 0 start, 1 end, 2 both.
bool ON_IsKnotVectorClamped(int order, int cv_count, const double* knot, int end = 2);
bool ON_IsKnotVectorPeriodic(int order, int cv_count, const double* knot);
bool ON_IsValidKnotVector(int order, int cv_count, const double* knot);

// Uniform clamped knots with the given spacing starting at 0.
bool ON_MakeClampedUniformKnotVector(int order, int cv_count, double* knot, double delta = 1.0);

// Snaps t to the span end k0 or k1 when it is numerically equal to it (split and trim parameters).
bool ON_TweakSplitTrimParameter(double k0, double k1, double& t);

// Maps knots linearly from their current domain onto [t0,t1] with exact end values.
bool ON_SetKnotVectorDomain(int order, int cv_count, double* knot, double t0, double t1);

// Reverses and negates: domain [a,b] becomes [-b,-a].
bool ON_ReverseKnotVector(int order, int cv_count, double* knot);
