#pragma once
#include "kymodel/KymShape.h"
#include "kyrender/KyvModelDrawer.h"

namespace Ky::detail {

// True when the shape was drawn in this pass; stamps it otherwise.
inline bool Stamp(const KymShape& shape, const KyvModelDrawer* drawer)
{
    if (shape.IsEqualLastDrawer(drawer, drawer->GetDrawID())) return true;
    shape.SetLastDrawer(drawer, drawer->GetDrawID());
    return false;
}

}  // namespace Ky::detail
