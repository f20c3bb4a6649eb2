/*
 * Offsets a curve within a plane by turning it into a polyline, moving its segments sideways and
 * mending the corners. OffsetCurveOnPlane works in plane coordinates on a linked list of segments,
 * whose trims are fractions along the unshifted base lines. JoinSegments sets the trims at a
 * corner, and segments left with no length are taken out, shortest first, with their neighbours
 * joined anew. Only then are the open ends fixed, the segments shifted and the corners written
 * out, sharp or as arcs. A positive distance moves to the right of the direction of travel.
 */
#include "kygeometry/CurveOffsetOnPlane.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

#include "kygeometry/PolylineCurveConversion.h"

namespace Ky {
namespace {

// The open ends keep these extremes until the removal is over, so Remaining() of a terminal
// segment stays hugely positive and it is not queued as vanishing.
constexpr double kUnsetStart = -DBL_MAX;
constexpr double kUnsetEnd = DBL_MAX;
constexpr double kOneDegree = 0.017453292519943295;

struct OffsetSegment {
    OffsetSegment* m_prev = nullptr;
    OffsetSegment* m_next = nullptr;
    ON_2dPoint m_start;
    ON_2dPoint m_end;
    double m_startTrim = kUnsetStart;  // fractions along the base line
    double m_endTrim = kUnsetEnd;

    // Zero or less means that the miters at the two ends have used up the segment.
    double Remaining() const { return m_endTrim - m_startTrim; }
    double Length() const { return m_start.DistanceTo(m_end); }
    ON_2dVector Direction() const
    {
        ON_2dVector u = m_end - m_start;
        u.Unitize();
        return u;
    }
    ON_2dPoint At(double f) const
    {
        return ON_2dPoint((1.0 - f) * m_start.x + f * m_end.x, (1.0 - f) * m_start.y + f * m_end.y);
    }
};

using VanishingMap = std::multimap<double, OffsetSegment*>;

double SignedAngle(const ON_2dVector& a, const ON_2dVector& b)
{
    // Both vectors must be unit length. Rounding can push their dot product just past 1, where
    // acos would give NaN, hence the clamp. A counter-clockwise turn from a to b is positive.
    const double angle = std::acos(std::clamp(a * b, -1.0, 1.0));
    return a.x * b.y - a.y * b.x < 0.0 ? -angle : angle;
}

// Links A to B and sets the two trims at their corner, leaving those at the far ends to other
// joins. Both segments need a length, since the trims are fractions of it.
void JoinSegments(OffsetSegment& A, OffsetSegment& B, double d)
{
    A.m_next = &B;
    B.m_prev = &A;
    const double oldA = A.Length(), oldB = B.Length();
    if (oldA == 0.0 || oldB == 0.0) throw std::runtime_error("offset segment is degenerate");
    if (A.m_end != B.m_start) {
        // A segment between them was removed: they meet where their base lines cross.
        const ON_2dVector da = A.m_end - A.m_start, db = B.m_end - B.m_start;
        // Solves A.m_start + s * da = B.m_start + t * db. Parallel lines give a determinant of 0
        // and keep the midpoint of the gap as the joint.
        const double det = da.x * (-db.y) - da.y * (-db.x);
        ON_2dPoint joint((A.m_end.x + B.m_start.x) * 0.5, (A.m_end.y + B.m_start.y) * 0.5);
        if (det != 0.0) {
            const ON_2dVector r = B.m_start - A.m_start;
            const double s = (r.x * (-db.y) - r.y * (-db.x)) / det;
            const double t = (da.x * r.y - da.y * r.x) / det;
            // The crossing must lie beyond A's start and before B's end; otherwise a segment would
            // collapse or turn round, and the midpoint is used.
            if (s >= 1e-8 && t <= 0.99999999) {
                const ON_2dPoint pa = A.m_start + s * da, pb = B.m_start + t * db;
                joint = ON_2dPoint((pa.x + pb.x) * 0.5, (pa.y + pb.y) * 0.5);
            }
        }
        A.m_end = joint;
        B.m_start = joint;
        // The trims at the far ends keep their lengths.
        const double newA = A.Length(), newB = B.Length();
        if (newA == 0.0 || newB == 0.0) throw std::runtime_error("offset segment is degenerate");
        // A start trim of 0.2 on a length of 10 is 2 units, so on a new length of 5 it becomes
        // 0.4. B's end trim is measured back from its end: 0.9 becomes 0.8, still 1 unit short.
        // The unset extremes are left alone, as scaling could overflow them.
        if (A.m_startTrim != kUnsetStart) A.m_startTrim *= oldA / newA;
        if (B.m_endTrim != kUnsetEnd) B.m_endTrim = 1.0 + (B.m_endTrim - 1.0) * oldB / newB;
    }
    // The miter: the outer side of a turn extends both pieces, the inner side shortens them.
    const double h = std::tan(SignedAngle(A.Direction(), B.Direction()) * 0.5) * d;
    // For a left turn of 90 degrees with d = 1, h is 1; on segments of length 4 the trims become
    // 1.25 and -0.25. With d = -1 they become 0.75 and 0.25.
    A.m_endTrim = 1.0 + h / A.Length();
    B.m_startTrim = -h / B.Length();
}

// Has to run before JoinSegments changes S's trims, because the entry is looked up by the exact
// value of Remaining() it was stored under.
void RemoveVanishing(OffsetSegment* S, VanishingMap& vanishing)
{
    const double share = S->Remaining();
    if (share > 0.0) return;
    auto [first, last] = vanishing.equal_range(share);
    for (auto it = first; it != last; ++it)
        if (it->second == S) {
            vanishing.erase(it);
            return;
        }
    throw std::runtime_error("cannot find in map");
}

void InsertIfVanishing(OffsetSegment* S, VanishingMap& vanishing)
{
    if (S->Remaining() <= 0.0) vanishing.emplace(S->Remaining(), S);
}

}  // namespace

std::shared_ptr<ON_Curve> OffsetCurveOnPlane(std::shared_ptr<const ON_Curve> curve, const ON_Plane& plane,
                                             double distance, double tolerance, CurveOffsetCornerStyle style)
{
    if (style != CurveOffsetCornerStyle::Sharp && style != CurveOffsetCornerStyle::Round)
        throw std::runtime_error("not implemented offset style");
    const double d = distance;
    const auto polyline = ConvertPolylineCurve(std::move(curve), tolerance);
    if (!polyline) return {};
    std::vector<ON_2dPoint> points;
    points.reserve(std::size_t(polyline->PointCount()));
    for (int i = 0; i < polyline->PointCount(); ++i) {
        double s = 0.0, t = 0.0;
        // Keeps only the coordinates within the plane; any height of the curve above it is lost.
        plane.ClosestPointTo(polyline->m_pline[i], &s, &t);
        points.emplace_back(s, t);
    }
    std::vector<OffsetSegment> segments;
    segments.reserve(points.size());
    // Repeated points are passed over, as a segment without length has no direction and would make
    // JoinSegments throw.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i] != points[i + 1]) {
            OffsetSegment segment;
            segment.m_start = points[i];
            segment.m_end = points[i + 1];
            segments.push_back(segment);
        }
    if (segments.empty()) return {};
    // From here on the links and the map hold pointers into the vector, so it must not grow.
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) JoinSegments(segments[i], segments[i + 1], d);

    VanishingMap vanishing;
    for (OffsetSegment& S : segments) InsertIfVanishing(&S, vanishing);
    // The map is ordered by remaining share, so the most overrun segment goes first. Joining its
    // neighbours can revive them or make them vanish, so they leave the map before the join and
    // are judged again after it. The loop ends because a pass takes one segment out of the list.
    while (!vanishing.empty()) {
        OffsetSegment* S = vanishing.begin()->second;
        if (!S->m_prev || !S->m_next) throw std::runtime_error("cannot keep terminal");
        vanishing.erase(vanishing.begin());
        OffsetSegment* A = S->m_prev;
        OffsetSegment* B = S->m_next;
        S->m_prev = S->m_next = nullptr;
        RemoveVanishing(A, vanishing);
        RemoveVanishing(B, vanishing);
        JoinSegments(*A, *B, d);
        InsertIfVanishing(A, vanishing);
        InsertIfVanishing(B, vanishing);
    }

    // The open ends.
    OffsetSegment* first = &segments.front();
    while (first->m_prev) first = first->m_prev;
    OffsetSegment* last = first;
    while (last->m_next) last = last->m_next;
    first->m_startTrim = 0.0;
    // The next corner's miter has swallowed the whole first segment, so the offset starts at the
    // following one, at the trim that corner gave it. The last segment is treated likewise.
    if (first->m_endTrim <= 0.0) {
        if (first == last) return {};
        first = first->m_next;
        first->m_prev = nullptr;
    }
    last->m_endTrim = 1.0;
    if (last->m_startTrim >= 1.0) {
        if (first == last) return {};
        last = last->m_prev;
        last->m_next = nullptr;
    }

    // Both ends move by the same vector, so lengths and directions stay the same and the trims
    // remain valid.
    for (OffsetSegment* S = first; S; S = S->m_next) {
        const ON_2dVector u = S->Direction();
        const ON_2dVector shift(u.y * d, -u.x * d);
        S->m_start = S->m_start + shift;
        S->m_end = S->m_end + shift;
    }
    auto Q = [&plane](const OffsetSegment& S, double f) {
        const ON_2dPoint p = S.At(f);
        return plane.PointAt(p.x, p.y);
    };

    if (style == CurveOffsetCornerStyle::Sharp) {
        ON_3dPointArray out;
        // The start of a segment is enough, because the miter brings the end of the one before to
        // the same point.
        for (OffsetSegment* S = first; S; S = S->m_next) out.Append(Q(*S, S->m_startTrim));
        out.Append(Q(*last, last->m_endTrim));
        return std::make_shared<ON_PolylineCurve>(out);
    }

    auto result = std::make_shared<ON_PolyCurve>();
    // A zero distance rounds no corner: the arc would have radius 0.
    const double side = d > 0.0 ? 1.0 : (d < 0.0 ? -1.0 : 0.0);
    for (OffsetSegment* S = first; S; S = S->m_next) {
        OffsetSegment* N = S->m_next;
        bool rounded = false;
        if (N) {
            const double theta = SignedAngle(S->Direction(), N->Direction());
            // Only corners on the outer side are rounded; on the inner side the product is
            // negative. Turns of up to one degree keep the sharp miter.
            rounded = side * theta > kOneDegree;
            if (rounded) {
                // Pull the miter back to the arc's tangent points.
                const double h = std::fabs(std::tan(theta * 0.5) * d);
                S->m_endTrim -= h / S->Length();
                N->m_startTrim += h / N->Length();
                // The pull back must not turn a piece round; one shrunk to nothing is skipped
                // below.
                if (S->m_startTrim > S->m_endTrim) S->m_endTrim = S->m_startTrim;
                if (N->m_startTrim > N->m_endTrim) N->m_startTrim = N->m_endTrim;
            }
        }
        if (S->m_startTrim != S->m_endTrim)
            result->Append(new ON_LineCurve(Q(*S, S->m_startTrim), Q(*S, S->m_endTrim)));
        if (rounded) {
            // The arc leaves along S's direction. In the 90 degree example with d = 1 and a corner
            // at (4, 0), it runs from (4, -1) to (5, 0) with radius 1.
            const ON_2dVector u = S->Direction();
            ON_3dVector tangent = plane.xaxis * u.x + plane.yaxis * u.y;
            tangent.Unitize();
            ON_Arc arc;
            if (!arc.Create(Q(*S, S->m_endTrim), tangent, Q(*N, N->m_startTrim)))
                throw std::runtime_error("cannot insert arc in offset");
            result->Append(new ON_ArcCurve(arc));
        }
    }
    return result;
}

}  // namespace Ky
