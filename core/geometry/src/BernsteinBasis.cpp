/*
 * Evaluates the Bernstein polynomials of degree n at t, and on request those of degree n - 1, from
 * exact binomials where the table reaches and by recurrence above that.
 */
#include "kygeometry/BernsteinBasis.h"

#include "kygeometry/KyaBinomialCoefficientCalculator.h"

namespace Ky {

void BernsteinValues(std::size_t n, double t, BernsteinRow& values, BernsteinRow* lower)
{
    const double s = 1.0 - t;
    values.assign(n + 1, 0.0);
    if (lower) lower->assign(n, 0.0);
    if (n < KyaBinomialCoefficientCalculator::Size) {
        BernsteinRow powT(n + 1), powS(n + 1);
        powT[0] = powS[0] = 1.0;
        for (std::size_t i = 1; i <= n; ++i) {
            powT[i] = powT[i - 1] * t;
            powS[i] = powS[i - 1] * s;
        }
        auto& table = KyaBinomialCoefficientCalculator::GetInstance();
        std::uint64_t const* row = table.Row(n);
        // For n = 2 and t = 0.25 this gives 0.5625, 0.375 and 0.0625.
        for (std::size_t i = 0; i <= n; ++i) values[i] = double(row[i]) * powT[i] * powS[n - i];
        if (lower && n > 0) {
            std::uint64_t const* below = table.Row(n - 1);
            for (std::size_t i = 0; i < n; ++i) (*lower)[i] = double(below[i]) * powT[i] * powS[n - 1 - i];
        }
        return;
    }
    // B(k, i) = s B(k - 1, i) + t B(k - 1, i - 1), in place from the top.
    values[0] = 1.0;
    for (std::size_t k = 1; k <= n; ++k) {
        // Before the last round values still holds degree n - 1, so the copy has to precede the
        // update.
        if (k == n && lower) lower->assign(values.begin(), values.begin() + std::ptrdiff_t(n));
        // Running i downwards keeps values[i - 1] at the previous degree until it is used.
        for (std::size_t i = k; i >= 1; --i) values[i] = s * values[i] + t * values[i - 1];
        values[0] *= s;
    }
}

}  // namespace Ky
