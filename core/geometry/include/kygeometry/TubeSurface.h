#pragma once
// Tubes skinned through a sequence of circles.
#include <opennurbs.h>

#include <memory>
#include <vector>

namespace Ky {

// The circles lie at the chord lengths of their centre polyline in u; a circle whose centre repeats the
// previous one is dropped. The tube leaves its first and last circle along their normals. Empty when
// fewer than two usable circles remain.
std::shared_ptr<ON_NurbsSurface> CreateTubeFromCircleArray(const std::vector<ON_Circle>& circles);

// One circle of the given radius in every plane, then as above.
std::shared_ptr<ON_NurbsSurface> CreateTubeFromCenterNormalArray(const std::vector<ON_Plane>& planes, double radius);

}  // namespace Ky
