// Dense arrays from the octree store. Threads own slabs of z and each walks the nodes in node
// order, so every cell is summed (or compared) in node order whatever the thread count.
#include <omp.h>

#include <algorithm>
#include <stdexcept>

#include "OctreeSupport.h"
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

// Runs body(z0, z1) on each thread's slab of z.
template <class Body>
void ForEachSlab(std::size_t nz, Body&& body)
{
#pragma omp parallel
    {
        const std::size_t t = static_cast<std::size_t>(omp_get_thread_num());
        const std::size_t count = static_cast<std::size_t>(omp_get_num_threads());
        const std::size_t z0 = nz * t / count, z1 = nz * (t + 1) / count;
        if (z0 < z1) body(z0, z1);
    }
}

template <class T>
void ResetTo(boost::multi_array<T, 3>& a, const std::array<std::size_t, 3>& shape)
{
    a.resize(boost::extents[0][0][0]);
    a.resize(boost::extents[shape[0]][shape[1]][shape[2]]);
    std::fill_n(a.data(), a.num_elements(), T(0));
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
            ForEachSlab(shape[2], [&](std::size_t zs0, std::size_t zs1) {
                for (const OctreeNode& node : m_nodes) {
                    if (node.code < 0) continue;
                    const CoveredCells r = Cover(node, d, shape);
                    const std::size_t z0 = std::max(r.z0, zs0), z1 = std::min(r.z1, zs1);
                    if (z0 >= z1) continue;
                    const float divisor =
                        node.depth > d ? static_cast<float>(std::uint64_t(1) << (3 * (node.depth - d))) : 1.0f;
                    const float add = leaves[static_cast<std::size_t>(node.code)].value / divisor;
                    for (std::size_t z = z0; z < z1; ++z)
                        for (std::size_t y = r.y0; y < r.y1; ++y)
                            for (std::size_t x = r.x0; x < r.x1; ++x) cells[x + nx * (y + ny * z)] += add;
                }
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
            ForEachSlab(shape[2], [&](std::size_t zs0, std::size_t zs1) {
                for (const OctreeNode& node : m_nodes) {
                    if (node.code < 0) continue;
                    const CoveredCells r = Cover(node, d, shape);
                    const std::size_t z0 = std::max(r.z0, zs0), z1 = std::min(r.z1, zs1);
                    if (z0 >= z1) continue;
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
                }
            });
        }
        const int* ids = m_leafIdCache.data();
        unsigned short* cells = output.data();
        const std::ptrdiff_t nz = static_cast<std::ptrdiff_t>(shape[2]);
#pragma omp parallel for schedule(static)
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
