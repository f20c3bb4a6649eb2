#pragma once
#include "kyhlr/HLRBoundingBox.h"

namespace KyHLR {

// Values that the projected model fixes before the hiding pass and the occlusion tests read.
struct HLRHidingContext {
    bool orthographic = true;
    HLRBoundingBox3D nearRegion;
    double screenTolerance = 0.0;
    double depthTolerance = 0.0;
    double freeEdgeDepthTolerance = 0.0;
};

HLRHidingContext& hidingContext();

}  // namespace KyHLR
