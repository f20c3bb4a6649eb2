#pragma once
// Binomial coefficients C(n, r) for n < 100, built once per process and only read afterwards.
#include <cstddef>
#include <cstdint>

namespace Ky {

class KyaBinomialCoefficientCalculator {
public:
    static constexpr std::size_t Size = 100;

    // The one table of the process (built on first use, thread-safe).
    static KyaBinomialCoefficientCalculator& GetInstance();

    // C(n, r); 0 above the diagonal; throws std::runtime_error for n >= 100. Rows above 67 wrap in 64 bits.
    std::uint64_t Evaluate(std::size_t n, std::size_t r);

    // Row n (n + 1 entries C(n, 0..n)); n < 100.
    std::uint64_t const* Row(std::size_t n) const { return m_table[n]; }

    KyaBinomialCoefficientCalculator(KyaBinomialCoefficientCalculator const&) = delete;
    KyaBinomialCoefficientCalculator& operator=(KyaBinomialCoefficientCalculator const&) = delete;

private:
    KyaBinomialCoefficientCalculator();

    std::uint64_t m_table[Size][Size];
};

}  // namespace Ky
