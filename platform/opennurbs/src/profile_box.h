#pragma once
// The box openNURBS takes for an extrusion profile or a cap curve: NURBS curves by the control points of their
// Bezier spans, chains segment by segment, every other curve by its own box.
#include "opennurbs.h"

bool ON_ProfileBoundingBox(const ON_Curve& curve, ON_BoundingBox& box, bool bGrowBox);
