/*
 * The constructor takes the mesh and the plane, keeps its working state in maps and sets keyed by
 * vertex, triangle or edge, and leaves the outcome in m_result, which GetPolyline exposes. One
 * tracer follows triangles that cross the plane and another those lying in it; both describe their
 * steps as SplitInfo records, which SplitInfoArrayToSplitPolylineArray turns into points with
 * normals. Vertices, triangles and plane are held by reference, so they must stay alive and
 * unchanged while the constructor works, whereas normals and their indices are copied. A different
 * plane or mesh needs a new slicer, since no public method accepts one.
 */
#pragma once
// The section of a triangle set by a plane as polylines of points with normals: triangles that cross the plane
// give segments, triangles lying in it the outline of their flat region. All work is done by the constructor.
#include <KyaMeshPrimitive.h>
#include <opennurbs.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Ky {

// The reference members rule out assigning one slicer to another.
class KyaPolygonSlicer {
public:
    enum PlainSideType : std::int32_t { OnPlain = 0, PlusSide = 1, MinusSide = 2 };
    enum TrianglePlainCrossType : std::int32_t {
        NotCross = 0,
        CrossTwoEdge = 1,
        TouchVertex = 2,
        EdgeOnPlain = 3,
        CrossVertexEdge = 4,
        TriangleOnPlain = 5
    };
    // Names a place on a triangle by its corner numbers: corner k has the value 1 + k and the edge
    // from corner k to the next has 4 + k, so the edge from corner 2 back to corner 0 is 6. Zero
    // means no such place.
    enum SplitTriangleType : std::int32_t {
        SplitNone = 0,
        SplitVertex0 = 1,
        SplitVertex1 = 2,
        SplitVertex2 = 3,
        SplitEdge01 = 4,
        SplitEdge12 = 5,
        SplitEdge20 = 6
    };
    // Bit k set: the edge from corner k to k + 1 of an in-plane triangle is not on its region's outline.
    enum UsedEdgeType : std::int32_t { UsedNone = 0, UsedEdge01 = 1, UsedEdge12 = 2, UsedEdge20 = 4, UsedAll = 7 };

    // The constructor puts the smaller index first, so Edge(7, 3) and Edge(3, 7) both hold 3 and 7
    // and a side shared by two triangles gives one key whichever way each triangle runs along it.
    // Writing v0 or v1 directly bypasses that ordering and can make lookups miss.
    struct Edge {
        Edge() = default;
        Edge(std::int32_t a, std::int32_t b) : v0(a < b ? a : b), v1(a < b ? b : a) {}
        bool operator==(Edge const&) const = default;
        std::int32_t v0 = 0;
        std::int32_t v1 = 0;
    };
    // Orders by v0 and then by v1, so (3, 7) comes before (3, 9) and both before (4, 5). Two edges
    // count as equivalent here exactly when operator== finds them equal.
    struct CompEdge {
        bool operator()(Edge const& a, Edge const& b) const { return a.v0 != b.v0 ? a.v0 < b.v0 : a.v1 < b.v1; }
    };
    // One step of a trace, with a triangle and a place on it for both ends. Equality compares the
    // ends in order, so the same step with its ends swapped is a different value. The members have
    // no initialisers and must be filled on creation.
    struct SplitInfo {
        std::size_t triangle0;
        std::size_t triangle1;
        SplitTriangleType type0;
        SplitTriangleType type1;
        bool operator==(SplitInfo const&) const = default;
    };
    // Only the two flags have defaults; the point and the normals must be set before they are
    // read. Check twoNormals before using normal2.
    struct PointInfo {
        ON_3dPoint point;
        bool removable = false;
        bool twoNormals = false;
        ON_3dVector normal;
        ON_3dVector normal2;
    };
    using Polyline = std::pair<std::vector<PointInfo>, bool>;

    // A corner outside the vertex array, a normal index outside the normals or fewer normal triples than
    // triangles throw std::out_of_range.
    KyaPolygonSlicer(double tolerance, std::vector<ON_3dPoint> const& vertices,
                     std::vector<KyaMeshPrimitive::TriangleIndex> const& triangles,
                     std::vector<KyaMeshPrimitive::TriangleIndex> const& normalIndices,
                     std::vector<ON_3dVector> const& normals, ON_Plane const& plane, bool projectNormals);
    // Every normal the zero vector.
    KyaPolygonSlicer(double tolerance, std::vector<ON_3dPoint> const& vertices,
                     std::vector<KyaMeshPrimitive::TriangleIndex> const& triangles, ON_Plane const& plane);
    ~KyaPolygonSlicer();

    // The reference points into the slicer and dies with it, so copy the result if it has to
    // outlive the slicer.
    std::vector<Polyline> const& GetPolyline() const { return m_result; }

    // Drops removable points that lie within 1e-9 of the line through their neighbours.
    static void RemoveMidPoint(bool closed, std::vector<PointInfo>& points);
    // The point where the segment from P along D meets the plane (clamped to the segment); false when parallel.
    static bool GetEdgeCrossPoint(ON_3dPoint const& P, ON_3dVector const& D, ON_Plane const& plane, ON_3dPoint& point);

private:
    using SplitList = std::vector<SplitInfo>;
    using Traced = std::vector<std::pair<SplitList, bool>>;
    using VertexMap = std::map<std::size_t, int>;
    using EdgeMap = std::map<Edge, int, CompEdge>;
    using UsedSet = std::set<std::size_t>;
    using IndexPair = std::pair<std::int32_t, std::int32_t>;

    void Execute();
    void CreatePointSideArray();
    void CreateTrianglePlainCrossTypeMapAndOnPlainTriangleSet();
    void CreateVertexTriMap();
    void CreateSplitLineEdgeSet();
    void AddOnPlainEdge(std::size_t triangle);
    PlainSideType PtOnPlane(ON_3dPoint const& point) const;
    TrianglePlainCrossType GetTrianglePlainCrossType(std::size_t triangle) const;
    TrianglePlainCrossType CrossTypeOf(std::size_t triangle) const;
    std::pair<SplitTriangleType, SplitTriangleType> GetSplitTriangleTypePair(std::size_t triangle) const;
    SplitTriangleType GetOtherCrossType(std::size_t triangle, SplitTriangleType type) const;
    IndexPair GetUsePointIndexPair(std::size_t triangle, SplitTriangleType type) const;
    int GetUsedEdge(std::size_t triangle) const;
    bool IsSameSplitPoint(std::size_t t1, SplitTriangleType type1, std::size_t t2, SplitTriangleType type2) const;
    Edge OnPlainEdgeOf(std::size_t triangle) const;
    bool HasSameOnPlainEdge(std::size_t t1, std::size_t t2) const;
    bool IsUsedEdgeTriangle(std::size_t triangle) const;
    bool OtherVertexHasSameSideOnPlane(std::size_t t1, SplitTriangleType type1, std::size_t t2,
                                       SplitTriangleType type2) const;
    ON_3dPoint GetCrossPoint(std::size_t triangle, SplitTriangleType type) const;
    ON_3dVector GetNormalVector(std::size_t triangle, SplitTriangleType type, ON_3dPoint const& point) const;
    bool HaveSameNormal(SplitInfo const& info) const;
    std::vector<Polyline> SplitInfoArrayToSplitPolylineArray(Traced const& traced) const;

    // Tracing from triangle to triangle.
    Traced GetSlicePolyline(std::size_t start, UsedSet& used);
    // The used set can be changed by the tracers, while the GetContiguousTriangle searches take it
    // as const, so recording visited triangles falls to the tracers and not to the searches.
    Traced GetSlicePolylineOnPlain(std::size_t start, UsedSet& used);
    std::pair<std::size_t, SplitTriangleType> GetContiguousTriangle(std::size_t triangle, SplitTriangleType type,
                                                                    UsedSet const& used, IndexPair entry) const;
    std::pair<std::size_t, SplitTriangleType> GetContiguousTriangleOnPlain(std::size_t triangle,
                                                                           SplitTriangleType corner,
                                                                           UsedSet const& used,
                                                                           std::int32_t previous) const;
    // Changes only its arguments, as the method is const. The list and the two maps travel
    // together through PushInfo, CutRoop and ReverseSplitInfoArray, so a change to the list
    // elsewhere must keep the maps in step with it.
    int PushInfo(SplitList& list, SplitInfo const& info, VertexMap& vertices, EdgeMap& edges) const;
    void CutRoop(int k, SplitInfo& info, VertexMap& vertices, EdgeMap& edges, SplitList& list, Traced& output) const;
    static void ReverseSplitInfoArray(SplitList& list, VertexMap& vertices, EdgeMap& edges);
    // The answer comes back through middle and end; usedEdges is a combination of UsedEdgeType
    // bits, for example 5 for edges 01 and 20.
    static void GetOtherVertexIndex(SplitTriangleType corner, int usedEdges, SplitTriangleType& middle,
                                    SplitTriangleType& end);
    // Despite its name this returns a place on a triangle, not a yes or no. SplitNone is 0, so the
    // result still tests as false when there is none.
    SplitTriangleType IsContiguousTriangle(SplitTriangleType type, std::size_t triangle, std::size_t other) const;
    SplitTriangleType IsContiguousTriangleByVertex(SplitTriangleType type, std::size_t triangle,
                                                   std::size_t other) const;
    SplitTriangleType IsContiguousTriangleByEdge(SplitTriangleType type, std::size_t triangle, std::size_t other) const;

    std::int32_t VertexAt(std::size_t triangle, int corner) const;
    bool IsSplitLineEdge(std::size_t triangle, int corner) const;

    std::vector<ON_3dPoint> const& m_vertices;
    std::vector<KyaMeshPrimitive::TriangleIndex> const& m_triangles;
    // Held by value, unlike the vertices and triangles, which also gives the constructor without
    // normals somewhere to keep its zero vectors.
    std::vector<KyaMeshPrimitive::TriangleIndex> m_normalIndices;
    std::vector<ON_3dVector> m_normals;
    ON_Plane const& m_plane;
    bool m_projectNormals;
    std::vector<Polyline> m_result;
    std::vector<PlainSideType> m_sides;
    std::map<std::size_t, std::vector<std::size_t>> m_vertexTriangles;
    // Keyed by the sorted Edge, so an edge added from both of its triangles is stored once.
    std::set<Edge, CompEdge> m_onPlainEdges;
    std::set<Edge, CompEdge> m_splitLineEdges;
    std::map<std::size_t, TrianglePlainCrossType> m_crossTypes;
    std::set<std::size_t> m_onPlainTriangles;
    // Members are initialised in the order they are declared, so this one comes last although
    // tolerance is the first constructor argument; an initialiser of a member above must not read
    // it.
    double m_tolerance;
};

}  // namespace Ky
