// Joins the aligner's groups whose free edges run close and nearly parallel to each other.
#include <cmath>

#include "kygeometry/KyaLooseOctreeLight.h"
#include "kytessellation/KyaMeshDirectionAligner.h"

namespace Ky {

namespace {

// One free edge of one group; its segment and box come from its key and the merged vertex list.
class EdgeItem {
public:
    EdgeItem(KyaMeshDirectionAligner::EdgeKey key, KyaMesh const* copy, std::uint32_t group,
             std::shared_ptr<const std::vector<ON_3dPoint>> vertices)
        : m_key(key), m_copy(copy), m_group(group), m_vertices(std::move(vertices))
    {
        // Reads back the layout of MakeEdgeKey; a set bit 0 makes the segment run from the higher
        // index to the lower. The points come from m_vertices because the parameter has been moved
        // from.
        const std::size_t lo = std::size_t(key >> 33), hi = std::size_t((key >> 2) & 0x7fffffffu);
        const bool reverse = (key & 1u) != 0;
        m_line = ON_Line((*m_vertices)[reverse ? hi : lo], (*m_vertices)[reverse ? lo : hi]);
        m_box = m_line.BoundingBox();
    }
    ON_Line const& GetEdgeLine() const { return m_line; }
    ON_BoundingBox const& GetBoundingBox() const { return m_box; }
    KyaMesh const* GetCopy() const { return m_copy; }
    std::uint32_t GetGroup() const { return m_group; }

private:
    KyaMeshDirectionAligner::EdgeKey m_key;
    KyaMesh const* m_copy;
    std::uint32_t m_group;
    std::shared_ptr<const std::vector<ON_3dPoint>> m_vertices;
    ON_Line m_line;
    ON_BoundingBox m_box;
};

// Visitor for the octree query that keeps the nearest edge of another group. best starts at the
// distance tolerance and shrinks with closer hits, so an edge exactly at the tolerance still
// counts and a tie goes to the one visited later.
struct NearestEdgeQuery {
    EdgeItem const* query = nullptr;
    ON_Line line;
    ON_3dVector tangent;
    double best = 0.0;
    double cosLimit = 1.0;
    EdgeItem const* found = nullptr;
    bool opposite = false;

    void operator()(EdgeItem const& item)
    {
        // An item carries the copy of its group's first member, so equal copies mean the same
        // group.
        if (item.GetCopy() == query->GetCopy()) return;
        const ON_Line& other = item.GetEdgeLine();
        const double d = ON_DotProduct(tangent, other.Tangent());
        // The absolute value lets edges running either way pass; the sign of d then tells same
        // from opposite.
        if (cosLimit > std::fabs(d)) return;
        const double distance = line.MinimumDistanceTo(other);
        if (distance > best) return;
        best = distance;
        found = &item;
        opposite = d < 0.0;
    }
};

using Match = KyaMeshDirectionAligner::EdgeMatch;

// Turning one of two groups reverses its edges, so the same and opposite counts change places.
Match Exchanged(Match m, bool exchange)
{
    if (exchange) std::swap(m.same, m.opposite);
    return m;
}

void Add(Match& to, Match const& m)
{
    to.same += m.same;
    to.opposite += m.opposite;
}

}  // namespace

void KyaMeshDirectionAligner::MergeByProximity(std::vector<MeshGroup>& groups,
                                               std::vector<boost::intrusive_ptr<KyaMesh>> const& copies,
                                               std::shared_ptr<const std::vector<ON_3dPoint>> const& vertices) const
{
    std::size_t k = groups.size();
    // matrix[r][c] counts the edges of group r whose nearest foreign edge lies in group c, so it
    // need not be symmetric. The diagonal stays zero, which keeps a group from being joined to
    // itself.
    std::vector<std::vector<Match>> matrix(k, std::vector<Match>(k));
    std::vector<EdgeItem> items;
    for (std::size_t g = 0; g < k; ++g) {
        KyaMesh const* copy = copies[groups[g].members.front().GetIndex()].get();
        for (EdgeKey key : groups[g].edges) items.emplace_back(key, copy, std::uint32_t(g), vertices);
    }
    {
        KyaLooseOctreeLight<EdgeItem> tree;
        KyaLooseOctreeLight<EdgeItem>::Build(tree, &items, 0.001);
        const double tol = m_edgeDistanceTolerance;
        const double cosLimit = std::cos(m_edgeAngleTolerance);
        for (EdgeItem const& item : items) {
            NearestEdgeQuery q;
            q.query = &item;
            q.line = item.GetEdgeLine();
            q.tangent = q.line.Tangent();
            q.best = tol;
            q.cosLimit = cosLimit;
            // Grown by the tolerance on each side; otherwise edges close by but outside the tight
            // box would be missed.
            ON_BoundingBox box = item.GetBoundingBox();
            box.m_min -= ON_3dVector(tol, tol, tol);
            box.m_max += ON_3dVector(tol, tol, tol);
            tree.QueryBox(tree.GetRoot(), box, q);
            if (!q.found) continue;
            Match& m = matrix[item.GetGroup()][q.found->GetGroup()];
            if (q.opposite)
                ++m.opposite;
            else
                ++m.same;
        }
    }
    while (k > 1) {
        std::size_t i = 0;
        std::uint64_t bestTotal = 0;
        // Takes the group with the most matches, then its best partner; the strict comparisons
        // leave ties with the lower index.
        for (std::size_t r = 0; r < k; ++r) {
            std::uint64_t total = 0;
            for (Match const& m : matrix[r]) total += m.same + m.opposite;
            if (total > bestTotal) bestTotal = total, i = r;
        }
        if (bestTotal == 0) break;
        std::size_t j = 0;
        std::uint64_t bestEntry = 0;
        for (std::size_t c = 0; c < k; ++c) {
            const std::uint64_t e = matrix[i][c].same + matrix[i][c].opposite;
            if (e > bestEntry) bestEntry = e, j = c;
        }
        // More same than opposite means that the groups are wound against each other. Toggling the
        // whole of group j keeps its members consistent among themselves.
        const bool toggle = matrix[i][j].same > matrix[i][j].opposite;
        if (toggle)
            for (MeshID& id : groups[j].members) id.Toggle();
        // Matches between i and j become internal; left in place, they would land on the diagonal.
        matrix[i][j] = Match();
        matrix[j][i] = Match();
        // Row j is folded into row i before it is erased, and column j likewise below. After a
        // toggle, counts of 3 same and 1 opposite are added as 1 and 3.
        for (std::size_t c = 0; c < k; ++c) Add(matrix[i][c], Exchanged(matrix[j][c], toggle));
        matrix.erase(matrix.begin() + std::ptrdiff_t(j));
        for (auto& row : matrix) {
            Add(row[i], Exchanged(row[j], toggle));
            row.erase(row.begin() + std::ptrdiff_t(j));
        }
        auto& into = groups[i].members;
        into.insert(into.end(), groups[j].members.begin(), groups[j].members.end());
        groups.erase(groups.begin() + std::ptrdiff_t(j));
        --k;
    }
}

}  // namespace Ky
