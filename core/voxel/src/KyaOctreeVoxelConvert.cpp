// Dense arrays from the octree store. Threads own slabs of z and take their nodes in node order,
// so every cell is summed (or compared) in node order whatever the thread count.
#include <omp.h>

#include <algorithm>
#include <stdexcept>

#include "OctreeSupport.h"
#include "kyfoundation/ParallelPolicy.h"
#include "kyvoxel/KyaOctreeVoxel.h"

namespace Ky {

namespace {

struct CoveredCells {
    std::size_t x0, x1, y0, y1, z0, z1;  // half-open ranges
};

// The cells of depth d that a node of depth n covers, clipped to the output.
CoveredCells Cover(const OctreeNode& node, unsigned d, const std::array<std::size_t, 3>& shape)
{
    const detail::MortonCell c = detail::MortonDecode(node.morton);
    const unsigned n = node.depth;
    const auto corner = [&](std::uint64_t i) { return d >= n ? i << (d - n) : i >> (n - d); };
    const std::uint64_t span = d > n ? std::uint64_t(1) << (d - n) : 1;
    const std::size_t x0 = corner(c.x), y0 = corner(c.y), z0 = corner(c.z);
    return {x0, std::min<std::size_t>(shape[0], x0 + span), y0, std::min<std::size_t>(shape[1], y0 + span),
            z0, std::min<std::size_t>(shape[2], z0 + span)};
}

// Calls body(node, z0, z1) for every leaf node that reaches slab [z0, z1) of z, each slab on one
// thread and its nodes in node order. Nodes are first sorted into slabs by chunks of node order,
// and a slab takes the chunks' lists in chunk order, so the division of work changes nothing.
template <class Body>
void ForEachLeafBySlab(const std::vector<OctreeNode>& nodes, unsigned d, const std::array<std::size_t, 3>& shape,
                       Body&& body)
{
    const std::size_t nz = shape[2];
    if (nz == 0 || shape[0] == 0 || shape[1] == 0) return;
    const std::size_t parts = std::min<std::size_t>(nz, static_cast<std::size_t>(std::max(1, omp_get_max_threads())));
    const auto slabBegin = [&](std::size_t s) { return nz * s / parts; };
    std::vector<std::size_t> slabOfZ(nz);
    for (std::size_t s = 0; s < parts; ++s)
        for (std::size_t z = slabBegin(s); z < slabBegin(s + 1); ++z) slabOfZ[z] = s;
    std::vector<std::vector<std::vector<std::uint32_t>>> lists(parts, std::vector<std::vector<std::uint32_t>>(parts));
    const std::ptrdiff_t chunks = static_cast<std::ptrdiff_t>(parts);
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(nodes.size(), Ky::Parallel::kLightUnits))
    for (std::ptrdiff_t c = 0; c < chunks; ++c) {
        const std::size_t begin = nodes.size() * std::size_t(c) / parts,
                          end = nodes.size() * (std::size_t(c) + 1) / parts;
        for (std::size_t i = begin; i < end; ++i) {
            if (nodes[i].code < 0) continue;
            const CoveredCells r = Cover(nodes[i], d, shape);
            if (r.z0 >= r.z1 || r.y0 >= r.y1 || r.x0 >= r.x1) continue;
            for (std::size_t s = slabOfZ[r.z0]; s <= slabOfZ[r.z1 - 1]; ++s)
                lists[std::size_t(c)][s].push_back(std::uint32_t(i));
        }
    }
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(nodes.size(), Ky::Parallel::kLightUnits))
    for (std::ptrdiff_t s = 0; s < chunks; ++s)
        for (std::size_t c = 0; c < parts; ++c)
            for (std::uint32_t i : lists[c][std::size_t(s)])
                body(nodes[i], slabBegin(std::size_t(s)), slabBegin(std::size_t(s) + 1));
}

// Every element 0 at the given extents. An output of the right size is cleared in place: fresh
// pages cost more than the conversion itself.
template <class T>
void ResetTo(boost::multi_array<T, 3>& a, const std::array<std::size_t, 3>& shape)
{
    if (a.shape()[0] == shape[0] && a.shape()[1] == shape[1] && a.shape()[2] == shape[2]) {
        T* data = a.data();
        const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(a.num_elements());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(a.num_elements(), Ky::Parallel::kCopyUnits))
        for (std::ptrdiff_t i = 0; i < n; ++i) data[i] = T(0);
        return;
    }
    a.resize(boost::extents[0][0][0]);
    a.resize(boost::extents[shape[0]][shape[1]][shape[2]]);  // value-initialised: zeros
}

}  // namespace

void KyaOctreeVoxel::ConvertVolume(boost::multi_array<float, 3>& output, const OptDepth& depth) const
{
    const unsigned d = depth ? *depth : m_depthMax;
    m_reducedDepth = depth;
    const auto shape = ShapeAt(static_cast<unsigned char>(d));
    ResetTo(output, shape);
    float* cells = output.data();
    const std::size_t nx = shape[0], ny = shape[1];
    if (!detail::VisitOctreeLeaves(m_leaves, [&](const auto& leaves) {
            ForEachLeafBySlab(m_nodes, d, shape, [&](const OctreeNode& node, std::size_t zs0, std::size_t zs1) {
                const CoveredCells r = Cover(node, d, shape);
                const std::size_t z0 = std::max(r.z0, zs0), z1 = std::min(r.z1, zs1);
                const float divisor =
                    node.depth > d ? static_cast<float>(std::uint64_t(1) << (3 * (node.depth - d))) : 1.0f;
                const float add = leaves[static_cast<std::size_t>(node.code)].value / divisor;
                for (std::size_t z = z0; z < z1; ++z)
                    for (std::size_t y = r.y0; y < r.y1; ++y)
                        for (std::size_t x = r.x0; x < r.x1; ++x) cells[x + nx * (y + ny * z)] += add;
            });
        }))
        throw std::runtime_error("unkown leaf element type.");
}

void KyaOctreeVoxel::ConvertSegmentByHighestValue(boost::multi_array<unsigned short, 3>& output,
                                                  const OptDepth& depth) const
{
    if (boost::any_cast<std::vector<OctreeLeafBaseType>>(&m_leaves)) return;
    const unsigned d = depth ? *depth : m_depthMax;
    m_reducedDepth = depth;
    const auto shape = ShapeAt(static_cast<unsigned char>(d));
    ResetTo(output, shape);
    const std::size_t nx = shape[0], ny = shape[1];
    const auto convert = [&](const auto& leaves) {
        const bool fits = m_leafIdCacheDepth && *m_leafIdCacheDepth == d && m_leafIdCache.shape()[0] == shape[0] &&
                          m_leafIdCache.shape()[1] == shape[1] && m_leafIdCache.shape()[2] == shape[2];
        if (!fits) {
            // Every entry restarts at leaf 0: no result depends on an earlier conversion.
            ResetTo(m_leafIdCache, shape);
            m_leafIdCacheDepth = static_cast<unsigned char>(d);
            int* ids = m_leafIdCache.data();
            std::vector<float> highest(m_leafIdCache.num_elements(), 0.0f);
            ForEachLeafBySlab(m_nodes, d, shape, [&](const OctreeNode& node, std::size_t zs0, std::size_t zs1) {
                const CoveredCells r = Cover(node, d, shape);
                const std::size_t z0 = std::max(r.z0, zs0), z1 = std::min(r.z1, zs1);
                const float v = leaves[static_cast<std::size_t>(node.code)].value;
                for (std::size_t z = z0; z < z1; ++z)
                    for (std::size_t y = r.y0; y < r.y1; ++y)
                        for (std::size_t x = r.x0; x < r.x1; ++x) {
                            const std::size_t i = x + nx * (y + ny * z);
                            if (v > highest[i]) {
                                highest[i] = v;
                                ids[i] = node.code;
                            }
                        }
            });
        }
        const int* ids = m_leafIdCache.data();
        unsigned short* cells = output.data();
        const std::ptrdiff_t nz = static_cast<std::ptrdiff_t>(shape[2]);
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(nx * ny * shape[2], Ky::Parallel::kCopyUnits))
        for (std::ptrdiff_t z = 0; z < nz; ++z) {
            const std::size_t begin = nx * ny * static_cast<std::size_t>(z), end = begin + nx * ny;
            for (std::size_t i = begin; i < end; ++i) cells[i] = leaves[static_cast<std::size_t>(ids[i])].segment;
        }
    };
    if (const auto* v = boost::any_cast<std::vector<OctreeLeafSegmentType>>(&m_leaves))
        convert(*v);
    else if (const auto* v = boost::any_cast<std::vector<OctreeLeafCellType>>(&m_leaves))
        convert(*v);
    else
        throw std::runtime_error("unkown leaf element type.");
}

}  // namespace Ky
