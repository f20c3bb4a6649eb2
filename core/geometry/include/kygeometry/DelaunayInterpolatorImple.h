#pragma once
// Base of interpolators of data known at scattered plane points: triangulates the datum points, gives the
// vertices the triangulator invents datums of their own, finds the datum triangle of a query point and
// triangulates a trimmed face over the datum points. The subclass owns the datum values.
#include <array>
#include <cstddef>
#include <vector>

#include "kygeometry/DelaunayTriangulator.h"
#include "kygeometry/TrimmedFace2D.h"

namespace Ky::DelaunayTriangulator {

class DelaunayInterpolatorImple : public DelaunayTriangulator {
protected:
    DelaunayInterpolatorImple();
    ~DelaunayInterpolatorImple() override;
    // The datum for a vertex at ratio (0 to 1) along a constraint from a point with datum first to one with second.
    virtual std::size_t InterpolateDatum(std::size_t first, std::size_t second, double ratio) = 0;

    static std::size_t AttrToIndex(void* attribute) { return reinterpret_cast<std::size_t>(attribute) - 1; }
    static void* IndexToAttr(std::size_t index) { return reinterpret_cast<void*>(index + 1); }

    void TriangulateBaseDatum(std::vector<Point> const& points, std::vector<Constraint> const& constraints);
    void GetNearestTriangleDatumUV(ON_2dPoint const& p, std::array<std::size_t, 3>& datum, ON_2dPoint& uv) const;
    void InterpolateFaceImple(TrimmedFace2D const& face, std::vector<std::vector<ON_2dPoint>> const& polylines,
                              std::vector<TriangleFace>& faces, std::vector<TriangleHalfEdge>& halfEdges,
                              std::vector<TriangleVertex>& vertices,
                              std::vector<ConstraintOutput>& constraintOutputs) const;
};

}  // namespace Ky::DelaunayTriangulator
