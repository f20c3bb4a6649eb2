#pragma once
#include "kyhlr/HLREdgeKinds.h"
#include "kyhlr/HLRHidingObject.h"
#include "kyhlr/HLRIntervals.h"
#include "kyhlr/HLRObservables.h"
#include "kyhlr/HLRProjectedTriangleVertex.h"

namespace KyHLR {

class HLRProjectedTriangle;

// One edge of the projected model: shared by at most two triangles, or a segment of a free edge.
// The valid flag's base comes after the boxes, so that the all-hidden flag and the kind fill its padding.
class HLRProjectedTriangleEdge final : public HLRHiddenObject, public HLRValidityObservable, public HLREdgeKinds {
public:
    HLRProjectedTriangleEdge(HLRProjectedTriangleVertex const* start, HLRProjectedTriangleVertex const* end,
                             HLRProjectedTriangle const* left, HLRProjectedTriangle const* right);

    HLRProjectedTriangleVertex const* startVertex() const { return m_pStart; }
    HLRProjectedTriangleVertex const* endVertex() const { return m_pEnd; }
    HLRProjectedTriangle const* leftTriangle() const { return m_pLeft; }
    HLRProjectedTriangle const* rightTriangle() const { return m_pRight; }
    int type() const { return m_type; }
    HLRIntervals const& hiddenIntervals() const { return m_hiddenIntervals; }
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
    bool m_bAllHidden = false;
    int m_type = NO_TYPE;
    HLRProjectedTriangleVertex const* m_pStart;
    HLRProjectedTriangleVertex const* m_pEnd;
    HLRProjectedTriangle const* m_pLeft;
    HLRProjectedTriangle const* m_pRight;
    HLRIntervals m_hiddenIntervals;
};

}  // namespace KyHLR
