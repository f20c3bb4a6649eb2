/*
 * Looks for a place where trimming loops cross each other or themselves in the parameter plane,
 * and measures how deep a crossing is. FindTrimLoopCrossing closes each record's points into a
 * polygon, sorts the segments of all loops by their lowest u and stops at the first real crossing.
 * CrossingDepth then works on the two segments stored in that result.
 */
#include "TrimLoopCrossing.h"

#include <algorithm>
#include <cmath>

#include "kygeometry/TessellatorVertex.h"

namespace Ky {

namespace {

struct Segment {
    ON_2dPoint p, q;
    double xmin, xmax;
    std::size_t record, index, count;
};

double Orientation(const ON_2dPoint& o, const ON_2dPoint& a, const ON_2dPoint& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The sign of o-a-b, 0 within rounding of the segment's own size.
int Side(const ON_2dPoint& o, const ON_2dPoint& a, const ON_2dPoint& b)
{
    // The value is the product of both lengths and the sine of the angle, so the bound applies to
    // the sine and does not depend on the size of the loop. Coinciding points also give 0.
    const double value = Orientation(o, a, b);
    const double scale = (a - o).Length() * (b - o).Length();
    if (std::abs(value) <= 1e-12 * scale) return 0;
    return value > 0.0 ? 1 : -1;
}

// Neighbours in a closed loop meet at a common point by construction. In a loop of 5 segments, 4
// and 0 are neighbours as well.
bool Adjacent(const Segment& s, const Segment& t)
{
    if (s.record != t.record) return false;
    const std::size_t lo = std::min(s.index, t.index), hi = std::max(s.index, t.index);
    return hi == lo + 1 || (lo == 0 && hi + 1 == s.count);
}

bool Cross(const Segment& s, const Segment& t)
{
    if (s.p == t.p || s.p == t.q || s.q == t.p || s.q == t.q) return false;
    const int d1 = Side(t.p, t.q, s.p), d2 = Side(t.p, t.q, s.q);
    const int d3 = Side(s.p, s.q, t.p), d4 = Side(s.p, s.q, t.q);
    // Each segment must have its ends strictly on both sides of the other. Touching or collinear
    // segments give a 0 and do not count.
    return d1 * d2 < 0 && d3 * d4 < 0;
}

// The distance of p from the line through a and b, in scaled parameters.
double LineDistance(const ON_2dPoint& p, const ON_2dPoint& a, const ON_2dPoint& b, double su, double sv)
{
    const ON_2dVector d((b.x - a.x) * su, (b.y - a.y) * sv), w((p.x - a.x) * su, (p.y - a.y) * sv);
    const double length = d.Length();
    return length > 0.0 ? std::abs(d.x * w.y - d.y * w.x) / length : w.Length();
}

}  // namespace

bool FindTrimLoopCrossing(const std::vector<KyaMeshFace::TrimLoopPolyline>& records, TrimLoopCrossing& crossing)
{
    std::size_t total = 0;
    for (const KyaMeshFace::TrimLoopPolyline& record : records)
        for (const KyaMeshFace::TrimEdgePolyline& edge : record.edges) total += edge.vertices.size();
    std::vector<Segment> segments;
    segments.reserve(total);
    std::vector<ON_2dPoint> points;
    points.reserve(total);
    for (std::size_t r = 0; r < records.size(); ++r) {
        points.clear();
        for (const KyaMeshFace::TrimEdgePolyline& edge : records[r].edges)
            for (const Tessellator::Vertex* v : edge.vertices) points.push_back(v->m_uv);
        const std::size_t n = points.size();
        if (n < 3) continue;
        for (std::size_t i = 0; i < n; ++i) {
            const ON_2dPoint& p = points[i];
            // The modulo joins the last point to the first and so closes the loop.
            const ON_2dPoint& q = points[(i + 1) % n];
            segments.push_back({p, q, std::min(p.x, q.x), std::max(p.x, q.x), r, i, n});
        }
    }
    // Sweep along u: only segments whose u ranges overlap are compared.
    std::sort(segments.begin(), segments.end(), [](const Segment& s, const Segment& t) {
        return s.xmin < t.xmin ||
               (s.xmin == t.xmin && (s.record < t.record || (s.record == t.record && s.index < t.index)));
    });
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        const double ylo = std::min(s.p.y, s.q.y), yhi = std::max(s.p.y, s.q.y);
        // The segments are sorted by xmin, so the first one that starts beyond s ends the search.
        // Earlier ones have already been compared with s.
        for (std::size_t j = i + 1; j < segments.size() && segments[j].xmin <= s.xmax; ++j) {
            const Segment& t = segments[j];
            if (std::max(t.p.y, t.q.y) < ylo || std::min(t.p.y, t.q.y) > yhi || Adjacent(s, t)) continue;
            if (!Cross(s, t)) continue;
            crossing = {std::min(s.record, t.record), std::max(s.record, t.record), s.p, s.q, t.p, t.q};
            return true;
        }
    }
    return false;
}

double CrossingDepth(const TrimLoopCrossing& c, double su, double sv)
{
    // The smallest distance of an end from the other segment's line. With unit scales,
    // (0,0)-(10,0) and (5,-3)-(5,0.1) give 5, 5, 3 and 0.1, so the depth is 0.1.
    return std::min({LineDistance(c.p0, c.q0, c.q1, su, sv), LineDistance(c.p1, c.q0, c.q1, su, sv),
                     LineDistance(c.q0, c.p0, c.p1, su, sv), LineDistance(c.q1, c.p0, c.p1, su, sv)});
}

}  // namespace Ky
