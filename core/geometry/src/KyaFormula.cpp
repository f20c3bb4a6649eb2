/*
 * Evaluates polynomials and ratios of polynomials, and finds their roots and maximum on an
 * interval. A ratio works through its two polynomials. The maximum search gathers candidate
 * parameters, which are the interval's ends plus the derivative's roots where formulas reach them
 * and evenly spaced samples otherwise, then keeps the best by value. Coefficients run from the
 * constant term up, and trimming after construction and arithmetic keeps the leading one non-zero,
 * which the root formulas divide by.
 */
#include "kygeometry/KyaFormula.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ky {

namespace {

// Candidates in order, the first always taken, later ones only when strictly greater.
template <class Formula, class Candidates>
void TakeMaximum(Formula const& f, Candidates const& candidates, double* tAtMaximum, double* maximum)
{
    bool first = true;
    double bestT = 0.0, best = 0.0;
    for (double t : candidates) {
        const double value = f.Evaluate(t);
        if (first || value > best) {
            best = value;
            bestT = t;
            first = false;
        }
    }
    if (tAtMaximum) *tAtMaximum = bestT;
    if (maximum) *maximum = best;
}

// 2k + 1 equally spaced points over [a, b].
KyaFormula::Values Samples(double a, double b, std::size_t k)
{
    // For a = 0, b = 4, k = 2 the points are 0, 1, 2, 3, 4.
    KyaFormula::Values points;
    const std::size_t n = 2 * k;
    points.reserve(n + 1);
    for (std::size_t i = 0; i <= n; ++i) points.push_back(a + double(i) * (b - a) / double(n));
    return points;
}

}  // namespace

KyaPolynomialFormula::KyaPolynomialFormula(Values const& coefficients) : m_coefficients(coefficients)
{
    Trim();
}

void KyaPolynomialFormula::Trim()
{
    while (!m_coefficients.empty() && m_coefficients.back() == 0.0) m_coefficients.pop_back();
    // The zero polynomial keeps one coefficient, so the size is never 0 and operator*= can
    // subtract 1 from the sum of sizes.
    if (m_coefficients.empty()) m_coefficients.push_back(0.0);
}

double KyaPolynomialFormula::Evaluate(double t) const
{
    // Horner's scheme: {1, 2, 3} at t = 2 goes 3, 8, 17.
    double value = 0.0;
    for (auto c = m_coefficients.rbegin(); c != m_coefficients.rend(); ++c) value = value * t + *c;
    return value;
}

// Appends to roots without clearing it. Handles degrees up to 2; a higher degree adds nothing, and
// the zero polynomial, zero everywhere, adds just the midpoint.
void KyaPolynomialFormula::FindRoots(double a, double b, Values& roots) const
{
    auto add = [&](double t) {
        if (a <= t && t <= b) roots.push_back(t);
    };
    auto const& c = m_coefficients;
    switch (c.size()) {
        case 1:
            if (c[0] == 0.0) roots.push_back((a + b) / 2.0);
            break;
        case 2:
            add(-c[0] / c[1]);
            break;
        case 3: {
            const double d = c[1] * c[1] - 4.0 * c[2] * c[0];
            // A double root (d = 0) is added twice.
            if (d >= 0.0) {
                const double s = std::sqrt(d);
                add((-c[1] - s) / (2.0 * c[2]));
                add((-c[1] + s) / (2.0 * c[2]));
            }
            break;
        }
        default:
            break;
    }
}

bool KyaPolynomialFormula::FindMaximum(double a, double b, double* tAtMaximum, double* maximum) const
{
    const std::size_t k = m_coefficients.size();
    Values candidates;
    // Up to four coefficients the derivative is at most quadratic, so its roots are found by
    // formula; beyond that the result is the best of 2k + 1 samples, an approximation.
    if (k <= 4) {
        Derivative().FindRoots(a, b, candidates);
        candidates.push_back(a);
        candidates.push_back(b);
    } else {
        candidates = Samples(a, b, k);
    }
    TakeMaximum(*this, candidates, tAtMaximum, maximum);
    return true;
}

KyaPolynomialFormula KyaPolynomialFormula::Derivative() const
{
    Values d;
    for (std::size_t i = 1; i < m_coefficients.size(); ++i) d.push_back(double(i) * m_coefficients[i]);
    return KyaPolynomialFormula(d);
}

KyaPolynomialFormula& KyaPolynomialFormula::operator*=(KyaPolynomialFormula const& other)
{
    Values product(m_coefficients.size() + other.m_coefficients.size() - 1, 0.0);
    for (std::size_t i = 0; i < m_coefficients.size(); ++i)
        for (std::size_t j = 0; j < other.m_coefficients.size(); ++j)
            product[i + j] += m_coefficients[i] * other.m_coefficients[j];
    m_coefficients = std::move(product);
    Trim();
    return *this;
}

KyaPolynomialFormula& KyaPolynomialFormula::operator-=(KyaPolynomialFormula const& other)
{
    if (m_coefficients.size() < other.m_coefficients.size()) m_coefficients.resize(other.m_coefficients.size(), 0.0);
    for (std::size_t i = 0; i < other.m_coefficients.size(); ++i) m_coefficients[i] -= other.m_coefficients[i];
    // Leading terms can cancel: {1, 2, 3} - {0, 0, 3} leaves {1, 2, 0}, trimmed to {1, 2}.
    Trim();
    return *this;
}

KyaRationalFormula operator/(KyaPolynomialFormula const& numerator, KyaPolynomialFormula const& denominator)
{
    return KyaRationalFormula(numerator.Coefficients(), denominator.Coefficients());
}

KyaRationalFormula::KyaRationalFormula(Values const& numerator, Values const& denominator)
    : m_numerator(numerator), m_denominator(denominator)
{
}

double KyaRationalFormula::Evaluate(double t) const
{
    const double n = m_numerator.Evaluate(t), d = m_denominator.Evaluate(t);
    // 0 / 0 counts as minus infinity, so it cannot beat a finite candidate in TakeMaximum.
    if (d == 0.0) return n > 0.0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    return n / d;
}

void KyaRationalFormula::FindRoots(double a, double b, Values& roots) const
{
    m_numerator.FindRoots(a, b, roots);
}

bool KyaRationalFormula::FindMaximum(double a, double b, double* tAtMaximum, double* maximum) const
{
    const std::size_t k = m_numerator.Coefficients().size() + m_denominator.Coefficients().size();
    Values candidates;
    // With p and q coefficients the slope has at most p + q - 2, so a sum of 5 keeps it quadratic
    // or lower.
    if (k <= 5) {
        // Stationary points: the numerator N'D - ND' of the derivative (N'D - ND') / D^2.
        KyaPolynomialFormula slope = m_numerator.Derivative();
        slope *= m_denominator;
        KyaPolynomialFormula cross = m_numerator;
        cross *= m_denominator.Derivative();
        slope -= cross;
        slope.FindRoots(a, b, candidates);
        candidates.push_back(a);
        candidates.push_back(b);
    } else {
        candidates = Samples(a, b, k);
    }
    TakeMaximum(*this, candidates, tAtMaximum, maximum);
    return true;
}

}  // namespace Ky
