#pragma once
// GetBBox helpers for classes whose box is a stored or single-point box.
#include "opennurbs.h"

namespace on_io {

// Puts `box` into boxmin/boxmax, or grows them by it when bGrowBox is set and they hold a valid box.
inline bool BoxToMinMax(const ON_BoundingBox& box, double* boxmin, double* boxmax, bool bGrowBox)
{
    if (!boxmin || !boxmax) return false;
    if (!box.IsValid()) return bGrowBox && boxmin[0] <= boxmax[0];
    const bool grow = bGrowBox && boxmin[0] <= boxmax[0] && boxmin[1] <= boxmax[1] && boxmin[2] <= boxmax[2];
    for (int i = 0; i < 3; ++i) {
        boxmin[i] = grow ? std::min(boxmin[i], box.m_min[i]) : box.m_min[i];
        boxmax[i] = grow ? std::max(boxmax[i], box.m_max[i]) : box.m_max[i];
    }
    return true;
}

}  // namespace on_io
