#include "kygeometry/PassPointCurve.h"

#include <algorithm>
#include <cmath>

#include "kygeometry/BandedSystem.h"
#include "kygeometry/KyaBSplineBaseCalculator.h"

namespace Ky {
namespace {

using PassPoints = std::vector<std::pair<double, ON_4dPoint>>;

// Knots by averaging k - 1 consecutive parameters (de Boor's choice): every parameter then lies within
// k - 2 spans of its own control point's, so the system stays banded and well conditioned. The averages
// are not stretched onto [t0, tn-1]: that drifts the knots against the parameters by up to two spans
// along the curve, and the collocation blows up (control points growing by a factor of about 3.7 per
// span) from a few hundred evenly spaced points on.
bool MakeAveragedKnots(std::size_t order, const std::vector<double>& t, std::vector<double>& knots)
{
    knots.clear();
    const std::size_t n = t.size();
    if (order < 2 || n < order || !(t.front() < t.back())) return false;
    const std::size_t k = order;
    std::vector<double> v(k - 1, t.front());
    v.reserve(n + k - 2);
    double first = 0.0, last = 0.0;
    for (std::size_t j = 0; j + k <= n + 1; ++j) {
        double sum = 0.0;
        for (std::size_t i = j; i <= j + k - 2; ++i) sum += t[i];
        const double a = sum / double(k - 1);
        if (j == 0) first = a;
        last = a;
        if (j > 0 && j + k <= n) v.push_back(a);
    }
    if (!(first < last)) return false;
    v.insert(v.end(), k - 1, t.back());
    knots = std::move(v);
    return true;
}

// The parameters themselves as knots, the ends repeated to multiplicity k - 1.
bool MakeTangentKnots(std::size_t order, const std::vector<double>& t, std::vector<double>& knots)
{
    knots.clear();
    if (order < 2 || t.size() < 2) return false;
    knots.assign(order - 2, t.front());
    knots.insert(knots.end(), t.begin(), t.end());
    knots.insert(knots.end(), order - 2, t.back());
    return true;
}

struct Entry {
    std::size_t row;
    std::size_t column;
    double value;
};

// The non-zero basis values at t, in the columns of their control points; false outside the knots.
bool AddBasisRow(KyaBSplineBaseCalculator& basis, double t, std::size_t row, std::vector<Entry>& entries)
{
    const int s = basis.EvaluateBasis(t);
    if (s < 0) return false;
    const std::size_t order = basis.GetOrder();
    for (std::size_t i = 0; i < order; ++i)
        if (const double b = basis.GetBasis()[i]; b != 0.0) entries.push_back({row, std::size_t(s) + 1 - order + i, b});
    return true;
}

// Averaged knots keep the basis within `bandwidth` of the diagonal for evenly spread parameters; uneven
// ones can reach a diagonal further, so the band grows to hold every entry.
BandedMatrix MakeBandedMatrix(std::size_t n, std::size_t bandwidth, const std::vector<Entry>& entries)
{
    std::size_t lower = bandwidth, upper = bandwidth;
    for (Entry const& e : entries) {
        if (e.row > e.column) lower = std::max(lower, e.row - e.column);
        if (e.column > e.row) upper = std::max(upper, e.column - e.row);
    }
    BandedMatrix A(n, n, lower, upper);
    for (Entry const& e : entries) A(e.row, e.column) = e.value;
    return A;
}

void SetRow(RightHandSides& B, std::size_t row, const ON_4dPoint& p)
{
    for (int c = 0; c < 4; ++c) B(row, std::size_t(c)) = p[c];
}

std::shared_ptr<ON_NurbsCurve> MakeCurve(std::size_t order, const std::vector<double>& knots, const RightHandSides& X)
{
    auto curve = std::make_shared<ON_NurbsCurve>();
    const int count = int(X.size1());
    if (!curve->Create(3, true, int(order), count)) return {};
    for (std::size_t i = 0; i < knots.size(); ++i)
        if (!curve->SetKnot(int(i), knots[i])) return {};
    for (int i = 0; i < count; ++i)
        if (!curve->SetCV(
                i, ON_4dPoint(X(std::size_t(i), 0), X(std::size_t(i), 1), X(std::size_t(i), 2), X(std::size_t(i), 3))))
            return {};
    return curve;
}

// The parameters, or none when they do not increase strictly: a repeated parameter makes two equal rows,
// which LAPACK's rounding can leave just short of singular, with control points of 1e16.
std::vector<double> Parameters(const PassPoints& points)
{
    std::vector<double> t;
    t.reserve(points.size());
    for (auto const& p : points) {
        if (!t.empty() && !(t.back() < p.first)) return {};
        t.push_back(p.first);
    }
    return t;
}

PassPoints ToVector(const std::map<double, ON_4dPoint>& points)
{
    return PassPoints(points.begin(), points.end());
}

double Length4(const ON_4dPoint& p)
{
    return std::sqrt(p * p);
}

// Coordinate by coordinate: ON_4dPoint's own difference is the homogeneous one.
double Distance4(const ON_4dPoint& a, const ON_4dPoint& b)
{
    double sum = 0.0;
    for (int c = 0; c < 4; ++c) sum += (a[c] - b[c]) * (a[c] - b[c]);
    return std::sqrt(sum);
}

}  // namespace

std::shared_ptr<ON_NurbsCurve> CreateNurbsCurveFromPassPoint(const PassPoints& points)
{
    const std::size_t n = points.size();
    if (n < 2) return {};
    const std::size_t order = std::min<std::size_t>(n, 4);
    const std::vector<double> t = Parameters(points);
    std::vector<double> knots;
    if (t.size() != n || !MakeAveragedKnots(order, t, knots)) return {};
    RightHandSides B(n, 4);
    for (std::size_t j = 0; j < n; ++j) SetRow(B, j, points[j].second);
    KyaBSplineBaseCalculator basis(order, &knots);
    std::vector<Entry> entries;
    entries.reserve(n * order);
    for (std::size_t j = 0; j < n; ++j)
        if (!AddBasisRow(basis, t[j], j, entries)) return {};
    if (!SolveBandedSystem(MakeBandedMatrix(n, order - 2, entries), B)) return {};
    return MakeCurve(order, knots, B);
}

std::shared_ptr<ON_NurbsCurve> CreateNurbsCurveFromPassPoint(const std::map<double, ON_4dPoint>& points)
{
    return CreateNurbsCurveFromPassPoint(ToVector(points));
}

std::shared_ptr<ON_NurbsCurve> CreateNurbsCurveFromPassPointTangent(const PassPoints& points,
                                                                    const ON_4dPoint* tangents)
{
    const std::size_t n = points.size();
    if (n < 2 || !tangents) return {};
    ON_4dPoint T0 = tangents[0];
    ON_4dPoint T1 = tangents[1];
    if (const double l = Length4(T0); l != 0.0) T0 /= l;
    if (const double l = Length4(T1); l != 0.0) T1 /= l;
    T0 *= Distance4(points[1].second, points[0].second);
    T1 *= Distance4(points[n - 1].second, points[n - 2].second);

    constexpr std::size_t order = 4;
    const std::vector<double> t = Parameters(points);
    std::vector<double> knots;
    if (t.size() != n || !MakeTangentKnots(order, t, knots)) return {};
    const std::size_t rows = n + 2;
    RightHandSides B(rows, 4);
    SetRow(B, 0, T0);
    for (std::size_t j = 0; j < n; ++j) SetRow(B, j + 1, points[j].second);
    SetRow(B, n + 1, T1);
    // Tridiagonal: the end rows say 3 (Q1 - Q0) = T0 and 3 (Qn+1 - Qn) = T1.
    std::vector<Entry> entries = {{0, 0, -3.0}, {0, 1, 3.0}, {n + 1, n, -3.0}, {n + 1, n + 1, 3.0}};
    entries.reserve(4 + n * order);
    KyaBSplineBaseCalculator basis(order, &knots);
    for (std::size_t j = 0; j < n; ++j)
        if (!AddBasisRow(basis, t[j], j + 1, entries)) return {};
    if (!SolveBandedSystem(MakeBandedMatrix(rows, 1, entries), B)) return {};
    return MakeCurve(order, knots, B);
}

std::shared_ptr<ON_NurbsCurve> CreateNurbsCurveFromPassPointTangent(const std::map<double, ON_4dPoint>& points,
                                                                    const ON_4dPoint* tangents)
{
    return CreateNurbsCurveFromPassPointTangent(ToVector(points), tangents);
}

}  // namespace Ky
