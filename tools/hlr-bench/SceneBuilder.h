#pragma once
#include "kyhlr/HLRRecords.h"

namespace HLRBench {

// A grid of boxes, spheres and cylinders, neighbours overlapping, with about the given number of triangles.
KyHLR::Polygon3D buildScene(long targetTriangles);

}  // namespace HLRBench
