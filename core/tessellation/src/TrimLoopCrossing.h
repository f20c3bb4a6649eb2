#pragma once
// Whether the boundary polylines of a face's trimming loops cross one another or themselves.
#include <cstddef>
#include <vector>

#include "kytessellation/KyaMeshFace.h"

namespace Ky {

// Two crossing segments of the polylines: the records they belong to (a <= b; a == b for a loop crossing itself)
// and their ends.
struct TrimLoopCrossing {
    std::size_t a = 0, b = 0;
    ON_2dPoint p0, p1, q0, q1;
};

// True when two segments of the closed polylines of the records cross properly (a touch at a shared point or
// along a common line is no crossing); the first such pair found goes into crossing.
bool FindTrimLoopCrossing(const std::vector<KyaMeshFace::TrimLoopPolyline>& records, TrimLoopCrossing& crossing);

// How far the crossing reaches: the least distance of an end of either segment from the other's line, with u
// scaled by su and v by sv (approximate model lengths).
double CrossingDepth(const TrimLoopCrossing& crossing, double su, double sv);

}  // namespace Ky
