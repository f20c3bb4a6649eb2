#pragma once
// Point, partial derivatives and unit normal of a Bezier patch, with fix-ups at poles and corners.
#include "opennurbs.h"

namespace Ky {

// uv in [0, 1] x [0, 1]; every output may be null.
void CalcPointNormal(ON_BezierSurface const* patch, ON_2dPoint const& uv, ON_3dPoint* point, ON_3dVector* du,
                     ON_3dVector* dv, ON_3dVector* normal);

}  // namespace Ky
