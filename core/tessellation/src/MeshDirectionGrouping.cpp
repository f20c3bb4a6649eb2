// Grouping of the aligner's targets by the boundary edges they share once their vertices are merged on a grid.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

#include "MeshToolsParallel.h"
#include "kyfoundation/ParallelPolicy.h"
#include "kymodel/KymMesh.h"
#include "kytessellation/KyaMeshDirectionAligner.h"
#include "ppl.h"

namespace Ky {

namespace {

// Exact lexicographic order by x, y and z. The sort, the set unions and the lower_bound lookup in
// the merged list must share it, or lookups would miss points.
bool PointLess(ON_3dPoint const& a, ON_3dPoint const& b)
{
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

// Clears the two low bits of an edge key, so that keys compare by vertex pair regardless of
// direction.
constexpr std::uint64_t kPairMask = ~std::uint64_t(3);

}  // namespace

// Moves a point to the nearest multiple of t on each axis: with t = 0.5, 1.3 becomes 1.5. Close
// points can still part, as 0.74 goes to 0.5 and 0.76 to 1.0. A tolerance that is not positive
// leaves the point alone, so that just identical points merge.
ON_3dPoint KyaMeshDirectionAligner::SnapToGrid(ON_3dPoint const& point, double t)
{
    if (!(t > 0.0)) return point;
    return ON_3dPoint(std::round(point.x / t) * t, std::round(point.y / t) * t, std::round(point.z / t) * t);
}

// Packs the smaller index from bit 33 up, the larger from bit 2 and the direction into bit 0, so
// that sorting puts both directions of an edge side by side. The edges 3 to 5 and 5 to 3 differ in
// bit 0 alone, which is set for the second. Indices must fit in 31 bits.
KyaMeshDirectionAligner::EdgeKey KyaMeshDirectionAligner::MakeEdgeKey(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t a31 = a & 0x7fffffffu, b31 = b & 0x7fffffffu;
    const std::uint64_t lo = std::min(a31, b31), hi = std::max(a31, b31);
    return (lo << 33) | (hi << 2) | (a31 > b31 ? 1u : 0u);
}

// Needs sorted keys. The front of the vector holds the result: a key that meets its opposite there
// removes it, and an exact repeat is dropped. An edge between two triangles wound alike occurs
// once each way and vanishes, which leaves the free edges, with each vertex pair at most once.
void KyaMeshDirectionAligner::CancelOppositeEdges(std::vector<EdgeKey>& keys)
{
    std::size_t written = 0;
    for (EdgeKey key : keys) {
        if (written == 0 || (keys[written - 1] & kPairMask) != (key & kPairMask)) {
            keys[written++] = key;
        } else if (keys[written - 1] != key) {
            --written;
        }
    }
    keys.resize(written);
}

// Merges two sorted key lists and counts shared edges by direction. t is the least total of
// interest: of 10 keys with t = 8, two may go unmatched, and a third ends the walk because 8 is
// out of reach. A count below t may therefore be partial.
KyaMeshDirectionAligner::EdgeMatch KyaMeshDirectionAligner::CountEdgeMatches(std::vector<EdgeKey> const& a,
                                                                             std::vector<EdgeKey> const& b,
                                                                             std::size_t t)
{
    EdgeMatch match;
    std::int64_t allowA = std::int64_t(a.size()) - std::int64_t(t);
    std::int64_t allowB = std::int64_t(b.size()) - std::int64_t(t);
    // Empty lists leave here too, which keeps front() and back() below valid.
    if (allowA <= 0 || allowB <= 0) return match;
    if ((a.back() & kPairMask) < (b.front() & kPairMask) || (a.front() & kPairMask) > (b.back() & kPairMask))
        return match;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const EdgeKey x = a[i] & kPairMask, y = b[j] & kPairMask;
        if (x < y) {
            if (allowA-- <= 0) break;
            ++i;
        } else if (y < x) {
            if (allowB-- <= 0) break;
            ++j;
        } else {
            if ((a[i] & 1u) != (b[j] & 1u))
                ++match.opposite;
            else
                ++match.same;
            ++i, ++j;
        }
    }
    return match;
}

namespace {

using Aligner = KyaMeshDirectionAligner;
using VertexList = std::vector<ON_3dPoint>;
using MeshCopies = std::vector<boost::intrusive_ptr<KyaMesh>>;

// The merged vertex list: each distinct source list is snapped, merged once, and remembered with the sources
// (targetSource names each usable target's).
std::shared_ptr<VertexList> MergeVertexLists(const Aligner::MeshList& targets, const std::vector<std::size_t>& usable,
                                             double t, std::vector<std::shared_ptr<const VertexList>>& sources,
                                             std::vector<std::size_t>& targetSource)
{
    // Keyed by array address, so targets that share a vertex array share one entry in sources, and
    // its positions are worked out once.
    std::unordered_map<VertexList const*, std::size_t> sourceOf;
    auto merged = std::make_shared<VertexList>();
    for (std::size_t i : usable) {
        const auto vertices = targets[i]->GetPrimitive()->GetVertexArray();
        const auto [it, added] = sourceOf.emplace(vertices.get(), sources.size());
        targetSource[i] = it->second;
        if (!added) continue;
        sources.push_back(vertices);
        VertexList snapped(vertices->size());
        for (std::size_t k = 0; k < snapped.size(); ++k) snapped[k] = Aligner::SnapToGrid((*vertices)[k], t);
        std::sort(snapped.begin(), snapped.end(), PointLess);
        snapped.erase(std::unique(snapped.begin(), snapped.end()), snapped.end());
        VertexList joined;
        joined.reserve(merged->size() + snapped.size());
        // Both inputs are sorted and free of repeats, so the union is too; the binary search in
        // MergedPositions depends on that.
        std::set_union(merged->begin(), merged->end(), snapped.begin(), snapped.end(), std::back_inserter(joined),
                       PointLess);
        merged->swap(joined);
    }
    // An edge key has 31 bits for each vertex index.
    if (merged->size() > 0x7fffffffu) throw std::out_of_range("too many vertices to align");
    return merged;
}

// Where each point of each source went in the merged list.
std::vector<std::vector<std::uint32_t>> MergedPositions(const std::vector<std::shared_ptr<const VertexList>>& sources,
                                                        const VertexList& merged, double t)
{
    std::vector<std::vector<std::uint32_t>> position(sources.size());
    for (std::size_t s = 0; s < sources.size(); ++s) {
        auto const& src = *sources[s];
        auto& pos = position[s];
        // Sized before the loop so that parallel iterations write to separate slots. Snapping with
        // the same t as the merge reproduces the merged point exactly, so lower_bound lands on it.
        pos.resize(src.size());
        const std::int64_t n = std::int64_t(src.size());
#pragma omp parallel for schedule( \
    static) if (Ky::Parallel::Worth(static_cast <std::size_t>(n), kMeshToolsParallelMinimum + 1))
        for (std::int64_t k = 0; k < n; ++k)
            pos[k] = std::uint32_t(
                std::lower_bound(merged.begin(), merged.end(), Aligner::SnapToGrid(src[k], t), PointLess) -
                merged.begin());
    }
    return position;
}

// A merged copy of one target (its corners checked against its own vertex array) and its free edges.
Aligner::MeshEdges MergedCopyEdges(const KymMesh& target, std::size_t i, const std::vector<std::uint32_t>& pos,
                                   const std::shared_ptr<VertexList>& merged, MeshCopies& copies)
{
    const auto triangles = target.GetPrimitive()->GetVertexIndexArray();
    auto copy = boost::intrusive_ptr<KyaMesh>(new KyaMesh());
    auto tri = std::make_shared<std::vector<KyaMeshPrimitive::TriangleIndex>>(triangles->size());
    // pos has one slot per vertex of the target's own array, so at() throws std::out_of_range for
    // a corner index beyond it.
    for (std::size_t k = 0; k < triangles->size(); ++k)
        for (int c = 0; c < 3; ++c) (*tri)[k].index[c] = pos.at((*triangles)[k].index[c]);
    copy->SetVertexArray(merged);
    copy->SetVertexIndexArray(tri);
    copies[i] = copy;

    Aligner::MeshEdges record;
    record.target = i;
    record.edges.reserve(3 * tri->size());
    for (auto const& tr : *tri)
        for (int c = 0; c < 3; ++c) {
            const std::size_t a = tr.index[c], b = tr.index[(c + 1) % 3];
            // Snapping can collapse an edge to one vertex. A triangle (4, 4, 9) leaves 4 to 9 and
            // 9 to 4, which cancel below, so it adds no free edge.
            if (a != b) record.edges.push_back(Aligner::MakeEdgeKey(a, b));
        }
    std::sort(record.edges.begin(), record.edges.end());
    Aligner::CancelOppositeEdges(record.edges);
    return record;
}

// The open records, fewest free edges (then fewest triangles) first, and their boxes.
std::vector<ON_BoundingBox> SortOpenRecords(std::vector<Aligner::MeshEdges>& records, const MeshCopies& copies)
{
    const auto triangleCount = [&copies](Aligner::MeshEdges const& r) {
        return copies[r.target]->GetVertexIndexArray()->size();
    };
    concurrency::parallel_buffered_sort(records.begin(), records.end(),
                                        [&](Aligner::MeshEdges const& a, Aligner::MeshEdges const& b) {
                                            if (a.edges.size() != b.edges.size())
                                                return a.edges.size() < b.edges.size();
                                            if (triangleCount(a) != triangleCount(b))
                                                return triangleCount(a) < triangleCount(b);
                                            // A total order: the serial and the parallel sort leave ties in other
                                            // orders.
                                            return a.target < b.target;
                                        });
    // Filled after the sort, because boxes[r] must belong to records[r] from here on.
    std::vector<ON_BoundingBox> boxes(records.size());
    for (std::size_t r = 0; r < records.size(); ++r) copies[records[r].target]->CalcBoundingBox(boxes[r]);
    return boxes;
}

// The most edges any record shares with the group (scores per record); 0: none.
std::uint64_t ScoreRecords(const Aligner::MeshGroup& group, const ON_BoundingBox& groupBox,
                           const std::vector<Aligner::MeshEdges>& records, const std::vector<ON_BoundingBox>& boxes,
                           std::vector<Aligner::EdgeMatch>& scores)
{
    scores.assign(records.size(), Aligner::EdgeMatch());
    std::uint64_t best = 0;
    // Starts with the records that have the most edges, so that best tends to rise early. A record
    // with no more than best edges cannot beat it, and one with a disjoint box shares no vertex;
    // both keep the zero score set above.
    for (std::size_t r = records.size(); r-- > 0;) {
        if (records[r].edges.size() < best + 1 || groupBox.IsDisjoint(boxes[r])) continue;
        scores[r] = Aligner::CountEdgeMatches(group.edges, records[r].edges, best + 1);
        best = std::max(best, scores[r].same + scores[r].opposite);
    }
    return best;
}

// Every record sharing best edges joins the group, flipped when it runs the group's way; the rest stay in order.
void JoinBestRecords(Aligner::MeshGroup& group, ON_BoundingBox& groupBox, std::vector<Aligner::MeshEdges>& records,
                     std::vector<ON_BoundingBox>& boxes, const std::vector<Aligner::EdgeMatch>& scores,
                     std::uint64_t best)
{
    std::size_t kept = 0;
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (scores[r].same + scores[r].opposite != best) {
            // Kept records close up towards the front, and their boxes move with them so that the
            // indices still agree.
            if (kept != r) {
                records[kept] = std::move(records[r]);
                boxes[kept] = boxes[r];
            }
            ++kept;
            continue;
        }
        // Neighbours wound alike run a shared edge in opposite directions, so a majority of same
        // directions means that the record must be turned. A tie leaves it as it is.
        const bool flip = scores[r].same > scores[r].opposite;
        group.members.push_back(Aligner::MeshID(std::uint32_t(records[r].target), flip));
        // Toggling bit 0 reverses an edge. The keys stay sorted for the union because each vertex
        // pair occurs at most once in a record.
        if (flip)
            for (Aligner::EdgeKey& key : records[r].edges) key ^= 1u;
        std::vector<Aligner::EdgeKey> joined;
        joined.reserve(group.edges.size() + records[r].edges.size());
        // An edge with the same direction on both sides is kept once; opposite ones end up next to
        // each other for GrowGroups to cancel.
        std::set_union(group.edges.begin(), group.edges.end(), records[r].edges.begin(), records[r].edges.end(),
                       std::back_inserter(joined));
        group.edges.swap(joined);
        groupBox.Union(boxes[r]);
    }
    records.resize(kept);
    boxes.resize(kept);
}

// Groups grown from the last record: each takes the records sharing the most edges with it until none shares
// any or its edges all cancel.
std::vector<Aligner::MeshGroup> GrowGroups(std::vector<Aligner::MeshEdges>& records, std::vector<ON_BoundingBox>& boxes)
{
    std::vector<Aligner::MeshGroup> built(1);
    ON_BoundingBox groupBox;
    std::vector<Aligner::EdgeMatch> scores;
    while (!records.empty()) {
        Aligner::MeshGroup& group = built.back();
        // An empty edge list marks a group still to be seeded. The last record, which has the most
        // free edges, goes in unflipped and so sets the direction for those that join.
        if (group.edges.empty()) {
            group.edges = std::move(records.back().edges);
            group.members.assign(1, Aligner::MeshID(std::uint32_t(records.back().target), false));
            groupBox = boxes.back();
            records.pop_back();
            boxes.pop_back();
            continue;
        }
        const std::uint64_t best = ScoreRecords(group, groupBox, records, boxes, scores);
        if (best == 0) {
            built.emplace_back();
            continue;
        }
        JoinBestRecords(group, groupBox, records, boxes, scores, best);
        Aligner::CancelOppositeEdges(group.edges);
        // No edge is left to share, so the group is complete. The new element may move the others,
        // which ends the use of the group reference.
        if (group.edges.empty()) built.emplace_back();
    }
    // The last group is empty when there were no records or when the final join cancelled its
    // edges.
    if (built.back().members.empty()) built.pop_back();
    return built;
}

}  // namespace

// Appends groups of targets that belong together, each member with a flip flag. A single usable
// target forms its own group. Otherwise the vertices are merged, targets without free edges become
// groups alone, and the open ones go through GrowGroups and, given a positive edge distance
// tolerance, MergeByProximity.
void KyaMeshDirectionAligner::CreateMeshGroup(std::vector<Group>& groups) const
{
    std::vector<std::size_t> usable;
    for (std::size_t i = 0; i < m_targets.size(); ++i)
        if (IsUsable(i)) usable.push_back(i);
    if (m_targets.size() > 0x7fffffffu) throw std::out_of_range("too many meshes to align");
    if (usable.empty()) return;
    if (usable.size() == 1) {
        groups.push_back({MeshID(std::uint32_t(usable.front()), false)});
        return;
    }
    const double t = m_vertexMergeTolerance;
    std::vector<std::shared_ptr<const std::vector<ON_3dPoint>>> sources;
    std::vector<std::size_t> targetSource(m_targets.size(), 0);
    const auto merged = MergeVertexLists(m_targets, usable, t, sources, targetSource);
    const auto position = MergedPositions(sources, *merged, t);

    // Every corner is checked against its own vertex array before any mesh changes.
    MeshCopies copies(m_targets.size());
    std::vector<MeshEdges> records;
    // Held apart until the loop has copied every usable target, so an exception from a bad corner
    // index leaves groups as it was.
    std::vector<Group> closed;
    for (std::size_t i : usable) {
        MeshEdges record = MergedCopyEdges(*m_targets[i], i, position[targetSource[i]], merged, copies);
        if (record.edges.empty())
            closed.push_back({MeshID(std::uint32_t(i), false)});
        else
            records.push_back(std::move(record));
    }
    groups.insert(groups.end(), closed.begin(), closed.end());
    std::vector<ON_BoundingBox> boxes = SortOpenRecords(records, copies);
    std::vector<MeshGroup> built = GrowGroups(records, boxes);
    if (m_edgeDistanceTolerance > 0.0 && built.size() >= 2) MergeByProximity(built, copies, merged);
    for (MeshGroup& g : built) groups.push_back(std::move(g.members));
}

}  // namespace Ky
