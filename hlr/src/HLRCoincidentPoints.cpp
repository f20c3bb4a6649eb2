#include "kyhlr/HLRCoincidentPoints.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace KyHLR {

namespace {

constexpr std::uint32_t kNone = ~std::uint32_t(0);

// Cells are this many merge distances wide: a point needs its neighbour cells only within a merge distance of a
// cell side, about one time in twenty, and a cell still holds no more than the copies of one point.
constexpr double kCellWidth = 64.0;

std::uint64_t cellHash(std::int32_t x, std::int32_t y, std::int32_t z)
{
    std::uint64_t h = static_cast<std::uint32_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= static_cast<std::uint32_t>(z) * 0x165667B19E3779F9ull + (h >> 31);
    return h ^ (h >> 32);
}

bool isFinite(ON_3dPoint const& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

double squaredDistance(ON_3dPoint const& p, ON_3dPoint const& q)
{
    double const dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

HLRCoincidentPoints::Cell* HLRCoincidentPoints::find(std::int32_t x, std::int32_t y, std::int32_t z)
{
    std::size_t const mask = m_cells.size() - 1;
    for (std::size_t k = cellHash(x, y, z) & mask;; k = (k + 1) & mask) {
        Cell& c = m_cells[k];
        if (c.first == kNone || (c.x == x && c.y == y && c.z == z)) return &c;
    }
}

std::vector<std::uint32_t> const& HLRCoincidentPoints::representatives(
    Ky::KyaMeshPrimitive::VertexArray const& points, Ky::KyaMeshPrimitive::TriangleArray const& triangles)
{
    std::size_t const n = points.size();
    m_representatives.resize(n);
    std::iota(m_representatives.begin(), m_representatives.end(), std::uint32_t(0));
    m_used.assign(n, 0);
    for (Ky::KyaMeshPrimitive::TriangleIndex const& t : triangles)
        for (std::size_t i : t.index) m_used[i] = 1;

    std::size_t used = 0;
    ON_3dPoint lo(HUGE_VAL, HUGE_VAL, HUGE_VAL), hi(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
    for (std::size_t i = 0; i < n; ++i) {
        if (!m_used[i] || !isFinite(points[i])) continue;
        ++used;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], points[i][a]);
            hi[a] = std::max(hi[a], points[i][a]);
        }
    }
    if (used < 2) return m_representatives;
    double const distance = kRelativeDistance * lo.DistanceTo(hi);
    if (!(distance > 0) || !std::isfinite(distance)) return m_representatives;
    double const width = kCellWidth * distance, squared = distance * distance;

    m_cells.assign(std::bit_ceil(2 * used), Cell{0, 0, 0, kNone});
    m_next.resize(n);
    // Points in index order: each is compared with the representatives before it in its cell and, near a side, in
    // the neighbour cells, so the first point of a cluster stands for the cluster whatever the cells' layout.
    for (std::size_t i = 0; i < n; ++i) {
        ON_3dPoint const& p = points[i];
        if (!m_used[i] || !isFinite(p)) continue;
        std::int32_t cell[3], from[3], to[3];
        for (int a = 0; a < 3; ++a) {
            double const offset = p[a] - lo[a];
            cell[a] = static_cast<std::int32_t>(std::floor(offset / width));
            double const inCell = offset - cell[a] * width;
            // Twice the distance: the cell's own rounding must not hide a neighbour.
            from[a] = cell[a] - (inCell <= 2 * distance);
            to[a] = cell[a] + (width - inCell <= 2 * distance);
        }
        std::uint32_t best = kNone;
        for (std::int32_t x = from[0]; x <= to[0]; ++x)
            for (std::int32_t y = from[1]; y <= to[1]; ++y)
                for (std::int32_t z = from[2]; z <= to[2]; ++z)
                    for (std::uint32_t r = find(x, y, z)->first; r != kNone; r = m_next[r])
                        if (r < best && squaredDistance(p, points[r]) < squared) best = r;
        if (best != kNone) {
            m_representatives[i] = best;
            continue;
        }
        Cell& own = *find(cell[0], cell[1], cell[2]);
        own = {cell[0], cell[1], cell[2], own.first};
        m_next[i] = own.first;
        own.first = static_cast<std::uint32_t>(i);
    }
    return m_representatives;
}

}  // namespace KyHLR
