#pragma once
// Binomial coefficients C(n, r) for n < 68, built once per process and only read afterwards.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace Ky {

class KyaBinomialCoefficientCalculator {
public:
    // C(67, 33) is the largest middle entry that 64 bits hold: the rows after it would wrap.
    static constexpr std::size_t Size = 68;

    // The one table of the process (built on first use, thread-safe).
    static KyaBinomialCoefficientCalculator& GetInstance();

    // C(n, r); 0 above the diagonal; throws std::runtime_error for n >= Size.
    std::uint64_t Evaluate(std::size_t n, std::size_t r);

    // Row n (n + 1 entries C(n, 0..n)); throws std::out_of_range for n >= Size.
    std::uint64_t const* Row(std::size_t n) const
    {
        if (n >= Size) throw std::out_of_range("too big n in KyaBinomialCoefficientCalculator::Row");
        return m_table[n];
    }

    KyaBinomialCoefficientCalculator(KyaBinomialCoefficientCalculator const&) = delete;
    KyaBinomialCoefficientCalculator& operator=(KyaBinomialCoefficientCalculator const&) = delete;

private:
    KyaBinomialCoefficientCalculator();

    std::uint64_t m_table[Size][Size];
};

}  // namespace Ky
