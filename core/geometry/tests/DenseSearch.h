/*
 * Both searches need nothing from the geometry but its domains and PointAt. The samples choose a
 * basin, a shrinking bracket refines it, and the refined point replaces the best sample when it is
 * strictly closer, so the returned distance is never larger than the best sample's. A nearer dip
 * lying wholly between samples can be missed, so accuracy depends on the sample count, which must
 * be at least 1.
 */
#pragma once
// Reference nearest points by dense sampling, polished by golden-section steps around the best sample.
#include <opennurbs.h>

#include <cmath>

namespace KyTest {

// The parameter of curve nearest to p, and its distance.
inline double NearestOnCurve(ON_Curve const& curve, ON_3dPoint const& p, double* parameter = nullptr,
                             int samples = 4000)
{
    const ON_Interval domain = curve.Domain();
    int best = 0;
    double bestD = 1e300;
    for (int i = 0; i <= samples; ++i) {
        const double d = curve.PointAt(domain.ParameterAt(double(i) / samples)).DistanceTo(p);
        if (d < bestD) bestD = d, best = i;
    }
    // The bracket spans the two neighbours of the best sample, clamped to the domain: a best
    // sample of 0 gives samples 0 to 1.
    double a = domain.ParameterAt(double(std::max(best - 1, 0)) / samples);
    double b = domain.ParameterAt(double(std::min(best + 1, samples)) / samples);
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int k = 0; k < 80; ++k) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        // A step keeps about 0.618 of the bracket, so 80 steps bring a and b together up to
        // rounding.
        if (curve.PointAt(c).DistanceTo(p) < curve.PointAt(d).DistanceTo(p))
            b = d;
        else
            a = c;
    }
    const double t = 0.5 * (a + b);
    const double d = curve.PointAt(t).DistanceTo(p);
    // -1 marks that the polished t won; otherwise best still names the sample to return.
    if (d < bestD) bestD = d, best = -1;
    if (parameter) *parameter = best < 0 ? t : domain.ParameterAt(double(best) / samples);
    return bestD;
}

inline double DistanceToCurve(ON_Curve const& curve, ON_3dPoint const& p)
{
    return NearestOnCurve(curve, p);
}

// The (u, v) of surface nearest to p on an n x n grid polished by alternating golden-section steps, and
// its distance.
inline double NearestOnSurface(ON_Surface const& surface, ON_3dPoint const& p, ON_2dPoint* uv = nullptr,
                               int samples = 300)
{
    const ON_Interval du = surface.Domain(0), dv = surface.Domain(1);
    int bi = 0, bj = 0;
    double bestD = 1e300;
    for (int i = 0; i <= samples; ++i)
        for (int j = 0; j <= samples; ++j) {
            const double d =
                surface.PointAt(du.ParameterAt(double(i) / samples), dv.ParameterAt(double(j) / samples)).DistanceTo(p);
            if (d < bestD) bestD = d, bi = i, bj = j;
        }
    ON_2dPoint best(du.ParameterAt(double(bi) / samples), dv.ParameterAt(double(bj) / samples));
    const double hu = du.Length() / samples, hv = dv.Length() / samples;
    ON_2dPoint q = best;
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int round = 0; round < 12; ++round)
        for (int dir = 0; dir < 2; ++dir) {
            const ON_Interval dom = dir ? dv : du;
            // Integer division holds the window for three rounds and then halves it: full grid
            // step in rounds 0 to 2, an eighth in rounds 9 to 11.
            const double h = (dir ? hv : hu) * std::pow(0.5, round / 3);
            // The window is centred on the current q, not on the grid sample, so the search can
            // drift out of the first cell.
            double a = std::max(dom.Min(), (dir ? q.y : q.x) - h), b = std::min(dom.Max(), (dir ? q.y : q.x) + h);
            auto at = [&](double s) {
                return dir ? surface.PointAt(q.x, s).DistanceTo(p) : surface.PointAt(s, q.y).DistanceTo(p);
            };
            for (int k = 0; k < 50; ++k) {
                const double c = b - g * (b - a), d = a + g * (b - a);
                if (at(c) < at(d))
                    b = d;
                else
                    a = c;
            }
            (dir ? q.y : q.x) = 0.5 * (a + b);
        }
    const double d = surface.PointAt(q.x, q.y).DistanceTo(p);
    if (d < bestD) bestD = d, best = q;
    if (uv) *uv = best;
    return bestD;
}

}  // namespace KyTest
