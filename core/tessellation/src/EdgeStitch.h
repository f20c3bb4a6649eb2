#pragma once
// The per-edge work of stitching a body mesh: the boundary vertices that the faces of one edge placed
// along it are clustered by curve parameter, moved together and merged, and faces lacking a vertex of a
// cluster get one by a split of their boundary triangle.
#include <boost/container/small_vector.hpp>

#include <map>
#include <memory>
#include <vector>

#include "kytessellation/KyaMeshFace.h"

namespace Ky {

class KyaNurbsCurve;
class KymEdge;
class MergeTable;

// A view of one face mesh's arrays for stitching, shared by all its edge uses.
class MeshFaceProxy {
public:
    using TriangleIndex = KyaMeshPrimitive::TriangleIndex;
    using EdgeList = KyaMeshFace::EdgeList;

    // The face's normal index array must be per corner (boost::bad_get otherwise).
    explicit MeshFaceProxy(boost::intrusive_ptr<KyaMeshFace> face);

    boost::intrusive_ptr<KyaMeshFace> m_face;
    std::vector<TriangleIndex>* m_triangles;
    std::vector<TriangleIndex>* m_normalCorners;
    std::shared_ptr<KyaMeshPrimitive::TriangleArray> m_textureIndices;
    KyaMeshPrimitive::VertexArray* m_vertices;
    KyaMeshPrimitive::NormalArray* m_normals;
    KyaMeshPrimitive::PointArray2d* m_uv;
    std::shared_ptr<KyaMeshPrimitive::PointArray2d> m_textureUV;
    KyaMeshFace::EdgeLists* m_edgeLists;
    // Every edge-list entry of the face by its vertex index.
    std::multimap<std::size_t, EdgeList::iterator> m_entries;

private:
    // Keep the arrays alive as long as the view.
    std::shared_ptr<KyaMeshPrimitive::TriangleArray> m_holdTriangles;
    std::shared_ptr<KyaMeshPrimitive::IndexArray> m_holdNormals;
    std::shared_ptr<KyaMeshPrimitive::VertexArray> m_holdVertices;
    std::shared_ptr<KyaMeshPrimitive::NormalArray> m_holdNormalArray;
    std::shared_ptr<KyaMeshPrimitive::PointArray2d> m_holdUV;
};

// One face's edge list along one edge.
struct EdgeUse {
    std::shared_ptr<MeshFaceProxy> proxy;
    std::shared_ptr<KyaMeshFace::EdgeList> list;
};

// One edge-list entry of one edge use.
struct EdgeVertexRecord {
    MeshFaceProxy* proxy = nullptr;
    KyaMeshFace::EdgeList* list = nullptr;
    KyaMeshFace::EdgeList::iterator pos;

    double Parameter() const { return pos->m_dValue; }
    std::size_t Vertex() const { return pos->m_nIndex; }
};

// False only when the edge has no curve or no polyline could be made for it.
bool StitchEdge(double distTole, double curveTole, const KymEdge& edge, const std::vector<EdgeUse>& uses,
                MergeTable& vertexTable);
// Whether r's vertex may move to p: its boundary segments stay near the curve and no incident triangle turns over.
bool CanMoveEdgeVertex(const EdgeVertexRecord& r, double tolerance, const ON_3dPoint& p, const KyaNurbsCurve& curve);
// Inserts vertex v into the face's boundary between the entry at pos and the next one, splitting their triangle.
bool SplitTriangleAtEdgeVertex(MeshFaceProxy& face, std::size_t v, KyaMeshFace::EdgeList& list,
                               KyaMeshFace::EdgeList::iterator pos);

}  // namespace Ky
