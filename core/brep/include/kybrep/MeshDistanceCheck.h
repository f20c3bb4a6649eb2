#pragma once
// How far one triangle mesh strays from another: every source vertex, and optionally points sampled along
// the source edges, farther than a tolerance from the nearest target triangle.
#include <KyaMeshPrimitive.h>
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <vector>

namespace Ky {

// One point of the source mesh too far from the target: source vertex `first` (a vertex report, second ==
// first, t == 0) or the point first × (1 − t) + second × t of a source edge.
struct MeshDiff {
    MeshDiff(std::size_t first, std::size_t second, std::size_t triangle, double t, double distance);
    MeshDiff(std::size_t vertex, std::size_t triangle, double distance);
    MeshDiff(MeshDiff const&) = default;
    MeshDiff(MeshDiff&&) = default;
    MeshDiff& operator=(MeshDiff const&) = default;
    MeshDiff& operator=(MeshDiff&&) = default;

    // By distance.
    bool operator<(MeshDiff const& other) const { return distance < other.distance; }

    // std::out_of_range for a vertex index beyond the source's vertex array.
    ON_3dPoint GetSrcPoint(boost::intrusive_ptr<const KyaMeshPrimitive> source) const;
    // The point of the target triangle nearest to the source point; std::out_of_range for a triangle or
    // corner beyond the target's arrays.
    ON_3dPoint GetDstPoint(boost::intrusive_ptr<const KyaMeshPrimitive> source,
                           boost::intrusive_ptr<const KyaMeshPrimitive> target) const;

    std::size_t first;
    std::size_t second;
    std::size_t triangle;
    double t;
    double distance;
};

// Appends to `diffs` (kept as it is) a report for every source vertex used by a triangle and, with
// edgeSamples > 0, for each of the points at t = k / (edgeSamples + 1), k = 1 .. edgeSamples, of every
// undirected source edge, that lies farther than `tolerance` from the target. Sets the process-wide
// mesh of the light octree items to the target. The order of the new reports is not fixed.
// std::runtime_error "Tree is empty" for a target without triangles when there is a point to measure;
// std::out_of_range for a triangle corner beyond its mesh's vertex array. Nothing is appended then.
void CheckMeshDist(double tolerance, boost::intrusive_ptr<const KyaMeshPrimitive> source,
                   boost::intrusive_ptr<const KyaMeshPrimitive> target, std::size_t edgeSamples,
                   std::vector<MeshDiff>& diffs);

}  // namespace Ky
