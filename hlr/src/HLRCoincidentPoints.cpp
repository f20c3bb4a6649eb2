#include "kyhlr/HLRCoincidentPoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace KyHLR {

namespace {

// Cells this many merge distances wide: a point lies near enough to a cell side to look at the neighbour cell about
// one time in thirty, and a cell of a real mesh holds the copies of one point at most.
constexpr double kCellWidth = 256.0;
// Groups larger than this are swept in x order, so that a crowded cell (a stray point far away makes the cells of
// the rest coarse) costs about what its neighbourhoods hold.
constexpr std::ptrdiff_t kSmallGroup = 32;
// The used-point notes: bit 0 used, then per axis a bit for each cell side the point lies near.
constexpr unsigned char kUsed = 1, kNearLow = 2, kNearHigh = 16;

using Cell = std::array<std::int64_t, 3>;

std::uint32_t cellHash(Cell const& c)
{
    std::uint64_t h = static_cast<std::uint64_t>(c[0]) * 0x9E3779B97F4A7C15ull ^
                      static_cast<std::uint64_t>(c[1]) * 0xC2B2AE3D27D4EB4Full ^
                      static_cast<std::uint64_t>(c[2]) * 0x165667B19E3779F9ull;
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
    h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::uint32_t>(h ^ (h >> 33));
}

// Least significant digit first over the high 32 bits, 11 bits a digit; stable, so keys of one high half keep their
// order. A digit that every key shares costs no pass.
void radixSortHigh(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch)
{
    constexpr int kBits = 11, kDigits = 3;
    constexpr std::size_t kBuckets = std::size_t(1) << kBits;
    std::vector<std::array<std::size_t, kBuckets>> counts(kDigits);
    for (auto& c : counts) c.fill(0);
    auto const digit = [](std::uint64_t k, int d) { return (k >> (32 + d * kBits)) & (kBuckets - 1); };
    for (std::uint64_t k : keys)
        for (int d = 0; d < kDigits; ++d) ++counts[d][digit(k, d)];
    scratch.resize(keys.size());
    for (int d = 0; d < kDigits; ++d) {
        auto& c = counts[d];
        if (std::find(c.begin(), c.end(), keys.size()) != c.end()) continue;
        std::size_t start = 0;
        for (std::size_t& n : c) start += std::exchange(n, start);
        for (std::uint64_t k : keys) scratch[c[digit(k, d)]++] = k;
        keys.swap(scratch);
    }
}

bool isFinite(ON_3dPoint const& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool sameCoordinates(ON_3dPoint const& p, ON_3dPoint const& q)
{
    return p.x == q.x && p.y == q.y && p.z == q.z;
}

double squaredDistance(ON_3dPoint const& p, ON_3dPoint const& q)
{
    double const dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

std::uint32_t HLRCoincidentPoints::root(std::uint32_t i)
{
    std::vector<std::uint32_t>& up = m_representatives;
    while (up[i] != i) i = up[i] = up[up[i]];
    return i;
}

// The lower root stays: a tree's root is its lowest index, whatever the order of joins.
void HLRCoincidentPoints::join(std::uint32_t a, std::uint32_t b)
{
    a = root(a), b = root(b);
    if (a != b) m_representatives[std::max(a, b)] = std::min(a, b);
}

// Joins the near points of one group. An exact copy of the point before it (in index order, or in x order) meets
// what that point met.
void HLRCoincidentPoints::joinWithinGroup(Ky::KyaMeshPrimitive::VertexArray const& points, std::uint64_t const* begin,
                                          std::uint64_t const* end, double distance)
{
    double const squared = distance * distance;
    auto const near = [&](std::uint32_t i, std::uint32_t j) { return squaredDistance(points[i], points[j]) < squared; };
    if (end - begin <= kSmallGroup) {
        for (std::uint64_t const* k = begin + 1; k != end; ++k) {
            auto const i = static_cast<std::uint32_t>(*k);
            if (sameCoordinates(points[i], points[static_cast<std::uint32_t>(k[-1])])) {
                join(static_cast<std::uint32_t>(k[-1]), i);
                continue;
            }
            for (std::uint64_t const* j = begin; j != k; ++j)
                if (near(i, static_cast<std::uint32_t>(*j))) join(static_cast<std::uint32_t>(*j), i);
        }
        return;
    }
    m_byX.clear();
    for (std::uint64_t const* k = begin; k != end; ++k)
        m_byX.emplace_back(points[static_cast<std::uint32_t>(*k)].x, static_cast<std::uint32_t>(*k));
    std::sort(m_byX.begin(), m_byX.end());
    for (std::size_t k = 1; k < m_byX.size(); ++k) {
        std::uint32_t const i = m_byX[k].second;
        if (sameCoordinates(points[i], points[m_byX[k - 1].second])) {
            join(m_byX[k - 1].second, i);
            continue;
        }
        for (std::size_t j = k; j-- > 0 && m_byX[k].first - m_byX[j].first < distance;)
            if (near(i, m_byX[j].second)) join(m_byX[j].second, i);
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
    for (std::size_t i = 0; i < n; ++i) m_used[i] = m_used[i] && isFinite(points[i]);

    std::size_t used = 0;
    ON_3dPoint lo(HUGE_VAL, HUGE_VAL, HUGE_VAL), hi(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
    for (std::size_t i = 0; i < n; ++i) {
        if (!m_used[i]) continue;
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
    auto const cellOf = [&](ON_3dPoint const& p) {
        Cell c;
        for (int a = 0; a < 3; ++a) c[a] = static_cast<std::int64_t>(std::floor((p[a] - lo[a]) / width));
        return c;
    };
    auto const near = [&](std::uint32_t i, std::uint32_t j) { return squaredDistance(points[i], points[j]) < squared; };

    // Points filed by the hash of their cell, in index order within a hash (the sort is stable), with a note of
    // the cell sides each lies near. Only points that share a hash or lie near a side are looked at again, so a
    // mesh without copies reads its points once, in order.
    m_keys.clear();
    m_keys.reserve(used);
    for (std::size_t i = 0; i < n; ++i) {
        if (!m_used[i]) continue;
        ON_3dPoint const& p = points[i];
        Cell const c = cellOf(p);
        for (int a = 0; a < 3; ++a) {
            double const inCell = p[a] - lo[a] - static_cast<double>(c[a]) * width;
            // A quarter more than the distance: the cell's own rounding must not hide a neighbour.
            m_used[i] |= (inCell < 1.25 * distance ? kNearLow : 0) << a;
            m_used[i] |= (width - inCell < 1.25 * distance ? kNearHigh : 0) << a;
        }
        m_keys.push_back(std::uint64_t(cellHash(c)) << 32 | i);
    }
    radixSortHigh(m_keys, m_scratch);

    auto const index = [](std::uint64_t key) { return static_cast<std::uint32_t>(key); };
    std::uint64_t const* const first = m_keys.data();
    std::uint64_t const* const last = first + m_keys.size();
    for (std::uint64_t const* group = first; group != last;) {
        std::uint64_t const* groupEnd = group + 1;
        while (groupEnd != last && *groupEnd >> 32 == *group >> 32) ++groupEnd;
        if (groupEnd - group > 1) joinWithinGroup(points, group, groupEnd, distance);
        for (std::uint64_t const* k = group; k != groupEnd; ++k) {
            std::uint32_t const i = index(*k);
            if (m_used[i] == kUsed) continue;
            // Neighbour cells within the merge distance, each pair of cells from one side only.
            Cell const c = cellOf(points[i]);
            int from[3], to[3];
            for (int a = 0; a < 3; ++a) {
                from[a] = m_used[i] & (kNearLow << a) ? -1 : 0;
                to[a] = m_used[i] & (kNearHigh << a) ? 1 : 0;
            }
            for (int dx = from[0]; dx <= to[0]; ++dx)
                for (int dy = from[1]; dy <= to[1]; ++dy)
                    for (int dz = from[2]; dz <= to[2]; ++dz) {
                        bool const before = dx != 0 ? dx < 0 : dy != 0 ? dy < 0 : dz < 0;
                        if (!before) continue;
                        std::uint64_t const h = cellHash({c[0] + dx, c[1] + dy, c[2] + dz});
                        for (std::uint64_t const* j = std::lower_bound(first, last, h << 32);
                             j != last && *j >> 32 == h; ++j)
                            if (near(i, index(*j))) join(index(*j), i);
                    }
        }
        group = groupEnd;
    }
    for (std::size_t i = 0; i < n; ++i) m_representatives[i] = root(static_cast<std::uint32_t>(i));
    return m_representatives;
}

}  // namespace KyHLR
