#pragma once
// The point of a mesh nearest to a point or to a line, by a loop over its triangles.
#include <opennurbs.h>

#include <cstddef>

namespace Ky {

class KyaMeshPrimitive;

// The query point itself when the mesh has no triangles (also when it lacks its vertex or index array);
// triangle (may be null) then stays unchanged. An earlier triangle wins a tie.
ON_3dPoint CalcNearestPointOnMesh(const ON_3dPoint& point, const KyaMeshPrimitive& mesh, size_t* triangle);

// Per triangle, the triangle point nearest to where the line crosses its plane (the line's start for a
// parallel line); the pair closest together wins. The line's start when the mesh has no triangles.
// triangle and lineParameter may be null.
ON_3dPoint CalcNearestPointOnMesh(const ON_Line& line, const KyaMeshPrimitive& mesh, size_t* triangle,
                                  double* lineParameter);

}  // namespace Ky
