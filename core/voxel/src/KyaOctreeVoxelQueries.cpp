// The octree store's point queries, cell counts and edge vectors.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "OctreeSupport.h"
#include "kyvoxel/KyaOctreeVoxel.h"

namespace Ky {

// Answers point queries on an octree held as a flat node array, where a negative code is minus the
// index of the first of eight consecutive children and any other code is a leaf index. GetLeafId
// and GetMortonOrder descend from node 0 by one bit of x, y and z per level. The value and segment
// queries go through GetLeafId and combine several leaves when the asked cell is coarser than
// m_depthMax. The grid shape per depth comes from ShapeAt, is cached by VoxelShape and scales the
// edge vectors in GetVectors.
void KyaOctreeVoxel::CheckNotEmpty() const
{
    if (m_nodes.empty()) throw std::runtime_error("empty octree");
}

// The leaf vector is type-erased, so the visitor finds its element type and a false result becomes
// the exception. The index isn't range-checked; pass one that GetLeafId returned.
float KyaOctreeVoxel::LeafValue(int leaf) const
{
    float value = 0;
    if (!detail::VisitOctreeLeaves(m_leaves,
                                   [&](const auto& leaves) { value = leaves[static_cast<std::size_t>(leaf)].value; }))
        throw std::runtime_error("unkown leaf element type.");
    return value;
}

// Scales the cell to maximum-depth coordinates, then picks a child per level. With m = 3, cell (1,
// 2, 3) at depth 2 becomes (2, 4, 6): bit 4 gives child 6, then bit 2 gives child 5. Only the low
// m bits are read, so coordinates must lie inside the grid.
int KyaOctreeVoxel::GetLeafId(std::uint64_t x, std::uint64_t y, std::uint64_t z, unsigned char depth) const
{
    CheckNotEmpty();
    const unsigned m = m_depthMax;
    if (depth > m) {
        // A finer cell reads the maximum-depth cell holding it.
        x >>= depth - m;
        y >>= depth - m;
        z >>= depth - m;
        depth = static_cast<unsigned char>(m);
    } else {
        x <<= m - depth;
        y <<= m - depth;
        z <<= m - depth;
    }
    std::size_t node = 0;
    unsigned level = 0;
    while (m_nodes[node].code < 0) {
        // The root sits at index 0 and is nobody's child, so a negated child index can't be
        // mistaken for leaf 0.
        const std::size_t first = static_cast<std::size_t>(-static_cast<std::int64_t>(m_nodes[node].code));
        std::size_t c = 0;
        // Below the asked depth the walk follows child 0, so a coarse cell yields the leaf at its
        // lowest corner. The test also keeps the shift count below from going negative.
        if (level < depth) {
            const std::uint64_t b = std::uint64_t(1) << (m - level - 1);
            c = ((z & b) ? 4 : 0) + ((y & b) ? 2 : 0) + ((x & b) ? 1 : 0);
        }
        node = first + c;
        ++level;
    }
    return m_nodes[node].code;
}

// Returns the key of the node that covers the cell, expressed at depth d. The walk stops at an
// inner node on level d, or earlier at a leaf.
std::uint64_t KyaOctreeVoxel::GetMortonOrder(std::uint64_t x, std::uint64_t y, std::uint64_t z,
                                             const OptDepth& depth) const
{
    CheckNotEmpty();
    const unsigned m = m_depthMax;
    const unsigned d = depth ? *depth : m;
    if (d > m) {
        x >>= d - m;
        y >>= d - m;
        z >>= d - m;
    } else {
        x <<= m - d;
        y <<= m - d;
        z <<= m - d;
    }
    std::size_t node = 0;
    unsigned level = 0;
    while (m_nodes[node].code < 0) {
        if (level == d) return m_nodes[node].morton;
        ++level;
        const unsigned s = m - level;
        const std::uint64_t c = 4 * ((z >> s) & 1) + 2 * ((y >> s) & 1) + ((x >> s) & 1);
        // Subtracting the negative code adds the first child's index: code -9 and child 5 give
        // node 14.
        node = static_cast<std::size_t>(static_cast<std::int64_t>(c) - m_nodes[node].code);
    }
    // A leaf above depth d gets three zero bits per missing level, which is the key of its first
    // cell at d. Key 13 at level 2 asked at depth 4 gives 13 << 6 = 832, whichever of its cells
    // was asked for.
    return m_nodes[node].morton << (3 * (d - level));
}

// A coarse cell is the plain mean over its maximum-depth cells, so a large leaf counts once for
// each cell it covers. With m = 8 and d = 6, n is 4 and 64 descents are made; each coarser level
// costs eight times more.
float KyaOctreeVoxel::GetVolume(std::uint64_t x, std::uint64_t y, std::uint64_t z, const OptDepth& depth) const
{
    CheckNotEmpty();
    const unsigned m = m_depthMax;
    const unsigned d = depth ? *depth : m;
    if (d >= m) return LeafValue(GetLeafId(x, y, z, static_cast<unsigned char>(d)));
    const std::uint64_t n = std::uint64_t(1) << (m - d);
    float sum = 0;
    if (!detail::VisitOctreeLeaves(m_leaves, [&](const auto& leaves) {
            for (std::uint64_t zz = n * z; zz < n * z + n; ++zz)
                for (std::uint64_t yy = n * y; yy < n * y + n; ++yy)
                    for (std::uint64_t xx = n * x; xx < n * x + n; ++xx)
                        sum += leaves[static_cast<std::size_t>(GetLeafId(xx, yy, zz, static_cast<unsigned char>(m)))]
                                   .value;
        }))
        throw std::runtime_error("unkown leaf element type.");
    return sum / static_cast<float>(n * n * n);
}

float KyaOctreeVoxel::GetVolumeInVoxelView(std::uint64_t x, std::uint64_t y, std::uint64_t z) const
{
    return GetVolume(x, y, z, m_reducedDepth);
}

// Counts the segment of each maximum-depth cell inside the asked cell and returns the most
// frequent one.
template <class Leaf>
unsigned short KyaOctreeVoxel::GetSegmentByMode(std::uint64_t x, std::uint64_t y, std::uint64_t z,
                                                const std::vector<Leaf>& leaves, const OptDepth& depth) const
{
    CheckNotEmpty();
    const unsigned m = m_depthMax;
    const unsigned d = depth ? *depth : m;
    if (d >= m) return leaves[static_cast<std::size_t>(GetLeafId(x, y, z, static_cast<unsigned char>(d)))].segment;
    const std::uint64_t n = std::uint64_t(1) << (m - d);
    // Wide counters: one segment can fill far more than 65535 cells; sized to the largest segment seen.
    std::vector<std::uint64_t> counts;
    for (std::uint64_t zz = n * z; zz < n * z + n; ++zz)
        for (std::uint64_t yy = n * y; yy < n * y + n; ++yy)
            for (std::uint64_t xx = n * x; xx < n * x + n; ++xx) {
                const std::uint16_t s =
                    leaves[static_cast<std::size_t>(GetLeafId(xx, yy, zz, static_cast<unsigned char>(m)))].segment;
                if (s >= counts.size()) counts.resize(std::size_t(s) + 1, 0);
                ++counts[s];
            }
    // There are at least eight cells here, so counts isn't empty. max_element returns the first
    // maximum, so a tie goes to the lower segment number: counts {3, 5, 5} give 1.
    return static_cast<unsigned short>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// Only these two leaf types carry a segment; the pointer form of any_cast yields null for another
// type instead of throwing.
unsigned short KyaOctreeVoxel::GetSegmentByMode(std::uint64_t x, std::uint64_t y, std::uint64_t z,
                                                const OptDepth& depth) const
{
    if (const auto* v = boost::any_cast<std::vector<OctreeLeafSegmentType>>(&m_leaves))
        return GetSegmentByMode(x, y, z, *v, depth);
    if (const auto* v = boost::any_cast<std::vector<OctreeLeafCellType>>(&m_leaves))
        return GetSegmentByMode(x, y, z, *v, depth);
    throw std::runtime_error("no segment.");
}

unsigned short KyaOctreeVoxel::GetSegmentInVoxelViewByMode(std::uint64_t x, std::uint64_t y, std::uint64_t z) const
{
    return GetSegmentByMode(x, y, z, m_reducedDepth);
}

// Without blank ids the grid is the full cube of 2^depth cells. With them it ends at the largest
// used index: for m = 3 and m_largestX = 5, x has 6 cells at depth 3, 3 at depth 2 and 12 at depth
// 4.
std::array<std::size_t, 3> KyaOctreeVoxel::ShapeAt(unsigned char depth) const
{
    if (m_nodes.empty()) return {0, 0, 0};
    const unsigned m = m_depthMax;
    if (m_blankIds.empty()) {
        const std::size_t s = static_cast<std::size_t>(std::ldexp(1.0, depth));
        return {s, s, s};
    }
    if (depth > m) {
        const std::size_t k = std::size_t(1) << (depth - m);
        return {(m_largestX + 1) * k, (m_largestY + 1) * k, (m_largestZ + 1) * k};
    }
    const std::size_t k = std::size_t(1) << (m - depth);
    // Adding one after the division counts a coarse cell that is only partly covered.
    return {m_largestX / k + 1, m_largestY / k + 1, m_largestZ / k + 1};
}

// A cached shape is returned without a look at the nodes, so it holds only while the nodes, the
// blank ids and the largest indices stay as they were.
std::array<std::size_t, 3> KyaOctreeVoxel::VoxelShape(unsigned char depth)
{
    const auto found = m_shapeCache.find(depth);
    if (found != m_shapeCache.end()) return found->second;
    const auto shape = ShapeAt(depth);
    m_shapeCache.emplace(depth, shape);
    return shape;
}

std::array<std::size_t, 3> KyaOctreeVoxel::VoxelShapeInVoxelView()
{
    return VoxelShape(m_reducedDepth ? *m_reducedDepth : m_depthMax);
}

// The parameter sizes span the full cube, so blank ids shrink each edge to the used share: size 80
// with 6 of 8 cells used gives 60.
std::array<ON_3dVector, 3> KyaOctreeVoxel::GetVectors()
{
    double fx = 1.0, fy = 1.0, fz = 1.0;
    if (!m_blankIds.empty()) {
        const double n = static_cast<double>(std::uint64_t(1) << m_depthMax);
        const auto [sx, sy, sz] = VoxelShape(m_depthMax);
        fx = static_cast<double>(sx) / n;
        fy = static_cast<double>(sy) / n;
        fz = static_cast<double>(sz) / n;
    }
    return {ON_3dVector(double(m_parameter.m_sizeX) * fx, 0, 0), ON_3dVector(0, double(m_parameter.m_sizeY) * fy, 0),
            ON_3dVector(0, 0, double(m_parameter.m_sizeZ) * fz)};
}

// The template's body is in this source file, so other files can link only against the types
// instantiated here.
template unsigned short KyaOctreeVoxel::GetSegmentByMode<OctreeLeafSegmentType>(
    std::uint64_t, std::uint64_t, std::uint64_t, const std::vector<OctreeLeafSegmentType>&, const OptDepth&) const;
template unsigned short KyaOctreeVoxel::GetSegmentByMode<OctreeLeafCellType>(std::uint64_t, std::uint64_t,
                                                                             std::uint64_t,
                                                                             const std::vector<OctreeLeafCellType>&,
                                                                             const OptDepth&) const;

}  // namespace Ky
