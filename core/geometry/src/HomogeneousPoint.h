#pragma once

#include "opennurbs.h"

namespace Ky::detail {

// A rational control point's place in space.
inline ON_3dPoint Euclidean(ON_4dPoint const& p)
{
    return ON_3dPoint(p.x / p.w, p.y / p.w, p.z / p.w);
}

}  // namespace Ky::detail
