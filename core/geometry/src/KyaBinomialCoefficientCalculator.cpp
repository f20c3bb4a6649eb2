#include "kygeometry/KyaBinomialCoefficientCalculator.h"

#include <stdexcept>

namespace Ky {

KyaBinomialCoefficientCalculator::KyaBinomialCoefficientCalculator() : m_table{}
{
    for (std::size_t n = 0; n < Size; ++n)
        for (std::size_t r = 0; r <= n; ++r) Evaluate(n, r);
}

KyaBinomialCoefficientCalculator& KyaBinomialCoefficientCalculator::GetInstance()
{
    static KyaBinomialCoefficientCalculator table;
    return table;
}

std::uint64_t KyaBinomialCoefficientCalculator::Evaluate(std::size_t n, std::size_t r)
{
    if (n >= Size) throw std::runtime_error("too big n/r in KyaBinomialCoefficientCalculator::Evaluate");
    if (r > n) return 0;
    std::uint64_t& entry = m_table[n][r];
    if (entry != 0) return entry;
    // Rows are filled in order, so the row above is already there: no deep recursion.
    entry = (r == 0 || r == n) ? 1 : Evaluate(n - 1, r - 1) + Evaluate(n - 1, r);
    return entry;
}

}  // namespace Ky
