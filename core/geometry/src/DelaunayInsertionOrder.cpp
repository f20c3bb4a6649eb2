#include "kygeometry/DelaunayInsertionOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "kygeometry/DelaunayTriangulator.h"

namespace Ky::DelaunayTriangulator {

namespace {

// The first round: small enough that its walks stay cheap, large enough to give later rounds a spread-out start.
constexpr std::size_t kFirstRound = 1024;

// Sorts the words by their upper 32 bits, keeping the order of equal ones: four passes of one byte each from the
// lowest, a pass skipped where every word has the same byte. temp is the scratch of the same size.
void StableSortByUpperHalf(std::vector<std::uint64_t>& words, std::vector<std::uint64_t>& temp)
{
    const std::size_t m = words.size();
    std::size_t count[4][256] = {};
    for (std::uint64_t w : words)
        for (int b = 0; b < 4; ++b) ++count[b][(w >> (32 + 8 * b)) & 0xFF];
    temp.resize(m);
    for (int b = 0; b < 4; ++b) {
        std::size_t* c = count[b];
        if (c[(words[0] >> (32 + 8 * b)) & 0xFF] == m) continue;
        std::size_t sum = 0;
        for (int d = 0; d < 256; ++d) sum += std::exchange(c[d], sum);
        for (std::uint64_t w : words) temp[c[(w >> (32 + 8 * b)) & 0xFF]++] = w;
        words.swap(temp);
    }
}

}  // namespace

namespace {

// The curve read four levels at a time. Down the levels, the cells seen so far leave the coordinates swapped,
// complemented, both or neither: four states. Entry [state][x nibble][y nibble] holds the four base-4 digits of
// those levels (the quadrant (3 rx) ^ ry of each) in its low byte and the state after them above it.
struct HilbertTable {
    std::uint16_t entry[4][16][16] = {};
    constexpr HilbertTable()
    {
        for (unsigned state = 0; state < 4; ++state)
            for (unsigned xs = 0; xs < 16; ++xs)
                for (unsigned ys = 0; ys < 16; ++ys) {
                    unsigned swap = state & 1, flip = state >> 1, digits = 0;
                    for (int level = 3; level >= 0; --level) {
                        const unsigned xb = (xs >> level) & 1, yb = (ys >> level) & 1;
                        const unsigned rx = (swap ? yb : xb) ^ flip, ry = (swap ? xb : yb) ^ flip;
                        digits = digits << 2 | ((3 * rx) ^ ry);
                        flip ^= rx & (ry ^ 1);
                        swap ^= ry ^ 1;
                    }
                    entry[state][xs][ys] = static_cast<std::uint16_t>(digits | (swap | flip << 1) << 8);
                }
    }
};

constexpr HilbertTable kHilbert;

}  // namespace

std::uint64_t HilbertKey(ON_2dPoint const& p, ON_2dPoint const& lo, ON_2dPoint const& hi)
{
    constexpr std::uint32_t side = 1u << 16;
    auto cell = [](double c, double from, double to) {
        const double t = to > from ? (c - from) / (to - from) : 0.0;
        if (!(t > 0.0)) return std::uint32_t(0);
        return t >= 1.0 ? side - 1 : std::uint32_t(t * (side - 1));
    };
    const std::uint32_t x = cell(p.x, lo.x, hi.x), y = cell(p.y, lo.y, hi.y);
    std::uint64_t d = 0;
    unsigned state = 0;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const unsigned e = kHilbert.entry[state][(x >> shift) & 15][(y >> shift) & 15];
        d = d << 8 | (e & 0xFF);
        state = e >> 8;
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
    // Each round sorts its keys packed with their places in the round, stably by key: ties keep the random order,
    // and the sort runs over contiguous words instead of reaching through the indices. Keys fit in 32 bits (a 2^16
    // grid). In point order, where the reads run straight through memory; 4 bytes a point stay in cache for the
    // rounds.
    std::vector<std::uint32_t> key(n);
    for (std::size_t i = 0; i < n; ++i) key[i] = static_cast<std::uint32_t>(HilbertKey(points[i].point, lo, hi));
    std::vector<std::uint64_t> packed, temp;
    for (std::size_t begin = 0, size = kFirstRound; begin < n; begin += size, size = begin) {
        const std::size_t m = std::min(n, begin + size) - begin;
        packed.resize(m);
        for (std::size_t j = 0; j < m; ++j) packed[j] = std::uint64_t(key[order[begin + j]]) << 32 | j;
        StableSortByUpperHalf(packed, temp);
        // The round's indices, read before any is overwritten.
        temp.resize(m);
        for (std::size_t j = 0; j < m; ++j) temp[j] = order[begin + (packed[j] & 0xFFFFFFFFu)];
        std::copy(temp.begin(), temp.end(), order.begin() + std::ptrdiff_t(begin));
    }
    return order;
}

}  // namespace Ky::DelaunayTriangulator
