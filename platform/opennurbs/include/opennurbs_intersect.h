#pragma once
// Intersections of lines and planes.
#include "opennurbs_line.h"
#include "opennurbs_plane.h"

// Closest points of two infinite lines: false when they are parallel.
bool ON_Intersect(const ON_Line& lineA, const ON_Line& lineB, double* a, double* b);
// Parameter of the infinite line where it crosses the plane: false when parallel (t is still set).
bool ON_Intersect(const ON_Line& line, const ON_Plane& plane, double* line_parameter);
bool ON_Intersect(const ON_Line& line, const ON_PlaneEquation& plane_equation, double* line_parameter);
// Line of two planes (its direction is S.zaxis x R.zaxis, not unitized): false when parallel.
bool ON_Intersect(const ON_Plane& R, const ON_Plane& S, ON_Line& intersection_line);
// Point common to three planes: false unless the system has rank 3.
bool ON_Intersect(const ON_Plane& R, const ON_Plane& S, const ON_Plane& T, ON_3dPoint& intersection_point);
// Line-line intersection with optional clamping to the segments and a distance tolerance.
bool ON_IntersectLineLine(const ON_Line& lineA, const ON_Line& lineB, double* a, double* b, double tolerance,
                          bool bIntersectSegments);
