#include "kybrep/KyaEdgeMerger.h"

#include <kygeometry/KyaNurbsCurve.h>

#include <algorithm>
#include <memory>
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
        if (edge != other.edge) return edge < other.edge;
        return forward < other.forward;
    }
};

using VertexKey = std::pair<boost::intrusive_ptr<KymVertex>, boost::intrusive_ptr<KymVertex>>;

// An edge reached by the walk, filed under its vertex pair (lower vertex first).
struct Filed {
    VertexKey key;
    Entry entry;
    bool operator<(Filed const& other) const
    {
        if (key != other.key) return key < other.key;
        return entry < other.entry;
    }
    bool operator==(Filed const& other) const
    {
        return key == other.key && entry.edge == other.entry.edge && entry.forward == other.entry.forward;
    }
};

// The body edge walk: files every edge reached through the faces' trimming edges by its vertex pair. An
// edge is met once per trimming edge; sorted and made unique, the runs of one key are the groups, each in
// edge order.
struct EdgeGrouping : KyaTypedVisitorBase {
    std::vector<Filed>& filed;
    explicit EdgeGrouping(std::vector<Filed>& f) : filed(f) {}

    template <class T>
    bool Visit(boost::intrusive_ptr<T> const& node)
    {
        if constexpr (std::is_same_v<T, KymEdge>) {
            auto v0 = node->GetVertex(0), v1 = node->GetVertex(1);
            const bool forward = v0 < v1;
            filed.push_back(
                Filed{forward ? VertexKey(std::move(v0), std::move(v1)) : VertexKey(std::move(v1), std::move(v0)),
                      Entry{node, forward}});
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

void MergeGroup(double tolerance, double secondBound, Filed const* begin, Filed const* end)
{
    if (end - begin < 2) return;
    std::vector<Candidate> candidates;
    candidates.reserve(std::size_t(end - begin));
    for (Filed const* filed = begin; filed != end; ++filed) {
        Candidate candidate{filed->entry, nullptr, nullptr};
        if (auto curve = filed->entry.edge->GetCurve()) {
            if (GetPolylineAndUpdatePrimitive(tolerance, secondBound, curve, nullptr, nullptr)) {
                std::shared_ptr<ON_Curve> geometry = curve->GetModifiablePrimitive();
                candidate.nurbs = dynamic_cast<KyaNurbsCurve const*>(geometry.get());
                if (candidate.nurbs) candidate.geometry = geometry;
            }
        }
        candidates.push_back(std::move(candidate));
    }

    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i].nurbs) continue;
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
                if (flip) tedge->SetReverse3D(!tedge->IsReverse3D());
                tedge->SetEdge(survivor.entry.edge);
            }
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }
}

}  // namespace

void KyaEdgeMerger::operator()(boost::intrusive_ptr<KymBody> const& body) const
{
    std::vector<Filed> filed;
    EdgeGrouping grouping(filed);
    TypedTraverse(body, grouping);
    std::sort(filed.begin(), filed.end());
    filed.erase(std::unique(filed.begin(), filed.end()), filed.end());
    for (std::size_t i = 0; i < filed.size();) {
        std::size_t j = i + 1;
        while (j < filed.size() && filed[j].key == filed[i].key) ++j;
        MergeGroup(m_tolerance, m_secondBound, filed.data() + i, filed.data() + j);
        i = j;
    }
}

}  // namespace Ky
