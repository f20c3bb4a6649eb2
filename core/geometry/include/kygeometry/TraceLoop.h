#pragma once
// Boundary loops of a triangle set: the closed chains of triangle sides that no other triangle shares.
#include <KyaMeshPrimitive.h>

#include <cstddef>
#include <vector>

namespace Ky {

// Appends one vertex list per boundary loop, in the triangles' own orientation (outer loops of
// counter-clockwise triangles run counter-clockwise). False when the triangles give no half-edge structure or
// a loop cannot be closed; loops found before stay appended.
bool TraceLoopFromTriangleArray(std::vector<KyaMeshPrimitive::TriangleIndex> const& triangles,
                                std::vector<std::vector<std::size_t>>& loops);

}  // namespace Ky
