#pragma once
// Self-tests of the spatial indexes on random data from the process-wide generator: they time the builds and
// searches and show the report in a message box.
#include "opennurbs.h"

namespace Ky {

// A triangle as an item of the loose octree self-test.
struct TestTriangle {
    ON_3dPoint a, b, c;
    ON_BoundingBox box;

    double DistanceTo(ON_3dPoint const& p, double bound) const;
};

// The loose octree's nearest-triangle search against a linear search.
void TestLooseOctree();
// Build and box-search times of the kd-tree, the kd-tables and the point octree, in 3D and 2D.
void TestOctree();

}  // namespace Ky
