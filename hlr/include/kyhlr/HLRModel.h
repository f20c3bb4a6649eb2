#pragma once
// The triangle model: shells of faces over pools of vertices, triangles and edges with their neighbours.
#include <list>
#include <vector>

#include "kyhlr/HLRProgressObservable.h"
#include "kyhlr/HLRRecords.h"

namespace KyHLR {

struct HLRTriangleVertex {
    double x, y, z;
    int index;  // its position in the vertex vector
};

struct HLRTriangle {
    HLRTriangleVertex* m_pVertices[3];
    int index;  // its position in the triangle list
};

class HLRTriangleEdge {
public:
    HLRTriangleEdge(HLRTriangleVertex* start, HLRTriangleVertex* end, HLRTriangle* left)
        : m_pStart(start), m_pEnd(end), m_pLeftTriangle(left)
    {
    }
    virtual ~HLRTriangleEdge() = default;
    HLRTriangleVertex* m_pStart;
    HLRTriangleVertex* m_pEnd;
    HLRTriangle* m_pLeftTriangle;             // runs from start to end
    HLRTriangle* m_pRightTriangle = nullptr;  // runs from end to start
};

class HLRTriangleData {
public:
    HLRTriangleData() = default;
    HLRTriangleData(HLRTriangleData const&) = delete;
    HLRTriangleData& operator=(HLRTriangleData const&) = delete;
    virtual ~HLRTriangleData() = default;

    // Pairs the directed edges of the non-degenerate triangles into left and right neighbours.
    void buildEdges();

    std::vector<HLRTriangleVertex> m_vertices;
    std::list<HLRTriangleEdge> m_edges;
    std::list<HLRTriangle> m_triangles;
};

class HLRFace {
public:
    virtual ~HLRFace() = default;
    std::vector<HLRTriangle*> m_triangles;
};

class HLRFreeEdge {
public:
    virtual ~HLRFreeEdge() = default;
    std::vector<ON_3dPoint> m_points;
};

class HLRShell {
public:
    explicit HLRShell(HLRTriangleData* data) : m_pTriangleData(data) {}
    HLRShell(HLRShell const&) = delete;
    HLRShell& operator=(HLRShell const&) = delete;
    virtual ~HLRShell() = default;
    std::size_t numberOfFreeEdgePoints() const;

    HLRTriangleData* m_pTriangleData;
    std::list<HLRFace> m_faces;
    std::list<HLRFreeEdge> m_freeEdges;
};

class HLRModel : public HLRProgressObservable {
public:
    HLRModel() = default;
    ~HLRModel() override = default;

    // Builds from one indexed triangle list; an index outside the vertices throws HLRError and builds nothing.
    void build(Polygon3D const& polygon);
    void setUpProgressObservation(HLRProgressCallback callback) override;

    std::list<HLRShell> const& shells() const { return m_shells; }
    std::list<HLRTriangleData> const& triangleData() const { return m_triangleData; }

private:
    void buildTriangleData();
    HLRShell& newShell(HLRTriangleData& data);
    HLRTriangleData& newTriangleData();

    std::list<HLRShell> m_shells;
    std::list<HLRTriangleData> m_triangleData;
};

}  // namespace KyHLR
