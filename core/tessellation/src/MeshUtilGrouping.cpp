// Labelling of triangles connected through shared edges, relabelling by group size and division by group.
#include <boost/numeric/conversion/cast.hpp>

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "MeshToolsParallel.h"
#include "kyfoundation/ParallelPolicy.h"
#include "kytessellation/KyaMeshEdgeTable.h"
#include "kytessellation/MeshUtil.h"
#include "ppl.h"

namespace Ky::MeshUtil {

namespace {

// Threads of one wave meet on the labels and flags: they are read and set as relaxed atomics, and a label is
// written only after the re-check under the group's lock.
void LabelGroup(KyaMeshEdgeTable const& table, std::vector<unsigned>& labels, std::vector<unsigned char>& visited,
                std::size_t seed, unsigned g, LabelingObserver* observer, LinkFilter const& filter)
{
    // The table offers the same edges in two ways: by triangle and corner, and sorted by key.
    // m_position leads from the first to the second, and visited is indexed by it.
    const auto& edges = table.GetTriangleEdges();
    const auto& sorted = table.GetSortedEdges();
    std::atomic_ref<unsigned>(labels[seed]).store(g, std::memory_order_relaxed);
    std::vector<std::size_t> front{seed}, next;
    std::mutex lock;
    // Spreads in waves: the front holds triangles already labelled g, and the neighbours claimed
    // in this round form the next front. The group is complete when a wave claims nothing.
    while (!front.empty()) {
        // The observer is called between waves, outside the parallel region, so it needs no
        // locking of its own. Canceling leaves by an exception with the labels partly written.
        if (observer) {
            observer->OnProgress(front.size());
            if (observer->IsCanceled()) throw std::runtime_error("canceled");
        }
        next.clear();
        const std::int64_t n = std::int64_t(front.size());
        // Each thread gathers the neighbours it finds and takes the lock once to re-check and claim them.
#pragma omp parallel if (Ky::Parallel::Worth(static_cast <std::size_t>(n), kMeshToolsWaveParallelMinimum + 1))
        {
            std::vector<std::size_t> found;
#pragma omp for schedule(static) nowait
            // With nowait a thread goes on to claim its finds without waiting for the others. The
            // barrier at the end of the region still ensures that next is complete before the
            // swap.
            for (std::int64_t f = 0; f < n; ++f) {
                const std::size_t t = front[f];
                const auto visit = [&](KyaMeshEdgeTable::Edge const* e) {
                    // Marks the neighbour's side of the edge as well, so the run is not walked
                    // again when that triangle reaches the front. The mark is set before the
                    // filter is asked and outlasts the group.
                    std::atomic_ref<unsigned char>(visited[e->m_position]).store(1, std::memory_order_relaxed);
                    const std::size_t nb = e->GetTriangle();
                    if (std::atomic_ref<unsigned>(labels[nb]).load(std::memory_order_relaxed) != kUnlabelled) return;
                    // The filter runs inside the parallel region, so it must bear calls from
                    // several threads at once.
                    if (filter && !filter(t, nb)) return;
                    found.push_back(nb);
                };
                for (int j = 0; j < 3; ++j) {
                    KyaMeshEdgeTable::Edge const& h = edges[t][j];
                    std::atomic_ref<unsigned char> flag(visited[h.m_position]);
                    if (flag.load(std::memory_order_relaxed)) continue;
                    flag.store(1, std::memory_order_relaxed);
                    // Equal keys are contiguous, so the run is walked down and then up from the
                    // edge's own place: at position 5 in a run from 4 to 6 it visits 4, then 6.
                    // The decrement inside the test ends the loop at zero before the unsigned
                    // index could wrap.
                    for (std::size_t k = h.m_position; k-- > 0 && sorted[k]->m_key == h.m_key;) visit(sorted[k]);
                    for (std::size_t k = h.m_position + 1; k < sorted.size() && sorted[k]->m_key == h.m_key; ++k)
                        visit(sorted[k]);
                }
            }
            if (!found.empty()) {
                std::lock_guard<std::mutex> guard(lock);
                for (std::size_t nb : found) {
                    std::atomic_ref<unsigned> label(labels[nb]);
                    // A triangle may have been found by two threads, or by one thread over two
                    // edges. The first claim labels it and the later ones skip it, so it enters
                    // the next front once.
                    if (label.load(std::memory_order_relaxed) != kUnlabelled) continue;
                    label.store(g, std::memory_order_relaxed);
                    next.push_back(nb);
                }
            }
        }
        front.swap(next);
    }
}

}  // namespace

// Labels groups of linked triangles from 0 upwards, in the order of their lowest triangle. If 0
// and 2 are linked, and 1, 3 and 4, the labels become 0 1 0 1 1 and the count is 2. A relabel
// function may then change the labels, and its return value replaces the count.
unsigned CreateNeighborMeshGroups(boost::intrusive_ptr<const KyaMesh> mesh, std::vector<unsigned>& labels,
                                  LabelingObserver* observer, LinkFilter const& filter, RelabelFunction const& relabel)
{
    const auto triangles = mesh ? mesh->GetVertexIndexArray() : nullptr;
    const std::size_t count = triangles ? triangles->size() : 0;
    if (observer) observer->OnBegin(count);
    const KyaMeshEdgeTable table(mesh);
    labels.assign(count, kUnlabelled);
    // One flag for each triangle edge. Bytes are used because vector<bool> packs its flags into
    // shared words, which atomic_ref could not address one by one.
    std::vector<unsigned char> visited(3 * count, 0);
    unsigned g = 0;
    for (std::size_t start = 0;;) {
        std::size_t seed = start;
        while (seed < count && labels[seed] != kUnlabelled) ++seed;
        if (seed >= count) break;
        (void)boost::numeric_cast<unsigned>(seed);
        LabelGroup(table, labels, visited, seed, g, observer, filter);
        ++g;
        // Triangles up to the seed are labelled by now and stay so; going on behind it keeps the
        // search for seeds linear over all groups.
        start = seed + 1;
        if (observer) observer->OnGroupCreated();
    }
    return relabel ? relabel(labels) : g;
}

// Renumbers the labels so that 0 is the largest group. Labels 0 1 1 2 2 2 have sizes 1, 2 and 3
// and become 2 1 1 0 0 0. Unlabelled entries stay as they are, and a number that no triangle uses
// counts as an empty group and goes last.
unsigned SortLabelByTriangleNum(std::vector<unsigned>& labels)
{
    if (labels.empty()) return 0;
    unsigned count = 0;
    for (unsigned l : labels)
        if (l != kUnlabelled) count = std::max(count, l + 1);
    if (count < 2) return count;
    std::vector<std::pair<unsigned, std::size_t>> pairs(count);
    for (unsigned l = 0; l < count; ++l) pairs[l].first = l;
    for (unsigned l : labels)
        if (l != kUnlabelled) ++pairs[l].second;
    concurrency::parallel_buffered_sort(pairs.begin(), pairs.end(), [](auto const& a, auto const& b) {
        // Ties by label: the serial and the parallel sort order them differently.
        return a.second > b.second || (a.second == b.second && a.first < b.first);
    });
    std::vector<unsigned> renumber(count);
    // Turns the sorted order round: pairs gives the old label for each new one, and the labels
    // need the new one for each old.
    for (unsigned k = 0; k < count; ++k) renumber[pairs[k].first] = k;
    for (unsigned& l : labels)
        if (l != kUnlabelled) l = renumber[l];
    return count;
}

// Keeps the largest groups, which sorting has put first. With five groups and a limit of 3, labels
// 3 and 4 become unlabelled if m_discard is set; otherwise they join label 2, which then holds
// triangles that need not be connected.
unsigned LimitMaxLabel::operator()(std::vector<unsigned>& labels) const
{
    const unsigned count = SortLabelByTriangleNum(labels);
    if (count <= m_maxLabelCount) return count;
    const unsigned replacement = m_discard ? kUnlabelled : unsigned(m_maxLabelCount - 1);
    for (unsigned& l : labels)
        if (l != kUnlabelled && l >= m_maxLabelCount) l = replacement;
    return unsigned(m_maxLabelCount);
}

namespace {

// Copies entry i from one index array to another of the same kind, one index per triangle or one
// triple. The visitor must accept each pairing of kinds, so the template takes the mixed ones and
// does nothing. at() throws if the array is shorter than the triangles.
struct IndexAppender {
    std::size_t i;
    void operator()(std::vector<std::size_t> const& from, std::vector<std::size_t>& to) const
    {
        to.push_back(from.at(i));
    }
    void operator()(std::vector<KyaMeshPrimitive::TriangleIndex> const& from,
                    std::vector<KyaMeshPrimitive::TriangleIndex>& to) const
    {
        to.push_back(from.at(i));
    }
    template <class A, class B>
    void operator()(A const&, B&) const
    {
    }
};

// Makes an empty array of the source's kind, so that IndexAppender finds a matching overload. A
// null source gives null.
std::shared_ptr<KyaMeshPrimitive::IndexArray> EmptyOfKind(std::shared_ptr<KyaMeshPrimitive::IndexArray> const& a)
{
    if (!a) return nullptr;
    if (a->which() == 0) return std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<std::size_t>());
    return std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<KyaMeshPrimitive::TriangleIndex>());
}

}  // namespace

// Splits the mesh into one mesh per group. Each output is given the same vertex, normal and color
// arrays and only the index arrays are divided, so no index has to be renumbered.
void DivideMeshPrimitivesByGroup(boost::intrusive_ptr<KyaMesh> mesh, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes,
                                 LabelingObserver* observer, std::vector<unsigned>& labels, LinkFilter const& filter,
                                 RelabelFunction const& relabel)
{
    const unsigned groupCount = CreateNeighborMeshGroups(mesh, labels, observer, filter, relabel);
    bool allZero = true;
    for (unsigned l : labels) {
        if (l != 0) allZero = false;
        // The labels may come from the caller's relabel function, and below they index meshes
        // directly.
        if (l != kUnlabelled && l >= groupCount)
            throw std::out_of_range("a label is not below the group count the relabel function returned");
    }
    // A single group needs no split: the result is the input mesh itself, not a copy. An empty
    // label list ends here too.
    if (allZero) {
        meshes.assign(1, mesh);
        return;
    }
    const auto vertices = mesh->GetModifiableVertexArray();
    const auto normals = mesh->GetModifiableNormalArray();
    const auto colors = mesh->GetModifiableColorArray();
    const auto triangles = mesh->GetModifiableVertexIndexArray();
    const auto normalIndices = mesh->GetModifiableNormalIndexArray();
    const auto colorIndices = mesh->GetModifiableColorIndexArray();
    meshes.resize(groupCount);
    for (auto& out : meshes) {
        out = new KyaMesh();
        out->SetVertexArray(vertices);
        out->SetNormalArray(normals);
        out->SetColorArray(colors);
        out->SetVertexIndexArray(std::make_shared<KyaMeshPrimitive::TriangleArray>());
        out->SetNormalIndexArray(EmptyOfKind(normalIndices));
        out->SetColorIndexArray(EmptyOfKind(colorIndices));
    }
    if (!triangles) return;
    for (std::size_t i = 0; i < triangles->size() && i < labels.size(); ++i) {
        const unsigned g = labels[i];
        // Unlabelled triangles, such as those LimitMaxLabel discards, go into no output mesh.
        if (g == kUnlabelled) continue;
        KyaMesh& out = *meshes[g];
        out.GetModifiableVertexIndexArray()->push_back((*triangles)[i]);
        if (normalIndices) boost::apply_visitor(IndexAppender{i}, *normalIndices, *out.GetModifiableNormalIndexArray());
        if (colorIndices) boost::apply_visitor(IndexAppender{i}, *colorIndices, *out.GetModifiableColorIndexArray());
    }
}

}  // namespace Ky::MeshUtil
