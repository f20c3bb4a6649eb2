#pragma once
// The corner points of the overlap of a model box and a view box that live in different frames.
#include <opennurbs.h>

#include <vector>

namespace Ky {

// modelToView maps model coordinates into view coordinates. Either output may be null; each is replaced
// by the overlap's points in its frame, sorted and without exact duplicates.
void KyaCalcIntersectonModelViewBox(const ON_BoundingBox& modelBox, const ON_BoundingBox& viewBox,
                                    const ON_Xform& modelToView, std::vector<ON_3dPoint>* modelPoints,
                                    std::vector<ON_3dPoint>* viewPoints);

}  // namespace Ky
