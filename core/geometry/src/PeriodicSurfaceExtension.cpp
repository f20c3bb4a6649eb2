/*
 * Extends a closed NURBS surface by one period at each end of a direction, and recognises surfaces
 * already extended this way. The extension strings three shifted copies of the knots together and
 * repeats the control points to match. Recognition compares points a third of the domain apart,
 * and the base domain of an extended surface is its middle third.
 */
#include "kygeometry/PeriodicSurfaceExtension.h"

#include <boost/multi_array.hpp>

#include <stdexcept>
#include <vector>

namespace Ky {
namespace {

std::vector<double> Knots(const ON_NurbsSurface& s, int dir)
{
    return std::vector<double>(s.Knot(dir), s.Knot(dir) + s.KnotCount(dir));
}

// Clamps the ends of dir whose knot multiplicity is below the degree.
void ClampIfNeeded(ON_NurbsSurface& s, int dir)
{
    // ON_NurbsSurface stores no superfluous end knots, so a clamped end has a multiplicity equal
    // to the degree, not the order.
    const int degree = s.Order(dir) - 1;
    const bool startShort = s.KnotMultiplicity(dir, 0) < degree;
    const bool endShort = s.KnotMultiplicity(dir, s.KnotCount(dir) - 1) < degree;
    if (!startShort && !endShort) return;
    const int end = startShort && endShort ? 2 : (startShort ? 0 : 1);
    if (!s.ClampEnd(dir, end)) throw std::runtime_error("cannot clamp");
}

}  // namespace

// Samples the domain at 0, 1/3, 2/3 and 1 on the middle line of the other direction; each point
// must lie within tolerance of the one before.
bool IsExtendPeriodicSurface(double tolerance, int dir, const ON_NurbsSurface& surface)
{
    const int other = (dir + 1) % 2;
    const ON_Interval D = surface.Domain(dir);
    const double mid = surface.Domain(other).Mid();
    ON_3dPoint previous;
    for (int k = 0; k < 4; ++k) {
        const double t = D.ParameterAt(double(k) / 3.0);
        const ON_3dPoint p = dir == 0 ? surface.PointAt(t, mid) : surface.PointAt(mid, t);
        if (k > 0 && p.DistanceTo(previous) > tolerance) return false;
        previous = p;
    }
    return true;
}

// An extended domain of [-4, 8] gives [0, 4]; a surface that is not extended gives its whole
// domain.
ON_Interval GetBaseDomain(double tolerance, int dir, const ON_NurbsSurface& surface)
{
    const ON_Interval D = surface.Domain(dir);
    if (surface.IsClosed(dir) && IsExtendPeriodicSurface(tolerance, dir, surface))
        return ON_Interval(D.ParameterAt(1.0 / 3.0), D.ParameterAt(2.0 / 3.0));
    return D;
}

// False means the surface was left alone because it is open in dir or already extended; a step
// that fails throws instead.
bool ExtendPeriodicSurface(double tolerance, int dir, ON_NurbsSurface& surface)
{
    dir = dir ? 1 : 0;
    if (!surface.IsClosed(dir) || IsExtendPeriodicSurface(tolerance, dir, surface)) return false;

    // Every step works on a copy: the caller's surface changes only once all of them succeeded.
    ON_NurbsSurface work(surface);
    // Clamping must come before the counts, knots and control points are read: the copies join
    // correctly only at end knots of full multiplicity.
    ClampIfNeeded(work, dir);
    const int other = 1 - dir;
    const int count[2] = {work.CVCount(0), work.CVCount(1)};

    boost::multi_array<ON_4dPoint, 2> cvs(boost::extents[count[0]][count[1]]);
    for (int i = 0; i < count[0]; ++i)
        for (int j = 0; j < count[1]; ++j)
            if (!work.GetCV(i, j, cvs[i][j])) throw std::runtime_error("cannot get cv");

    const std::vector<double> old = Knots(work, dir);
    const double k0 = old.front();
    const double kLast = old.back();
    const double period = kLast - k0;
    std::vector<double> knots[2];
    knots[other] = Knots(work, other);
    std::vector<double>& extended = knots[dir];
    extended.reserve(3 * old.size());
    for (double k : old) extended.push_back(k - period);
    // The shifted copies already bring k0 and kLast at full multiplicity, so the middle one adds
    // just its interior knots. Degree 3 with knots 0 0 0 1 2 3 4 4 4 gives 9 + 3 + 9 = 21 knots
    // over [-4, 8].
    for (double k : old)
        if (k != k0 && k != kLast) extended.push_back(k);
    for (double k : old) extended.push_back(k + period);

    const int n = count[dir];
    int newCount[2] = {count[0], count[1]};
    // Neighbouring copies share one control point at each of the two seams: 7 become 19, which at
    // degree 3 needs 19 + 3 - 1 = 21 knots.
    newCount[dir] = 3 * n - 2;
    ON_NurbsSurface result;
    if (!result.Create(work.Dimension(), work.IsRational(), work.Order(0), work.Order(1), newCount[0], newCount[1]))
        throw std::runtime_error("cannot create surface");
    for (int d = 0; d < 2; ++d) {
        if (int(knots[d].size()) != result.KnotCount(d)) throw std::runtime_error("cannot set knot");
        for (std::size_t k = 0; k < knots[d].size(); ++k)
            if (!result.SetKnot(d, int(k), knots[d][k])) throw std::runtime_error("cannot set knot");
    }
    for (int i = 0; i < newCount[0]; ++i)
        for (int j = 0; j < newCount[1]; ++j) {
            // The three copies share the seam points.
            const int si = dir == 0 ? i % (n - 1) : i;
            // With n = 7, index 6 wraps to 0. The last control point is never copied, because on a
            // closed, clamped surface it coincides with the first.
            const int sj = dir == 1 ? j % (n - 1) : j;
            if (!result.SetCV(i, j, cvs[si][sj])) throw std::runtime_error("cannot set cv");
        }
    surface = result;
    return true;
}

}  // namespace Ky
