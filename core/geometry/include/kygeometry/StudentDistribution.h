#pragma once
// Critical values of Student's t distribution.
#include <cstdint>

namespace Ky {

// t with P(T > t) = p for dof degrees of freedom. Boost.Math's errors pass out: dof 0 or p outside
// [0, 1] raise its domain error, p of exactly 0 or 1 its overflow error.
double KyaCalcStudentDistribution(std::uint64_t dof, double p);

}  // namespace Ky
