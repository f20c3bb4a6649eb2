#pragma once
// The triangle model: shells of faces over pools of vertices, triangles and edges with their neighbours.
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include <KyaMeshPrimitive.h>

#include <boost/intrusive_ptr.hpp>

#include "kyhlr/HLRProgressObservable.h"
#include "kyhlr/HLRRecords.h"
#include "kyhlr/LargePageAllocator.h"

namespace Ky {
class KymMesh;
}  // namespace Ky

namespace KyHLR {

struct HLRTriangleVertex {
    double x, y, z;
    int index;  // its position in the vertex vector
};

// Corners and neighbours are positions in the arrays of their triangle data, not pointers: half the bytes, and the
// arrays may be read wherever they are.
struct HLRTriangle {
    std::uint32_t m_iVertices[3];  // positions in the vertex vector, in the order of the source triangle
    int index;                     // its position in the triangle list
};

class HLRTriangleEdge final {
public:
    static constexpr std::uint32_t NONE = ~std::uint32_t(0);  // no triangle

    HLRTriangleEdge() = default;
    HLRTriangleEdge(std::uint32_t start, std::uint32_t end, std::uint32_t left)
        : m_iStart(start), m_iEnd(end), m_iLeftTriangle(left)
    {
    }
    // Not virtual: a plain record held by value in the edge vector.
    ~HLRTriangleEdge() = default;
    std::uint32_t m_iStart = 0;  // vertex positions
    std::uint32_t m_iEnd = 0;
    std::uint32_t m_iLeftTriangle = NONE;   // triangle positions; runs from start to end
    std::uint32_t m_iRightTriangle = NONE;  // runs from end to start
};

class HLRTriangleData {
public:
    HLRTriangleData() = default;
    HLRTriangleData(HLRTriangleData const&) = delete;
    HLRTriangleData& operator=(HLRTriangleData const&) = delete;
    virtual ~HLRTriangleData() = default;

    // Pairs the directed edges of the non-degenerate triangles into left and right neighbours.
    void buildEdges();

    HLRTriangleVertex const& vertex(HLRTriangle const& t, int corner) const
    {
        return m_vertices[t.m_iVertices[corner]];
    }
    HLRTriangleVertex const& start(HLRTriangleEdge const& e) const { return m_vertices[e.m_iStart]; }
    HLRTriangleVertex const& end(HLRTriangleEdge const& e) const { return m_vertices[e.m_iEnd]; }
    // Null when the edge has no triangle on that side.
    HLRTriangle const* leftTriangle(HLRTriangleEdge const& e) const { return triangleAt(e.m_iLeftTriangle); }
    HLRTriangle const* rightTriangle(HLRTriangleEdge const& e) const { return triangleAt(e.m_iRightTriangle); }

    // Each vector is sized before any address into it is taken and never grows afterwards.
    WindowQuery::Imple::LargeVector<HLRTriangleVertex> m_vertices;
    WindowQuery::Imple::LargeVector<HLRTriangleEdge> m_edges;  // in order of first appearance
    WindowQuery::Imple::LargeVector<HLRTriangle> m_triangles;

private:
    HLRTriangle const* triangleAt(std::uint32_t i) const
    {
        return i == HLRTriangleEdge::NONE ? nullptr : &m_triangles[i];
    }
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

// The arrays of one face of a mesh: triangles as three indices into the vertices.
struct HLRMeshPart {
    std::shared_ptr<Ky::KyaMeshPrimitive::VertexArray const> vertices;
    std::shared_ptr<Ky::KyaMeshPrimitive::TriangleArray const> triangles;
};

class HLRModel : public HLRProgressObservable {
public:
    // A copy of the part holding only the vertices its triangles use, numbered in order of first use.
    static HLRMeshPart compactPart(HLRMeshPart const& part);

    HLRModel() = default;
    ~HLRModel() override = default;

    // Builds from one indexed triangle list; an index outside the vertices throws HLRError and builds nothing.
    void build(Polygon3D const& polygon);
    // Builds one shell per mesh shape and one face per part of its mesh; shapes without a mesh are skipped. Within a
    // part, points that stand for one point of the shape (HLRCoincidentPoints) are one vertex. An index outside a
    // part's vertices throws HLRError and builds nothing.
    void build(std::vector<boost::intrusive_ptr<Ky::KymMesh>> const& meshes, bool perFace);
    void setUpProgressObservation(HLRProgressCallback callback) override;
    // Frees the vertices, triangles, edges and face and free-edge lists, keeping the shells and faces themselves:
    // once projected, the hiding pass and what follows read only the projected model. The model cannot be built
    // again. The freed memory, with what building left free, goes back to the system (glibc), where the hiding
    // pass's fresh mappings could not reuse it.
    void releaseTriangles();

    std::list<HLRShell> const& shells() const { return m_shells; }
    std::list<HLRTriangleData> const& triangleData() const { return m_triangleData; }

    // True when the primitive's class is the body mesh class or derives from it.
    static bool isBodyMesh(Ky::KyaMesh const& primitive);

private:
    void buildTriangleData();
    HLRShell& newShell(HLRTriangleData& data);
    HLRTriangleData& newTriangleData();

    std::list<HLRShell> m_shells;
    std::list<HLRTriangleData> m_triangleData;
};

}  // namespace KyHLR
