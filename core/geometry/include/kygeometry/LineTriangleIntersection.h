#pragma once
// Where an infinite line meets a triangle. A line's parameter s places from + s * (to - from).
#include <opennurbs.h>

namespace Ky {

// Whether the infinite line passes through the triangle (either orientation, the boundary included).
bool IsIntersectLineTriangle(const ON_Line& line, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c);

// The line parameter of the hit with the triangle's plane, when the line passes through the triangle
// and is not parallel to its plane.
bool CalcIntersectionLineTriangle(const ON_Line& line, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c,
                                  double& s);

// Two-sided Moller-Trumbore: the hit is a + u (b - a) + v (c - a) = from + s (to - from). No range test on
// s; false (outputs untouched) when the line misses or |det| <= epsilon (parallel).
bool KyaCalcIntersectionLineTriangle(double epsilon, const ON_Line& line, const ON_3dPoint& a, const ON_3dPoint& b,
                                     const ON_3dPoint& c, double& s, double& u, double& v);

}  // namespace Ky
