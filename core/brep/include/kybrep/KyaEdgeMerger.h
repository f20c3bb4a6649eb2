#pragma once
// Merges the duplicate edges of a body: edges joining the same two vertex objects whose curves have
// the same shape become one, and the trimming edges of the others move onto it with their direction
// flags corrected. Vertices are not merged and every curve keeps its direction.
#include <boost/intrusive_ptr.hpp>

namespace Ky {

class KymBody;

class KyaEdgeMerger {
public:
    // tolerance: the polylines of the edge curves are refined to it and it bounds the comparison.
    // secondBound is handed on to the curve polyline update.
    KyaEdgeMerger(double tolerance, double secondBound) : m_tolerance(tolerance), m_secondBound(secondBound) {}
    KyaEdgeMerger(KyaEdgeMerger const&) = default;
    KyaEdgeMerger& operator=(KyaEdgeMerger const&) = default;
    virtual ~KyaEdgeMerger() = default;

    // body must not be null.
    void operator()(boost::intrusive_ptr<KymBody> const& body) const;

private:
    double m_tolerance;
    double m_secondBound;
};

}  // namespace Ky
