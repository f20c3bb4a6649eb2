#pragma once
#include <cstdint>

#include "kyhlr/HLREdgeKinds.h"
#include "kyhlr/HLRHidingObject.h"
#include "kyhlr/HLRIntervals.h"
#include "kyhlr/HLRObservables.h"
#include "kyhlr/HLRProjectedTriangleVertex.h"

namespace KyHLR {

class HLRProjectedTriangle;

// The arrays that an edge's positions index, and the edge's hidden stretches. Its owner (triangle or free-edge
// data) holds the arrays, set once its vertices and triangles stay where they are, with no stretches; free edges
// have no triangles. Most edges have no hidden stretch and share their owner's; an edge takes a copy of its own
// at its first, so that it reaches both through one pointer.
struct HLRProjectedEdgeArrays {
    HLRProjectedTriangleVertex const* m_pVertices = nullptr;
    HLRProjectedTriangle const* m_pTriangles = nullptr;
    HLRIntervals m_hidden = {};
};

// One edge of the projected model: shared by at most two triangles, or a segment of a free edge.
// The valid flag's base comes after the boxes, so that the all-hidden flag and the kind fill its padding.
// Its ends and triangles are 32-bit positions into its owner's arrays, and its hidden stretches are reached
// through the same pointer, which keeps the record at 72 bytes.
class HLRProjectedTriangleEdge final : public HLRHiddenObject, public HLRValidityObservable, public HLREdgeKinds {
public:
    static constexpr std::uint32_t NONE = ~std::uint32_t(0);  // no triangle on that side

    HLRProjectedTriangleEdge(HLRProjectedEdgeArrays const* arrays, std::uint32_t start, std::uint32_t end,
                             std::uint32_t left = NONE, std::uint32_t right = NONE);
    // A copy has hidden stretches of its own.
    HLRProjectedTriangleEdge(HLRProjectedTriangleEdge const& other);
    HLRProjectedTriangleEdge& operator=(HLRProjectedTriangleEdge const& other);
    ~HLRProjectedTriangleEdge() override;

    HLRProjectedTriangleVertex const* startVertex() const { return m_pArrays->m_pVertices + m_iStart; }
    HLRProjectedTriangleVertex const* endVertex() const { return m_pArrays->m_pVertices + m_iEnd; }
    HLRProjectedTriangle const* leftTriangle() const { return triangle(m_iLeft); }
    HLRProjectedTriangle const* rightTriangle() const { return triangle(m_iRight); }
    int type() const { return m_type; }
    HLRIntervals const& hiddenIntervals() const { return m_pArrays->m_hidden; }
    bool isAllHidden() const { return m_bAllHidden; }
    bool isFeatureLine() const { return (ALL_MASK & m_type) != 0; }

    void hideAll() { m_bAllHidden = true; }
    void hideFromTo(double from, double to);

    HLRVector2D coordinate2DAt(double t) const;
    HLRVector3D coordinate3DAt(double t) const;

    HLRBox2D setBoundingBox2D() override;
    HLRBox3D setBoundingBox3D() override;

    // Classifies the edge from its two triangles; creaseAngle in radians.
    void setType(double creaseAngle);
    // The cosine between the two normals at or above which an edge is smooth, for a crease angle in radians.
    static double creaseThreshold(double creaseAngle);
    // setType with the threshold of its crease angle, which many edges share.
    void setTypeByThreshold(double threshold);
    void setTypeAsFreeEdge() { m_type = FREE_EDGE; }
    void setTypeAsDimensionLine() { m_type = DIMENSION_LINE; }

private:
    HLRProjectedTriangle const* triangle(std::uint32_t i) const
    {
        return i == NONE ? nullptr : m_pArrays->m_pTriangles + i;
    }

    // A copy of the arrays that this edge made for its own hidden stretches, or null while it shares its owner's.
    HLRProjectedEdgeArrays* ownArrays() const
    {
        return m_bOwnArrays ? const_cast<HLRProjectedEdgeArrays*>(m_pArrays) : nullptr;
    }

    bool m_bAllHidden = false;
    bool m_bOwnArrays = false;
    int m_type = NO_TYPE;
    HLRProjectedEdgeArrays const* m_pArrays;
    std::uint32_t m_iStart;
    std::uint32_t m_iEnd;
    std::uint32_t m_iLeft;
    std::uint32_t m_iRight;
};

static_assert(sizeof(void*) != 8 || sizeof(HLRProjectedTriangleEdge) == 72, "the projected edge grew");

}  // namespace KyHLR
