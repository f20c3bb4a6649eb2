#pragma once
// The triangle mesh of one B-rep face, made in its surface's parameter space, with the mesh vertices
// along each of its trimming edges (the edge lists) by which the body mesh joins neighbouring faces.
#include <KyaMeshPrimitive.h>

#include <kyfoundation/InsertionOrderedMap.h>
#include <boost/intrusive_ptr.hpp>

#include <list>
#include <map>
#include <memory>
#include <vector>

namespace Ky {

class KymEdge;
class KymFace;
class KymLoop;
class KymTEdge;
class MergeTable;

namespace Tessellator {
class Factory;
class Vertex;
}  // namespace Tessellator

class KyaMeshFace : public KyaMesh {
    DECLARE_SERIAL(KyaMeshFace)

public:
    enum EStatus : int {
        Success = 0,
        NoSurface = 1,
        NoBoundary = 2,
        LoopIntersected = 3,
        TriangulationFailed = 4,
        DegenerateRemovalFailed = 5,
        // Not from Tessellate: the body mesh's report of a face whose mesh kept no triangle at any tolerance.
        NoTriangle = 6,
    };

    // The finest chord tolerance of a boundary polyline.
    static constexpr double kFinestBoundaryTolerance = 0.0001;

    using EdgeList = std::list<MeshVertex>;
    // In the order the trim edges were met along the loops: seams are stitched in it.
    using EdgeLists = InsertionOrderedMap<KymTEdge*, std::shared_ptr<EdgeList>>;

    // Working records of the boundary polylines: a trim edge's vertices without its last point.
    struct TrimEdgePolyline {
        KymTEdge* tedge = nullptr;
        std::vector<Tessellator::Vertex*> vertices;
    };
    struct TrimLoopPolyline {
        KymLoop* loop = nullptr;
        std::vector<TrimEdgePolyline> edges;
    };

    KyaMeshFace(boost::intrusive_ptr<KymFace> face, double distTole, double creaseAngle, double curveTole);
    ~KyaMeshFace() override;

    // Builds the mesh; once, on a new face mesh. surfaceOut (may be null) gets the NURBS form once it has a tree.
    EStatus Tessellate(std::shared_ptr<ON_NurbsSurface>* surfaceOut);
    // Moves each edge list onto its edge curve and gives its entries curve parameters; always true.
    bool FitBoundaryOn3DCurve();
    // Records the ends of every triangle side shorter than length as one vertex (and their normals as one).
    void CreateShortSegmentMergeTable(double length, MergeTable& vertices, MergeTable& normals) const;
    // The same, where a side ending on a vertex with a smaller entry in rootLengths (indexed by representative;
    // a merged group keeps the smaller entry) is measured against that entry. Null: length alone.
    void CreateShortSegmentMergeTable(double length, MergeTable& vertices, MergeTable& normals,
                                      std::vector<double>* rootLengths) const;
    // Before Tessellate: the short-segment merge keeps the vertices along edge apart down to length (the
    // finer length of a narrow neighbouring face, which would otherwise be merged away). Not stored.
    void SetEdgeMergeLength(const KymEdge* edge, double length) { m_edgeMergeLengths[edge] = length; }
    // Before Tessellate: a shorter short-segment length than min(distance tolerance, 0.01), for a face narrower
    // than that. Not stored.
    void SetShortSegmentLength(double length) { m_dShortSegmentLength = length; }
    // The short-segment length Tessellate uses.
    double GetShortSegmentLength() const
    {
        const double standard = m_dDistTole < 0.01 ? m_dDistTole : 0.01;
        return m_dShortSegmentLength > 0.0 && m_dShortSegmentLength < standard ? m_dShortSegmentLength : standard;
    }
    // Rewrites triangles, normal indices and edge lists with the representatives of both tables.
    void ApplyMergeTable(const MergeTable& vertices, const MergeTable& normals);

    // The vertex indices along edge in this mesh, in the edge's direction; null when none.
    std::shared_ptr<const std::vector<size_t>> GetTessellatedEdge(boost::intrusive_ptr<const KymEdge> edge) const;
    // triangles: ascending indices; entries of the edge lists keep their surviving triangles.
    size_t DeleteFacetFaces(const std::vector<size_t>& triangles) override;

    bool DeepCopy(boost::intrusive_ptr<KyaMeshFace> target, KyuDuplicateMap& map) const;

    KymFace* GetFace() const { return m_pFace; }
    double GetDistTole() const { return m_dDistTole; }
    double GetCurveTole() const { return m_dCurveTole; }
    const EdgeLists& GetEdgeLists() const { return m_edgeLists; }
    EdgeLists& GetModifiableEdgeLists() { return m_edgeLists; }

    // One trimming loop as a closed boundary polyline in the surface's parameter space; false leaves it empty.
    static bool BuildTrimLoopPolyline(int depth, double distTole, boost::intrusive_ptr<KymFace> face,
                                      std::shared_ptr<ON_NurbsSurface> surface, Tessellator::Factory* factory,
                                      TrimLoopPolyline* loop, double curveTole);

protected:
    KyaMeshFace();
    void Serialize(CArchive& ar) override;
    boost::intrusive_ptr<KyaMeshPrimitive> OnDuplicate(KyuDuplicateMap& map) const override;
    bool OnRemoveDegenerateMesh(KyaMeshDegenJudge& judge, bool bJudge) override;

    friend void intrusive_ptr_add_ref(const KyaMeshFace* p) { intrusive_ptr_add_ref(static_cast<const KyaMesh*>(p)); }
    friend void intrusive_ptr_release(const KyaMeshFace* p) { intrusive_ptr_release(static_cast<const KyaMesh*>(p)); }

private:
    void SerializeEdgeLists(CArchive& ar);
    void LoadOldEdgeLists(CArchive& ar);

    KymFace* m_pFace = nullptr;
    double m_dDistTole = 0.0;
    double m_dCurveTole = 8.0;
    EdgeLists m_edgeLists;
    std::map<const KymEdge*, double> m_edgeMergeLengths;
    double m_dShortSegmentLength = 0.0;
};

}  // namespace Ky
