/*
 * Measures how far a source mesh lies from a target mesh and reports the places beyond a
 * tolerance. The target's triangles go into an octree, which is then asked for the triangle
 * nearest to each source vertex in use and, on request, to evenly spaced samples inside the source
 * edges. The check runs one way, from source to target. A report stores indices and a parameter
 * instead of coordinates, so its points are computed later from the same meshes.
 */
#include "kybrep/MeshDistanceCheck.h"

#include <kyfoundation/ParallelPolicy.h>
#include <kygeometry/KyaLooseOctreeLight.h>
#include <kygeometry/KyaLooseOctreeTriangleLight.h>
#include <kygeometry/TriangleClosestPoint.h>
#include <omp.h>
#include <tbb/parallel_sort.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Ky {

namespace {

using Item = KyaLooseOctreeTriangleLight<double>;
using Tree = KyaLooseOctreeLight<Item>;
using Edge = std::pair<std::size_t, std::size_t>;

// A quarter of each thread's share per chunk balances the uneven search costs.
// Below this many points a team costs more than the nearest-triangle queries it shares (each a tree walk of
// microseconds; measured as the mesh loops beside busy threads).
constexpr std::size_t kParallelDistanceQueries = 256;

// For 10000 points and 8 threads this gives 10000 / 8 / 4 = 312. The lower bound of 1 matters for
// small or zero counts, because ParallelPass divides by the result.
int ChunkOf(std::size_t count)
{
    const std::size_t threads = static_cast<std::size_t>(std::max(1, omp_get_max_threads()));
    return static_cast<int>(std::clamp<std::size_t>(count / threads / 4, 1, std::numeric_limits<int>::max()));
}

// The first exception of a parallel loop, rethrown after it: nothing may leave an OpenMP region.
class FirstFailure {
public:
    // Whichever failing thread takes the lock first has its exception kept, and later ones are
    // dropped. The loop still runs its remaining iterations, so Rethrow has to follow it before
    // the results are used.
    template <class F>
    void Run(F&& f)
    {
        try {
            f();
        } catch (...) {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_failure) m_failure = std::current_exception();
        }
    }
    void Rethrow() const
    {
        if (m_failure) std::rethrow_exception(m_failure);
    }

private:
    std::mutex m_lock;
    std::exception_ptr m_failure;
};

struct Nearest {
    std::size_t triangle;
    double distance;
};

Nearest FindNearest(Tree const& tree, ON_3dPoint const& p)
{
    std::uint32_t best = 0;
    double distance = std::numeric_limits<double>::max();
    tree.FindNearest(tree.GetRoot(), p, best, distance);
    return {best, distance};
}

// Runs measure(i, reports) over [0, count) in dynamic chunks, each chunk's reports apart, and appends them in
// chunk order: the reports come in the order of a serial pass at every thread count.
template <class Measure>
void ParallelPass(std::size_t count, std::vector<MeshDiff>& found, Measure const& measure)
{
    const auto n = static_cast<std::int64_t>(count);
    const int chunk = ChunkOf(count);
    // One vector per chunk: 1000 items in chunks of 31 need 33, and item 62 reports to vector 2.
    // Since the schedule hands out the same chunks whole, a vector is filled by a single thread
    // and needs no lock. Changing the schedule's chunk size alone would break this.
    std::vector<std::vector<MeshDiff>> perChunk((count + chunk - 1) / chunk);
#pragma omp parallel for schedule(dynamic, chunk) if (Parallel::Worth(count, kParallelDistanceQueries))
    for (std::int64_t i = 0; i < n; ++i) measure(static_cast<std::size_t>(i), perChunk[i / chunk]);
    for (const auto& reports : perChunk) found.insert(found.end(), reports.begin(), reports.end());
}

}  // namespace

MeshDiff::MeshDiff(std::size_t first_, std::size_t second_, std::size_t triangle_, double t_, double distance_)
    : first(first_), second(second_), triangle(triangle_), t(t_), distance(distance_)
{
}

// A vertex report has first equal to second, which GetSrcPoint uses to tell it from an edge
// sample.
MeshDiff::MeshDiff(std::size_t vertex, std::size_t triangle_, double distance_)
    : MeshDiff(vertex, vertex, triangle_, 0.0, distance_)
{
}

// t runs from first to second, so t = 0.25 weighs them 0.75 and 0.25. The source must be the mesh
// that was checked, and at() throws if an index does not fit it.
ON_3dPoint MeshDiff::GetSrcPoint(boost::intrusive_ptr<const KyaMeshPrimitive> source) const
{
    auto const& vertices = *source->GetVertexArray();
    if (first == second) return vertices.at(first);
    return vertices.at(first) * (1.0 - t) + vertices.at(second) * t;
}

// Finds the closest point again on the stored triangle alone, without a tree search, so the target
// too must be the mesh that was checked.
ON_3dPoint MeshDiff::GetDstPoint(boost::intrusive_ptr<const KyaMeshPrimitive> source,
                                 boost::intrusive_ptr<const KyaMeshPrimitive> target) const
{
    auto const& vertices = *target->GetVertexArray();
    auto const& triangles = *target->GetVertexIndexArray();
    if (triangle >= triangles.size()) throw std::out_of_range("invalid vector subscript");
    auto const& corners = triangles[triangle].index;
    return KyaClosestPointOnTriangle(GetSrcPoint(source), vertices.at(corners[0]), vertices.at(corners[1]),
                                     vertices.at(corners[2]), nullptr, nullptr);
}

void CheckMeshDist(double tolerance, boost::intrusive_ptr<const KyaMeshPrimitive> source,
                   boost::intrusive_ptr<const KyaMeshPrimitive> target, std::size_t edgeSamples,
                   std::vector<MeshDiff>& diffs)
{
    KyaLooseOctreeTriangleLightBase::SetMesh(target.get());
    const auto arrays = KyaLooseOctreeTriangleLightBase::MeshArrays::Of(target.get());
    const auto targetCount = static_cast<std::int64_t>(arrays.triangles ? arrays.triangles->size() : 0);
    std::vector<Item> items(static_cast<std::size_t>(targetCount));
    FirstFailure failure;
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(items.size(), Ky::Parallel::kLightUnits))
    for (std::int64_t i = 0; i < targetCount; ++i)
        failure.Run([&] { items[i].SetTriangle(arrays, static_cast<std::size_t>(i)); });
    failure.Rethrow();
    // The tree is built on a pointer to items, so the vector must be filled beforehand and stay in
    // place while the tree is queried.
    const Tree tree(&items, 0.001, arrays);

    auto const& vertices = *source->GetVertexArray();
    auto const& triangles = *source->GetVertexIndexArray();
    const std::size_t vertexCount = vertices.size();
    // Bytes are used because std::vector<bool> packs its flags into shared words, where threads
    // marking neighbouring vertices would collide.
    std::vector<std::uint8_t> used(vertexCount, 0);
    const auto sourceCount = static_cast<std::int64_t>(triangles.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(triangles.size(), Ky::Parallel::kLightUnits))
    for (std::int64_t i = 0; i < sourceCount; ++i)
        failure.Run([&] {
            for (std::size_t corner : triangles[i].index) {
                // This test also covers the edge pass below, which indexes vertices with the same
                // corners unchecked.
                if (corner >= vertexCount) throw std::out_of_range("invalid vector subscript");
                used[corner] = 1;
            }
        });
    failure.Rethrow();
    // An empty target has no nearest triangle to offer. It is an error only if the source has a
    // vertex in use; with no source triangles either, the check ends without reports.
    if (items.empty() && std::find(used.begin(), used.end(), 1) != used.end())
        throw std::runtime_error("Tree is empty");

    std::vector<MeshDiff> found;
    ParallelPass(vertexCount, found, [&](std::size_t i, std::vector<MeshDiff>& own) {
        if (!used[i]) return;
        const Nearest nearest = FindNearest(tree, vertices[i]);
        // A distance exactly equal to the tolerance is accepted.
        if (nearest.distance > tolerance) own.emplace_back(i, nearest.triangle, nearest.distance);
    });

    if (edgeSamples > 0) {
        std::vector<Edge> edges;
        edges.reserve(triangles.size() * 3);
        for (auto const& triangle : triangles)
            for (int k = 0; k < 3; ++k) {
                // Putting the smaller index first makes the two directions of a shared edge equal:
                // (7, 3) and (3, 7) both become (3, 7). Sorting then brings them together for
                // unique, and the edge is sampled once.
                const std::size_t a = triangle.index[k], b = triangle.index[(k + 1) % 3];
                edges.emplace_back(std::min(a, b), std::max(a, b));
            }
        tbb::parallel_sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        ParallelPass(edges.size(), found, [&](std::size_t e, std::vector<MeshDiff>& own) {
            const auto [a, b] = edges[e];
            for (std::size_t k = 0; k < edgeSamples; ++k) {
                // Three samples give t = 0.25, 0.5 and 0.75. The ends are left out because the
                // vertex pass has already measured them.
                const double t = static_cast<double>(k + 1) / static_cast<double>(edgeSamples + 1);
                const Nearest nearest = FindNearest(tree, vertices[a] * (1.0 - t) + vertices[b] * t);
                if (nearest.distance > tolerance) own.emplace_back(a, b, nearest.triangle, t, nearest.distance);
            }
        });
    }
    // Reports are appended after what diffs already holds, vertices before edges. An exception
    // thrown earlier leaves diffs unchanged.
    diffs.insert(diffs.end(), found.begin(), found.end());
}

}  // namespace Ky
