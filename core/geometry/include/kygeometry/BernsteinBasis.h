#pragma once
// Bernstein basis values of any degree.
#include <boost/container/small_vector.hpp>

#include <cstddef>

namespace Ky {

using BernsteinRow = boost::container::small_vector<double, 64>;

// values gets B(n, i)(t), i = 0..n; lower, when given, B(n - 1, i)(t), i = 0..n - 1 (nothing for n = 0).
// Degrees the binomial table holds exactly take its coefficients; higher ones the de Casteljau recurrence,
// which forms no binomial and so neither wraps nor overflows, whatever the degree.
void BernsteinValues(std::size_t n, double t, BernsteinRow& values, BernsteinRow* lower = nullptr);

}  // namespace Ky
