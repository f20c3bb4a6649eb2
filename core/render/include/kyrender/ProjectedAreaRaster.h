#pragma once
// The area a set of meshes covers when seen along a direction, by counting the pixels of a bitmap (exactly from the
// outline: kygeometry/ProjectedArea.h).
#include <KyaMeshPrimitive.h>
#include <atltypes.h>
#include <opennurbs.h>
#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace Ky {

// Covered pixels of a `size` bitmap stretched over the projected box, times the pixel area; 0.0 on failure.
double KyaCalcProjectionAreaByRasterize(const CSize& size, const ON_3dVector& direction,
                                        const std::vector<boost::intrusive_ptr<const KyaMeshPrimitive>>& meshes);

}  // namespace Ky
