#pragma once
// Every triangle of a mesh that an infinite line passes through.
#include <opennurbs.h>

#include <cstddef>
#include <map>

namespace Ky {

class KyaMeshPrimitive;

// hits: line parameter -> triangle number, ascending; equal parameters (a line through a shared edge)
// stay separate entries. Empty for a zero-length line or a mesh without vertex or index array.
void CalcIntersectionLineMesh(const ON_Line& line, const KyaMeshPrimitive& mesh, std::multimap<double, size_t>& hits);

}  // namespace Ky
