#pragma once
// The area a set of meshes covers when seen along a direction, exactly from the outline (by counting pixels:
// kyrender/ProjectedAreaRaster.h).
#include <KyaMeshPrimitive.h>
#include <opennurbs.h>
#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace Ky {

// 0.0 for no meshes, -1.0 when the outline cannot be built.
double KyaCalcProjectionArea(const ON_3dVector& direction,
                             const std::vector<boost::intrusive_ptr<const KyaMeshPrimitive>>& meshes);

}  // namespace Ky
