#pragma once
// Whether the boundary polylines of a face's trimming loops cross one another or themselves.
#include <cstddef>
#include <vector>

#include "kytessellation/KyaMeshFace.h"

namespace Ky {

// True when two segments of the closed polylines of the records cross properly (a touch at a shared point or
// along a common line is no crossing); a and b then name their records, a loop crossing itself giving a == b, and
// depth is how far the crossing reaches: the least distance of an end of either segment from the other's line,
// measured with u scaled by su and v by sv (approximate model lengths).
bool FindTrimLoopCrossing(const std::vector<KyaMeshFace::TrimLoopPolyline>& records, double su, double sv,
                          std::size_t& a, std::size_t& b, double& depth);

}  // namespace Ky
