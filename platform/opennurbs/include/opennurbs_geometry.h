#pragma once
// Curves, surfaces, Bezier pieces, curve and surface trees.
#include "opennurbs_core.h"
#include "opennurbs_knot.h"
#include "opennurbs_evaluate_nurbs.h"
#include "opennurbs_bezier.h"
#include "opennurbs_curve.h"
#include "opennurbs_nurbscurve.h"
#include "opennurbs_curvetree.h"
#include "opennurbs_surface.h"
#include "opennurbs_nurbssurface.h"
#include "opennurbs_surfacetree.h"
