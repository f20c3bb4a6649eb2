#pragma once
// The order in which a triangulation inserts its points: a biased randomized insertion order (BRIO). A random
// permutation is cut into rounds that double in size, and each round runs along a Hilbert curve over the points'
// bounding box, so that consecutive insertions land close together while the rounds keep the expected bounds of a
// uniformly random order.
#include <opennurbs.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace Ky::DelaunayTriangulator {

struct Point;

// The distance along a Hilbert curve over a 2^16 grid of the box [lo, hi]; points outside it, or not finite, are
// held to its border.
std::uint64_t HilbertKey(ON_2dPoint const& p, ON_2dPoint const& lo, ON_2dPoint const& hi);

// Indices 0 .. points.size() - 1 in a BRIO order drawn from engine.
std::vector<std::size_t> BiasedRandomizedOrder(std::vector<Point> const& points, std::mt19937& engine);

}  // namespace Ky::DelaunayTriangulator
