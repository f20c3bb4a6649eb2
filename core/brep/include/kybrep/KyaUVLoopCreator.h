#pragma once
// New trimming edges with UV curves for a face loop, made from its edges' 3-D geometry on a NURBS
// surface: the edges' polylines are chained, mapped into parameter space and cut back into one UV
// curve per edge, with a degenerate trimming edge wherever the loop passes a pole.
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <vector>

#include "kybrep/KyaUVPolylineLoopCreator.h"

namespace Ky {

class KymEdge;
class KymLoop;
class KymTEdge;

class KyaUVLoopCreator {
public:
    // The surface is shared with the caller and is changed in place (periodic extension).
    KyaUVLoopCreator(double tolerance, std::shared_ptr<ON_NurbsSurface> surface, double secondTolerance);
    KyaUVLoopCreator(KyaUVLoopCreator const&) = delete;
    KyaUVLoopCreator& operator=(KyaUVLoopCreator const&) = delete;
    virtual ~KyaUVLoopCreator();

    // Trusts the loop's order and its trimming edges' reverse flags. False leaves the loop unchanged.
    // An interior polyline point on a pole's axis throws std::domain_error (loop unchanged).
    bool ExecuteForDirectionalLoop(boost::intrusive_ptr<KymLoop> loop) const;
    // Trusts only the order: edge directions come from shared vertices, closed edges are tried both
    // ways, and the first arrangement whose UV area is >= 0 (counterClockwise) or <= 0 is taken, else
    // the loop is tried once more the other way round. False leaves the loop unchanged.
    bool ExecuteForNonDirectionalLoop(boost::intrusive_ptr<KymLoop> loop, bool counterClockwise) const;

private:
    bool CreateTEdgeLoop(std::vector<boost::intrusive_ptr<KymEdge>> const& edges, std::vector<bool> const& reversed,
                         std::vector<boost::intrusive_ptr<KymTEdge>>& tedges) const;
    void ResetTEdge(boost::intrusive_ptr<KymLoop> loop,
                    std::vector<boost::intrusive_ptr<KymTEdge>> const& tedges) const;
    double CalcUVLoopArea(std::vector<boost::intrusive_ptr<KymTEdge>> const& tedges) const;

    double m_tolerance;
    double m_secondTolerance;
    std::shared_ptr<ON_NurbsSurface> m_surface;
    // Keeps its surface analysis from loop to loop.
    std::unique_ptr<KyaUVPolylineLoopCreator> m_polylineCreator;
};

}  // namespace Ky
