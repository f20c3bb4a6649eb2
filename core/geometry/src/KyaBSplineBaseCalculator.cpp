#include "kygeometry/KyaBSplineBaseCalculator.h"

#include <algorithm>
#include <stdexcept>

#include "opennurbs.h"

namespace Ky {

KyaBSplineBaseCalculator::KyaBSplineBaseCalculator(std::size_t order, std::vector<double> const* knots)
    : m_order(order), m_knots(knots)
{
    if (order < 2 || !knots || knots->size() + 4 < 2 * order) throw std::runtime_error("invalid order");
    m_basis.assign(order * order, 0.0);
}

int KyaBSplineBaseCalculator::EvaluateBasis(double t)
{
    std::vector<double> const& k = *m_knots;
    const std::size_t n = k.size();
    if (n == 0 || t < k.front() || t > k.back()) return -1;
    std::size_t s = std::size_t(std::upper_bound(k.begin(), k.end(), t) - k.begin());
    if (s + m_order > n + 1) {
        // At the last knot: the last span that has length.
        std::size_t last = n - 1;
        while (last > 0 && k[last - 1] == k.back()) --last;
        if (last == 0) return -2;
        s = last;
    }
    if (s + 1 < m_order) return -2;
    // The span's 2 * (order - 1) knots must all lie in the vector (an unclamped end has too few).
    if (s + m_order - 1 > n) return -2;
    if (!ON_EvaluateNurbsBasis(int(m_order), k.data() + (s + 1 - m_order), t, m_basis.data())) return -3;
    return int(s);
}

}  // namespace Ky
