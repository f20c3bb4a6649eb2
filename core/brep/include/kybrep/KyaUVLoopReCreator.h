#pragma once
// Rebuilds the UV curves of one face loop at a time on one NURBS surface: finds the UV end points of
// every trimming edge (both placements along a seam), chains them into a closed UV loop in both
// orientations, fits a UV curve per trimming edge and writes back the orientation that suits an outer
// or an inner loop, with new degenerate trimming edges along pole sides.
#include <opennurbs.h>

#include <kygeometry/SurfaceTree.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace Ky {

class KyaNurbsCurve;
class KyaNurbsUVCurve;
class KymLoop;
class KymTEdge;
class KymVertex;

class KyaUVLoopReCreator {
public:
    enum Error : std::int32_t {
        NoError = 0,
        TerminalUVNotFound = 1,
        SurfaceTreeFailed = 2,
        CurveNotAvailable = 3,
        WrongDirection = 4,
        DirectionUndecided = 5,
    };

    // forceReCreate: rebuild every loop. useExistUVTerminal: keep the end points of usable existing UV
    // curves, and never take existing curves as hints. The surface must not be null; one without a
    // surface tree gives SurfaceTreeFailed for every loop that needs work.
    KyaUVLoopReCreator(bool forceReCreate, bool useExistUVTerminal, double tolerance,
                       std::shared_ptr<const ON_NurbsSurface> surface, double secondTolerance);
    ~KyaUVLoopReCreator();
    KyaUVLoopReCreator(KyaUVLoopReCreator const&) = delete;
    KyaUVLoopReCreator& operator=(KyaUVLoopReCreator const&) = delete;

    // A failing call leaves the loop's trimming edges, their UV curves and flags as they were.
    Error Execute(bool isOuter, boost::intrusive_ptr<KymLoop> loop);

private:
    // One placement of a trimming edge in UV, running one way.
    struct DirectedTEdge {
        bool isUsable = false;
        // Runs from the edge's vertex 1 to its vertex 0.
        bool isReverse = false;
        ON_2dPoint startUV{0.0, 0.0};
        ON_2dPoint endUV{0.0, 0.0};
        boost::intrusive_ptr<KymVertex> startVertex;
        boost::intrusive_ptr<KymVertex> endVertex;
        std::shared_ptr<KyaNurbsUVCurve> uvCurve;
    };
    struct BothTEdge {
        explicit BothTEdge(boost::intrusive_ptr<KymTEdge> t);
        boost::intrusive_ptr<KymTEdge> tedge;
        DirectedTEdge directed[2];
        // The UV point at the edge's vertex 0 (start) or vertex 1 (end) lies on a pole side.
        bool isStartDegenerate = false;
        bool isEndDegenerate = false;
        DirectedTEdge& Selected() { return directed[directed[0].isUsable ? 0 : 1]; }
        DirectedTEdge const& Selected() const { return directed[directed[0].isUsable ? 0 : 1]; }
    };

    bool IsNeedReCreate(boost::intrusive_ptr<const KymLoop> loop) const;
    bool CanUseExistUVTerminal(boost::intrusive_ptr<const KymLoop> loop) const;
    bool ValidateLoop(bool isOuter, std::list<BothTEdge> const& tedges, std::list<BothTEdge>* candidates) const;
    double CalcLoopArea(std::list<BothTEdge> const& candidate) const;
    bool CalcTerminalUVForNonDegenTEdge(bool isOuter, BothTEdge& b) const;
    // The stages of an edge's terminal UV points: per end of the edge, its candidates (one, or one per copy
    // across a seam) and the vertex's UV point from each.
    using Terminals = boost::intrusive_ptr<KymVertex>[2];
    using TerminalCandidates = std::vector<ON_2dPoint>[2];
    bool UVCurveEndSeeds(const KymTEdge& tedge, ON_2dPoint (&seeds)[2]) const;
    bool NearCurveEnds(const KyaNurbsCurve& c, const ON_2dPoint* seeds, TerminalCandidates& near) const;
    bool PairSeamCopies(TerminalCandidates& near, bool& seamAlongU) const;
    bool VertexUVs(const Terminals& vertices, const TerminalCandidates& near, BothTEdge& b,
                   TerminalCandidates& at) const;
    static void Place(DirectedTEdge& d, const TerminalCandidates& at, const Terminals& vertices, std::size_t j);
    void PlaceOnBorder(bool isOuter, const TerminalCandidates& near, const TerminalCandidates& at,
                       const Terminals& vertices, BothTEdge& b) const;
    static void PlaceAcrossSeam(bool isOuter, bool seamAlongU, const TerminalCandidates& at, const Terminals& vertices,
                                BothTEdge& b);
    bool CreateUVCurve(BothTEdge& b) const;
    void UpdateUVCurve(BothTEdge const& b) const;
    // 0, or 1 west, 2 east, 3 south, 4 north: the pole side uv lies on.
    int IsDegenerate(ON_2dPoint const& uv) const;
    // A point projected onto the far copy of a seam goes back to the side of the sample before it: at a
    // seam both copies are equally near, and the search may answer either.
    void KeepSideOfSeam(ON_2dPoint const& previous, ON_2dPoint& uv) const;
    ON_SurfaceTreeNode const* Root() const;

    bool m_forceReCreate;
    bool m_useExistUVTerminal;
    double m_tolerance;
    double m_secondTolerance;
    std::shared_ptr<const ON_NurbsSurface> m_surface;
    int m_singularWest;
    int m_singularEast;
    int m_singularSouth;
    int m_singularNorth;
    KyaNeighborSurfaceNodeFinder m_nodeFinder;
    double m_uTolerance;
    double m_vTolerance;
};

}  // namespace Ky
