#pragma once
// One-variable formulas (polynomials and their quotients) that evaluate themselves and find their roots
// and their maximum on an interval.
#include <boost/container/small_vector.hpp>

namespace Ky {

class KyaFormula {
public:
    using Values = boost::container::small_vector<double, 32>;

    virtual ~KyaFormula() = default;
    virtual double Evaluate(double t) const = 0;
    // Appends the roots in [a, b] (bounds included).
    virtual void FindRoots(double a, double b, Values& roots) const = 0;
    // The largest value over the candidates of [a, b] and where it is taken.
    virtual bool FindMaximum(double a, double b, double* tAtMaximum, double* maximum) const = 0;
};

class KyaRationalFormula;

class KyaPolynomialFormula : public KyaFormula {
public:
    // Coefficient i belongs to t^i; trailing zero coefficients are dropped (the zero constant keeps one).
    explicit KyaPolynomialFormula(Values const& coefficients);

    double Evaluate(double t) const override;
    // Degree 2 at most: higher degrees append nothing.
    void FindRoots(double a, double b, Values& roots) const override;
    bool FindMaximum(double a, double b, double* tAtMaximum, double* maximum) const override;

    KyaPolynomialFormula Derivative() const;
    KyaPolynomialFormula& operator*=(KyaPolynomialFormula const& other);
    KyaPolynomialFormula& operator-=(KyaPolynomialFormula const& other);

    Values const& Coefficients() const { return m_coefficients; }

private:
    void Trim();

    Values m_coefficients;
};

KyaRationalFormula operator/(KyaPolynomialFormula const& numerator, KyaPolynomialFormula const& denominator);

class KyaRationalFormula : public KyaFormula {
public:
    KyaRationalFormula(Values const& numerator, Values const& denominator);

    // N(t) / D(t); +infinity when D(t) is 0 and N(t) > 0, -infinity otherwise.
    double Evaluate(double t) const override;
    void FindRoots(double a, double b, Values& roots) const override;
    bool FindMaximum(double a, double b, double* tAtMaximum, double* maximum) const override;

    KyaPolynomialFormula const& Numerator() const { return m_numerator; }
    KyaPolynomialFormula const& Denominator() const { return m_denominator; }

private:
    KyaPolynomialFormula m_numerator;
    KyaPolynomialFormula m_denominator;
};

}  // namespace Ky
