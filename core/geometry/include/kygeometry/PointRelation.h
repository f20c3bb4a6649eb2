#pragma once
// Where a point lies with respect to a triangle (a, b, c); edge i runs from corner i to corner i + 1 mod 3.

namespace Ky {

enum class PointRelation : int {
    Outside = 0,
    Inside = 1,
    OnVertex0 = 2,
    OnVertex1 = 3,
    OnVertex2 = 4,
    OnEdge01 = 5,
    OnEdge12 = 6,
    OnEdge20 = 7,
};

}  // namespace Ky
