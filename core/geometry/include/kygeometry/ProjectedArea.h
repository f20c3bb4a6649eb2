#pragma once
// The area a set of meshes covers when seen along a direction: exactly from the outline, or by counting pixels.
#include <KyaMeshPrimitive.h>
#include <atltypes.h>
#include <boost/intrusive_ptr.hpp>
#include <opennurbs.h>

#include <vector>

namespace Ky {

// 0.0 for no meshes, -1.0 when the outline cannot be built.
double KyaCalcProjectionArea(const ON_3dVector& direction,
                             const std::vector<boost::intrusive_ptr<const KyaMeshPrimitive>>& meshes);

// Covered pixels of a `size` bitmap stretched over the projected box, times the pixel area; 0.0 on failure.
double KyaCalcProjectionAreaByRasterize(const CSize& size, const ON_3dVector& direction,
                                        const std::vector<boost::intrusive_ptr<const KyaMeshPrimitive>>& meshes);

}  // namespace Ky
