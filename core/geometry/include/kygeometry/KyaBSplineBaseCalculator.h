#pragma once
// B-spline basis values over an openNURBS-style knot vector, one span at a time.
#include <cstddef>
#include <vector>

namespace Ky {

class KyaBSplineBaseCalculator {
public:
    // knots is not owned and must outlive the calculator; throws std::runtime_error "invalid order"
    // unless order >= 2 and there are at least 2 * order - 4 knots.
    KyaBSplineBaseCalculator(std::size_t order, std::vector<double> const* knots);
    virtual ~KyaBSplineBaseCalculator() = default;

    // The span index s (the values belong to control points s - order + 1 .. s, first m_order entries of
    // GetBasis()); -1 outside the knots, -2 when no whole span holds t, -3 when the evaluation fails.
    int EvaluateBasis(double t);

    std::vector<double> const& GetBasis() const { return m_basis; }
    std::size_t GetOrder() const { return m_order; }

private:
    std::size_t m_order;
    std::vector<double> const* m_knots;
    std::vector<double> m_basis;
};

}  // namespace Ky
