#include "kygeometry/DelaunayInsertionOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kygeometry/DelaunayTriangulator.h"

namespace Ky::DelaunayTriangulator {

namespace {

// The first round: small enough that its walks stay cheap, large enough to give later rounds a spread-out start.
constexpr std::size_t kFirstRound = 1024;

}  // namespace

std::uint64_t HilbertKey(ON_2dPoint const& p, ON_2dPoint const& lo, ON_2dPoint const& hi)
{
    constexpr std::uint32_t side = 1u << 16;
    auto cell = [](double c, double from, double to) {
        const double t = to > from ? (c - from) / (to - from) : 0.0;
        if (!(t > 0.0)) return std::uint32_t(0);
        return t >= 1.0 ? side - 1 : std::uint32_t(t * (side - 1));
    };
    std::uint32_t x = cell(p.x, lo.x, hi.x), y = cell(p.y, lo.y, hi.y);
    // Without branches: random points would mispredict half of them. On 16 bits, side - 1 - x is x ^ (side - 1).
    std::uint64_t d = 0;
    for (std::uint32_t s = side / 2; s > 0; s /= 2) {
        const std::uint32_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
        d += std::uint64_t(s) * s * ((3 * rx) ^ ry);
        const std::uint32_t reflect = (0u - (rx & (ry ^ 1u))) & (side - 1);
        x ^= reflect;
        y ^= reflect;
        const std::uint32_t swap = (x ^ y) & (0u - (ry ^ 1u));
        x ^= swap;
        y ^= swap;
    }
    return d;
}

std::vector<std::size_t> BiasedRandomizedOrder(std::vector<Point> const& points, std::mt19937& engine)
{
    const std::size_t n = points.size();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    for (std::size_t i = n; i > 1; --i) {
        std::uniform_int_distribution<std::size_t> pick(0, i - 1);
        std::swap(order[i - 1], order[pick(engine)]);
    }
    if (n <= kFirstRound) return order;
    constexpr double inf = std::numeric_limits<double>::infinity();
    ON_2dPoint lo(inf, inf), hi(-inf, -inf);
    for (Point const& point : points) {
        ON_2dPoint const& p = point.point;
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y);
    }
    // Each round sorts its keys packed with their places in the round: all distinct, so any sort gives the order
    // of a stable sort by key (ties keep the random order, whatever the sort's implementation), and it runs over
    // contiguous words instead of reaching through the indices. Keys fit in 32 bits (a 2^16 grid).
    // In point order, where the reads run straight through memory; 4 bytes a point stay in cache for the rounds.
    std::vector<std::uint32_t> key(n);
    for (std::size_t i = 0; i < n; ++i) key[i] = static_cast<std::uint32_t>(HilbertKey(points[i].point, lo, hi));
    std::vector<std::uint64_t> packed;
    std::vector<std::size_t> sorted;
    for (std::size_t begin = 0, size = kFirstRound; begin < n; begin += size, size = begin) {
        const std::size_t m = std::min(n, begin + size) - begin;
        packed.resize(m);
        sorted.resize(m);
        for (std::size_t j = 0; j < m; ++j) packed[j] = std::uint64_t(key[order[begin + j]]) << 32 | j;
        std::sort(packed.begin(), packed.end());
        for (std::size_t j = 0; j < m; ++j) sorted[j] = order[begin + (packed[j] & 0xFFFFFFFFu)];
        std::copy(sorted.begin(), sorted.end(), order.begin() + std::ptrdiff_t(begin));
    }
    return order;
}

}  // namespace Ky::DelaunayTriangulator
