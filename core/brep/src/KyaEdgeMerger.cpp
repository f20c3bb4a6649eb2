#include "kybrep/KyaEdgeMerger.h"

#include <kygeometry/KyaNurbsCurve.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "kybrep/CurvePolyline.h"
#include "kybrep/TypedTraverse.h"

namespace Ky {

namespace {

struct Entry {
    boost::intrusive_ptr<KymEdge> edge;
    bool forward;
    bool operator<(Entry const& other) const
    {
        if (edge != other.edge)
            return edge < other.edge;
        return forward < other.forward;
    }
};

using VertexKey = std::pair<boost::intrusive_ptr<KymVertex>, boost::intrusive_ptr<KymVertex>>;
using EdgeGroups = std::map<VertexKey, std::set<Entry>>;

// The body edge walk: files every edge reached through the faces' trimming edges by its vertex pair.
struct EdgeGrouping : KyaTypedVisitorBase {
    EdgeGroups& groups;
    explicit EdgeGrouping(EdgeGroups& g) : groups(g) {}

    template <class T>
    bool Visit(boost::intrusive_ptr<T> const& node)
    {
        if constexpr (std::is_same_v<T, KymEdge>) {
            auto v0 = node->GetVertex(0), v1 = node->GetVertex(1);
            const bool forward = v0 < v1;
            VertexKey key = forward ? VertexKey(v0, v1) : VertexKey(v1, v0);
            groups[key].insert(Entry{node, forward});
            return false;
        }
        return true;
    }
};

struct Candidate {
    Entry entry;
    std::shared_ptr<ON_Curve> geometry;  // empty: takes no part; holds the curve while it is compared
    KyaNurbsCurve const* nurbs = nullptr;
};

void MergeGroup(double tolerance, double secondBound, std::set<Entry> const& group)
{
    if (group.size() < 2)
        return;
    std::vector<Candidate> candidates;
    candidates.reserve(group.size());
    for (Entry const& entry : group) {
        Candidate candidate{entry, nullptr, nullptr};
        if (auto curve = entry.edge->GetCurve()) {
            if (GetPolylineAndUpdatePrimitive(tolerance, secondBound, curve, nullptr, nullptr)) {
                std::shared_ptr<ON_Curve> geometry = curve->GetModifiablePrimitive();
                candidate.nurbs = dynamic_cast<KyaNurbsCurve const*>(geometry.get());
                if (candidate.nurbs)
                    candidate.geometry = geometry;
            }
        }
        candidates.push_back(std::move(candidate));
    }

    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i].nurbs)
            continue;
        for (size_t j = i + 1; j < candidates.size();) {
            Candidate const& survivor = candidates[i];
            Candidate const& duplicate = candidates[j];
            // Curves are compared as running from the key's first vertex to its second.
            const bool flip = survivor.entry.forward != duplicate.entry.forward;
            if (!duplicate.nurbs || !survivor.nurbs->IsSameGeometry(*duplicate.nurbs, nullptr, flip)) {
                ++j;
                continue;
            }
            // Each move takes the trimming edge off the duplicate's list: walk a copy, holding them.
            std::vector<boost::intrusive_ptr<KymTEdge>> tedges(duplicate.entry.edge->GetTEdges().begin(),
                                                                duplicate.entry.edge->GetTEdges().end());
            for (auto const& tedge : tedges) {
                if (flip)
                    tedge->SetReverse3D(!tedge->IsReverse3D());
                tedge->SetEdge(survivor.entry.edge);
            }
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }
}

}  // namespace

void KyaEdgeMerger::operator()(boost::intrusive_ptr<KymBody> const& body) const
{
    EdgeGroups groups;
    EdgeGrouping grouping(groups);
    TypedTraverse(body, grouping);
    for (auto const& entry : groups)
        MergeGroup(m_tolerance, m_secondBound, entry.second);
}

}  // namespace Ky
