#pragma once
// Constants, tolerances and small numeric helpers shared by every openNURBS class.
#include <cfloat>
#include <climits>
#include <cmath>

#define ON_PI 3.141592653589793238462643
#define ON_2PI (2.0 * ON_PI)
#define ON_HALFPI (0.5 * ON_PI)
#define ON_DEGREES_TO_RADIANS (ON_PI / 180.0)
#define ON_RADIANS_TO_DEGREES (180.0 / ON_PI)

#define ON_DBL_MAX DBL_MAX
#define ON_DBL_MIN DBL_MIN
#define ON_FLT_MAX FLT_MAX
#define ON_FLT_MIN FLT_MIN

#define ON_EPSILON 2.2204460492503131e-16
#define ON_SQRT_EPSILON 1.490116119385000000e-8
#define ON_FLOAT_EPSILON 1.192092896e-07
#define ON_SQRT_FLOAT_EPSILON 3.452669830725202719e-4
#define ON_ZERO_TOLERANCE 2.3283064365386962890625e-10
#define ON_RELATIVE_TOLERANCE 2.27373675443232059478759765625e-13
#define ON_ZERO_CURVATURE_TOLERANCE 1.0e-8
#define ON_DEFAULT_ANGLE_TOLERANCE (ON_PI / 180.0)
#define ON_DEFAULT_ANGLE_TOLERANCE_COSINE 0.99984769515639123915701155881391

#define ON_UNSET_VALUE -1.23432101234321e+308
#define ON_UNSET_POSITIVE_VALUE 1.23432101234321e+308
#define ON_UNSET_FLOAT -1.234321e+38f
#define ON_UNSET_POSITIVE_FLOAT 1.234321e+38f
#define ON_UNSET_COLOR 0xFFFFFFFFu
#define ON_UNSET_INT_INDEX (INT_MIN + 1)
#define ON_UNSET_UINT_INDEX 0xFFFFFFFFu

// A coordinate is valid when it is strictly between the two unset values (false for NaN and infinities).
#define ON_IS_VALID(x) ((x) > ON_UNSET_VALUE && (x) < ON_UNSET_POSITIVE_VALUE)
#define ON_IS_VALID_FLOAT(x) ((x) > ON_UNSET_FLOAT && (x) < ON_UNSET_POSITIVE_FLOAT)
#define ON_CV_COORDINATE_IS_VALID(x) ((x) > -1.0e307 && (x) < 1.0e307)

inline bool ON_IsValid(double x) { return ON_IS_VALID(x); }
inline bool ON_IsValidFloat(float x) { return ON_IS_VALID_FLOAT(x); }
inline bool ON_IsUnsetValue(double x) { return x == ON_UNSET_VALUE || x == ON_UNSET_POSITIVE_VALUE; }

// -1/0/+1 with NaN sorting after every number and two NaNs equal.
int ON_CompareDouble(double a, double b);
// Lexicographic ON_CompareDouble over count values.
int ON_CompareDoubleArray(int count, const double* a, const double* b);

// Euclidean lengths computed the way openNURBS does: largest coordinate factored out to avoid overflow.
double ON_Length2d(double x, double y);
double ON_Length3d(double x, double y, double z);

// Tolerant coincidence used by closed/periodic tests; dim coordinates, optionally homogeneous.
bool ON_PointsAreCoincident(int dim, bool is_rat, const double* a, const double* b);
bool ON_PointsAreCoincident(int dim, bool is_rat, int point_count, int point_stride, const double* points);
int ON_ComparePoint(int dim, bool is_rat, const double* a, const double* b);
int ON_ComparePointList(int dim, bool is_rat, int point_count, int point_strideA, const double* pointA,
                        int point_strideB, const double* pointB);

// Parameter fuzz around t inside [t0,t1].
bool ON_GetParameterTolerance(double t0, double t1, double t, double* tminus, double* tplus);

// Solves the 3x3 system rows (x,y,z)·X = d; returns the rank, X only when the rank is 3.
int ON_Solve3x3(const double row0[3], const double row1[3], const double row2[3], double d0, double d1, double d2,
                double* x_addr, double* y_addr, double* z_addr, double* pivot_ratio);
