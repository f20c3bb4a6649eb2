#pragma once
// Whether two triangles in space overlap, on orientation predicates with a static error bound.
#include <array>

#include "opennurbs.h"

namespace Ky {

// Degenerate triangles (a needle at the first corner, or two equal corners) collide with nothing; contacts
// at a point or along an edge in different planes do not count, coplanar touching does.
bool KyaCollisionDetectionTriangleToTriangle(const std::array<ON_3dPoint, 3>& t1, const std::array<ON_3dPoint, 3>& t2);

// True when the triangles still collide after every corner moved `tolerance` towards its centroid.
bool KyaCollisionDetectionTriangleToTriangleWithTolerance(const std::array<ON_3dPoint, 3>& t1,
                                                          const std::array<ON_3dPoint, 3>& t2, double tolerance);

}  // namespace Ky
