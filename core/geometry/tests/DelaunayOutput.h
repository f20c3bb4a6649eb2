/*
 * Retrieve copies a finished triangulation into four lists whose records refer to each other by
 * index, and Corner follows those indices from a face to a point.
 */
#pragma once
// The triangulator's retrieved records, as the Delaunay tests read them.
#include <vector>

#include "kygeometry/DelaunayTriangulator.h"

namespace KyTest {

// Indices hold only within one retrieval, so never mix lists from two.
struct DelaunayOutput {
    std::vector<Ky::DelaunayTriangulator::TriangleFace> faces;
    std::vector<Ky::DelaunayTriangulator::TriangleHalfEdge> halfEdges;
    std::vector<Ky::DelaunayTriangulator::TriangleVertex> vertices;
    std::vector<Ky::DelaunayTriangulator::ConstraintOutput> constraints;
};

inline DelaunayOutput Retrieve(Ky::DelaunayTriangulator::DelaunayTriangulator& t)
{
    DelaunayOutput o;
    t.RetrieveTriangles(o.faces, o.halfEdges, o.vertices, o.constraints);
    return o;
}

// k is 0, 1 or 2.
inline ON_2dPoint Corner(DelaunayOutput const& o, int face, int k)
{
    return o.vertices[o.faces[face].GetVertex(o.halfEdges, k)].point;
}

}  // namespace KyTest
