/*
 * Keeps a NURBS curve together with a polyline and Bézier pieces that approximate it, and answers
 * point and closest-point queries from those caches. A query parameter from 0 to 1 is a fraction
 * of the polyline's length, not a NURBS parameter; it is turned into a chord index and a position
 * on that chord, which also select the Bézier piece. With n pieces there are n + 1 polyline points
 * and as many cumulative chord lengths, and every edit must keep the three in step. A curve
 * without caches falls back on its NURBS data, and a zero-length one is held as two equal points
 * without pieces. The UV variant takes its polyline from given points and has no Bézier pieces.
 */
#include "kygeometry/KyaNurbsCurve.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <stdexcept>

#include "kygeometry/BezierCurveFormulas.h"
#include "kygeometry/CurveNearestPoint.h"
#include "kygeometry/CurveTree.h"

namespace Ky {

ON_OBJECT_IMPLEMENT_BODY(
    KyaNurbsCurve, ON_NurbsCurve, "435E78A7-8052-4e9a-90FF-07DA7C87E689",
    []() -> ON_Object* { return new KyaNurbsCurve(); }, auto* copy = new KyaNurbsCurve();
    *copy = *this; return copy, CopyKyaNurbsCurve)

ON_OBJECT_IMPLEMENT_BODY(
    KyaNurbsUVCurve, KyaNurbsCurve, "0C0080AF-DE07-40bd-BFEC-DBC46267EFB2",
    []() -> ON_Object* { return new KyaNurbsUVCurve(); }, auto* copy = new KyaNurbsUVCurve();
    *copy = *this; return copy, CopyKyaNurbsUVCurve)

namespace {

// The class records' copy function: a plain assignment between two objects of the class.
template <class T>
bool CopyByAssignment(ON_Object const* src, ON_Object* dst)
{
    // Cast gives null for an object of another class, so a mismatched pair returns false and
    // leaves dst untouched.
    T const* from = T::Cast(src);
    T* to = T::Cast(dst);
    if (!from || !to) return false;
    *to = *from;
    return true;
}

using Cvs = boost::container::small_vector<ON_4dPoint, 32>;

Cvs ControlPoints(ON_BezierCurve const& piece)
{
    // Read as four coordinates so that rational pieces keep their weights; up to 32 points stay in
    // the vector's own storage without a heap allocation.
    Cvs cvs(std::size_t(piece.CVCount()));
    for (int i = 0; i < piece.CVCount(); ++i) piece.GetCV(i, cvs[std::size_t(i)]);
    return cvs;
}

// Moves the leaves' pieces out of the tree, in parameter order.
void TakeLeafPieces(ON_CurveTreeNode* node, std::vector<ON_BezierCurve*>& pieces,
                    std::vector<std::unique_ptr<ON_BezierCurve, ON_Deleter>>& owned)
{
    if (!node) return;
    if (node->m_down[0] || node->m_down[1]) {
        TakeLeafPieces(node->m_down[0], pieces, owned);
        TakeLeafPieces(node->m_down[1], pieces, owned);
    } else if (node->m_bez) {
        pieces.push_back(node->m_bez);
        owned.emplace_back(node->m_bez);
        // The piece now belongs to owned. Left in the node, it would still be reachable by the
        // tree's destruction and could be freed twice.
        node->m_bez = nullptr;
    }
}

}  // namespace

KyaNurbsCurve::KyaNurbsCurve() = default;

KyaNurbsCurve::KyaNurbsCurve(double distTole) : m_distTole(distTole) {}

// The starting tolerance is set above distTole so that RefinePolyline cannot take a fresh curve
// for one that is already fine enough. A KyaNurbsCurve source replaces it with its own tolerance,
// and its copied caches are kept when they are at least as fine as requested.
KyaNurbsCurve::KyaNurbsCurve(double distTole, ON_Curve const& curve, double ratioTole) : m_distTole(distTole + 1.0)
{
    KyaNurbsCurve const* source = dynamic_cast<KyaNurbsCurve const*>(&curve);
    if (source)
        *this = *source;
    else
        curve.GetNurbForm(*this, 0.0, nullptr);
    m_ratioTole = ratioTole;
    if (source && source->m_distTole <= distTole && HasCaches()) return;
    RefinePolyline(distTole, ratioTole);
}

// NOLINTNEXTLINE(bugprone-copy-constructor-init): the assignment copies the base along with the caches
KyaNurbsCurve::KyaNurbsCurve(KyaNurbsCurve const& src) : ON_NurbsCurve()
{
    *this = src;
}

KyaNurbsCurve& KyaNurbsCurve::operator=(KyaNurbsCurve const& src)
{
    if (this == &src) return *this;
    // The pieces of this tree are replaced below: the tree may take its own with it.
    m_bezierSpans.clear();
    DestroyCurveTree();
    ON_NurbsCurve::operator=(src);
    m_distTole = src.m_distTole;
    m_bDegenerate = src.m_bDegenerate;
    m_polyline = src.m_polyline;
    m_chordLengths = src.m_chordLengths;
    // Each piece is cloned, so the two curves share none. The raw list and the owners are filled
    // in the same order, and the old owners are replaced last, when m_bezierSpans no longer points
    // at their pieces.
    std::vector<std::unique_ptr<ON_BezierCurve, ON_Deleter>> owned;
    owned.reserve(src.m_bezierSpans.size());
    for (ON_BezierCurve const* piece : src.m_bezierSpans) {
        owned.emplace_back(new ON_BezierCurve(*piece));
        m_bezierSpans.push_back(owned.back().get());
    }
    m_ownedBeziers = std::move(owned);
    return *this;
}

KyaNurbsCurve::~KyaNurbsCurve() = default;

bool KyaNurbsCurve::CopyKyaNurbsCurve(ON_Object const* src, ON_Object* dst)
{
    return CopyByAssignment<KyaNurbsCurve>(src, dst);
}

// Empties the list of pieces but not m_ownedBeziers, whose memory stays until the next build or
// assignment replaces it.
void KyaNurbsCurve::ClearCaches()
{
    m_bDegenerate = false;
    m_polyline.clear();
    m_chordLengths.clear();
    m_bezierSpans.clear();
}

// Running totals from the first point: points at 0, 3 and 7 along a line give {0, 3, 7}. Needs at
// least one point before anyone reads the last entry.
void KyaNurbsCurve::SetChordLengths()
{
    m_chordLengths.assign(m_polyline.size(), 0.0);
    for (std::size_t i = 1; i < m_polyline.size(); ++i)
        m_chordLengths[i] = m_chordLengths[i - 1] + m_polyline[i - 1].DistanceTo(m_polyline[i]);
}

// Replaces all caches from the current NURBS data. Throws domain_error when no tree or no leaf
// comes out, and by then the old caches are already cleared, so a caller that catches it holds an
// uncached curve.
void KyaNurbsCurve::BuildCaches(double distTole, double ratioTole)
{
    m_distTole = distTole;
    m_ratioTole = ratioTole;
    ClearCaches();
    if (!CreateCurveTree(m_distTole, *this, m_ratioTole)) throw std::domain_error("cannot create curve tree");
    // The caches keep the leaves' pieces and let the tree go: nothing reads a cached curve's tree, whose inner
    // nodes and their pieces were most of a meshed model's curve memory. A finer refinement builds a new tree,
    // with the same splits.
    std::vector<ON_BezierCurve*> pieces;
    std::vector<std::unique_ptr<ON_BezierCurve, ON_Deleter>> owned;
    TakeLeafPieces(m_ctree->Root(), pieces, owned);
    DestroyCurveTree();
    if (pieces.empty()) throw std::domain_error("cannot create curve tree");
    m_ownedBeziers = std::move(owned);
    m_bezierSpans = std::move(pieces);
    m_polyline.resize(m_bezierSpans.size() + 1);
    // A Bézier piece passes through its end control points, so the first one of each piece lies on
    // the curve. The last piece adds its final point, which makes one more point than pieces.
    for (std::size_t i = 0; i < m_bezierSpans.size(); ++i) m_bezierSpans[i]->GetCV(0, m_polyline[i]);
    ON_BezierCurve const& last = *m_bezierSpans.back();
    last.GetCV(last.Order() - 1, m_polyline.back());
    SetChordLengths();
    if (Length() == 0.0) {
        m_bDegenerate = true;
        m_chordLengths = {0.0, 1.0};
        m_polyline = {m_polyline.front(), m_polyline.front()};
        m_bezierSpans.clear();
    }
}

void KyaNurbsCurve::RefinePolyline(double distTole, double ratioTole)
{
    // Only ever finer, but always built when missing (a curve made empty, read, or made at 1.0 or more).
    if (distTole >= m_distTole && HasCaches()) return;
    BuildCaches(distTole, ratioTole);
}

// With chord lengths {0, 3, 7} the result is {0, 3/7, 1}. The last value is set outright so that
// it is exactly 1. Without caches params is left as it was.
void KyaNurbsCurve::GetPolylineParam(std::vector<double>& params) const
{
    const double length = Length();
    if (m_chordLengths.empty() || length == 0.0) return;
    params.resize(m_chordLengths.size());
    for (std::size_t i = 0; i < m_chordLengths.size(); ++i) params[i] = m_chordLengths[i] / length;
    params.back() = 1.0;
}

std::size_t KyaNurbsCurve::LastChordAtOrBelow(double s, std::size_t* hint) const
{
    auto const& c = m_chordLengths;
    const std::size_t n = c.size(), none = std::size_t(-1);
    // A few steps from the guess, else bisection: both give the last k with c[k] <= s (none when c[0] > s).
    std::size_t k = hint ? *hint : none;
    // A hint past the end, such as size_t(-1), skips the walk and goes to bisection. The walk
    // tries at most 8 entries either way, which suits callers whose successive values lie close
    // together; each return refreshes the hint.
    if (k < n) {
        constexpr int Steps = 8;
        int step = 0;
        if (c[k] <= s) {
            while (step < Steps && k + 1 < n && c[k + 1] <= s) ++k, ++step;
            if (k + 1 >= n || c[k + 1] > s) return *hint = k;
        } else {
            while (step < Steps && k > 0 && c[k] > s) --k, ++step;
            if (c[k] <= s) return *hint = k;
            if (k == 0) {
                *hint = 0;
                return none;
            }
        }
    }
    // For {0, 3, 3, 7} and s = 3, upper_bound stops at index 3 and k is 2, the later of the equal
    // entries, so the empty chord between them is passed over. With s below c[0] the subtraction
    // wraps to none.
    k = std::size_t(std::upper_bound(c.begin(), c.end(), s) - c.begin()) - 1;
    if (hint) *hint = k < n ? k : 0;
    return k;
}

void KyaNurbsCurve::ConvertToLocalParam(double t, std::size_t& index, double& local) const
{
    ConvertToLocalParam(t, index, local, nullptr);
}

// Gives a chord index that is valid with index + 1, and a local position from 0 to 1. For chords
// {0, 3, 7} and t = 0.5, s is 3.5, the chord is 1 and local is 0.5 / 4 = 0.125. Values of t
// outside 0 to 1 go to the nearer end, and a degenerate curve gives (0, 0) for any t.
void KyaNurbsCurve::ConvertToLocalParam(double t, std::size_t& index, double& local, std::size_t* hint) const
{
    const std::size_t n = m_polyline.size();
    if (m_bDegenerate || n < 2 || t <= 0.0) {
        index = 0, local = 0.0;
        return;
    }
    if (t >= 1.0) {
        index = n - 2, local = 1.0;
        return;
    }
    const double length = Length();
    const double s = std::clamp(t * length, 0.0, length);
    const std::size_t k = LastChordAtOrBelow(s, hint);
    // When rounding brings s up to the full length, k is the last point, which starts no chord;
    // the end of the last chord stands for it.
    if (k >= n - 1) {
        index = n - 2, local = 1.0;
        return;
    }
    const double d = m_chordLengths[k + 1] - m_chordLengths[k];
    local = d < 1e-16 ? 0.0 : (s - m_chordLengths[k]) / d;
    index = k;
}

ON_3dPoint KyaNurbsCurve::GetPointByPolyline(double t, ON_3dVector* tangent) const
{
    if (!HasCaches()) {
        // Nothing cached: a point curve at the NURBS start.
        if (tangent) *tangent = ON_3dVector(0.0, 0.0, 0.0);
        return CVCount() > 0 ? PointAtStart() : ON_3dPoint(0.0, 0.0, 0.0);
    }
    std::size_t i = 0;
    double u = 0.0;
    ConvertToLocalParam(t, i, u);
    if (tangent) {
        *tangent = m_polyline[i + 1] - m_polyline[i];
        tangent->Unitize();
    }
    return (1.0 - u) * m_polyline[i] + u * m_polyline[i + 1];
}

ON_3dPoint KyaNurbsCurve::PointByPolyline(double t, std::size_t* hint) const
{
    if (!HasCaches()) return GetPointByPolyline(t);
    std::size_t i = 0;
    double u = 0.0;
    ConvertToLocalParam(t, i, u, hint);
    return (1.0 - u) * m_polyline[i] + u * m_polyline[i + 1];
}

ON_3dPoint KyaNurbsCurve::GetPointByBezier(double t) const
{
    // Covers uncached, degenerate and UV curves, none of which have pieces to evaluate.
    if (m_bezierSpans.empty()) return GetPointByPolyline(t);
    std::size_t i = 0;
    double u = 0.0;
    ConvertToLocalParam(t, i, u);
    return EvaluateBezierCurve(ControlPoints(*m_bezierSpans[i]), u);
}

bool KyaNurbsCurve::CalcLocalClosestPointByPolyline(ON_3dPoint const p, double seed, double* t) const
{
    ClosestByPolyline(p, seed, t, nullptr);
    return true;
}

// Walks from the seed's chord towards p, one chord at a time, until the projection falls inside a
// chord or the walk returns to the vertex it just left. It finds a local minimum near the seed,
// not necessarily the nearest point overall. On (0,0), (4,0), (4,4) with p = (5,-1) and seed 0.25,
// chord 0 clamps to its end at s = 4, chord 1 clamps to its start at s = 4, and t is 4 / 8 = 0.5.
void KyaNurbsCurve::ClosestByPolyline(ON_3dPoint const& p, double seed, double* t, std::size_t* hint) const
{
    if (m_bDegenerate || !HasCaches()) {
        *t = 0.5;
        return;
    }
    const std::size_t last = m_polyline.size() - 2;
    const double length = Length();
    std::size_t i = 0;
    double u = 0.0;
    ConvertToLocalParam(seed, i, u, hint);
    double previous = std::clamp(seed * length, 0.0, length);
    for (bool first = true;; first = false) {
        const ON_3dVector d = m_polyline[i + 1] - m_polyline[i];
        const double dd = d * d;
        u = dd < 1e-16 ? 0.0 : std::clamp(((p - m_polyline[i]) * d) / dd, 0.0, 1.0);
        const double s = u * m_chordLengths[i + 1] + (1.0 - u) * m_chordLengths[i];
        // The first pass is exempt from the no-movement test: a seed exactly on a vertex would
        // otherwise stop before the neighbouring chord had been tried.
        if ((!first && std::abs(s - previous) < 1e-16) || (u > 0.0 && u < 1.0)) {
            *t = s / length;
            return;
        }
        previous = s;
        if (u == 0.0) {
            if (i == 0) {
                *t = 0.0;
                return;
            }
            --i;
        } else {
            if (i == last) {
                *t = 1.0;
                return;
            }
            ++i;
        }
    }
}

// Refines the polyline answer on the Bézier pieces with the same walk. Since *t is written again
// just before a successful end, an early return or a failed search leaves the polyline result in
// it.
bool KyaNurbsCurve::CalcLocalClosestPointByBezier(double tolerance, ON_3dPoint const p, double seed, double* t) const
{
    CalcLocalClosestPointByPolyline(p, seed, t);
    if (m_bezierSpans.empty()) return true;
    const std::size_t last = m_bezierSpans.size() - 1;
    const double length = Length();
    std::size_t i = 0;
    double u = 0.0;
    ConvertToLocalParam(*t, i, u);
    double previous = std::clamp(*t * length, 0.0, length);
    for (bool first = true;; first = false) {
        const double d = m_chordLengths[i + 1] - m_chordLengths[i];
        // The tolerance is a length, while the search runs over a piece's 0 to 1 parameter, so it
        // is divided by the chord: 0.01 on a chord of 4 becomes 0.0025. A chord no longer than the
        // tolerance cannot improve the answer.
        if (d < 1e-16 || tolerance / d >= 1.0) return true;
        ON_3dPoint nearest;
        if (!CalcNearestPointOnLinierBezierCurve(tolerance / d, p, ControlPoints(*m_bezierSpans[i]), u, nearest))
            return false;
        const double s = u * m_chordLengths[i + 1] + (1.0 - u) * m_chordLengths[i];
        if ((!first && std::abs(s - previous) < 1e-16) || (u > 0.0 && u < 1.0)) {
            *t = s / length;
            return true;
        }
        previous = s;
        if (u == 0.0) {
            if (i == 0) {
                *t = 0.0;
                return true;
            }
            // The next search starts at the end both pieces share: 1 on the previous piece, 0 on
            // the following one.
            --i, u = 1.0;
        } else {
            if (i == last) {
                *t = 1.0;
                return true;
            }
            ++i, u = 0.0;
        }
    }
}

// Compares the ends pairwise, then the inner points of each polyline with the other polyline,
// against the smaller of the two tolerances. If either curve has no caches the answer is false and
// maxDeviation is not written.
bool KyaNurbsCurve::IsSameGeometry(KyaNurbsCurve const& other, double* maxDeviation, bool bOtherReversed) const
{
    if (!HasCaches() || !other.HasCaches()) return false;
    if (maxDeviation) *maxDeviation = 0.0;
    const double limit = std::min(m_distTole, other.m_distTole);
    auto fold = [&](double d) {
        // When the caller wants the deviation, every point is measured and the verdict waits for
        // the final return. Otherwise the first point beyond the limit ends the comparison.
        if (maxDeviation) {
            *maxDeviation = std::max(*maxDeviation, d);
            return true;
        }
        return d <= limit;
    };
    // Inner points of from against the polyline of onto; a parameter of one runs backwards on the other when
    // the two run apart.
    auto oneSide = [&](KyaNurbsCurve const& from, KyaNurbsCurve const& onto) {
        const double length = from.Length();
        // The points are visited in order, so each lookup starts from the chord where the last one
        // ended. Seeds and results get separate hints because they can lie on different chords.
        std::size_t seedHint = std::size_t(-1), pointHint = std::size_t(-1);
        for (std::size_t j = 1; j + 1 < from.m_polyline.size(); ++j) {
            const ON_3dPoint q = from.m_polyline[j];
            const double seed = length == 0.0 ? 0.0 : from.m_chordLengths[j] / length;
            double t = 0.0;
            onto.ClosestByPolyline(q, bOtherReversed ? 1.0 - seed : seed, &t, &seedHint);
            if (!fold(q.DistanceTo(onto.PointByPolyline(t, &pointHint)))) return false;
        }
        return true;
    };
    const ON_3dPoint& otherStart = bOtherReversed ? other.m_polyline.back() : other.m_polyline.front();
    const ON_3dPoint& otherEnd = bOtherReversed ? other.m_polyline.front() : other.m_polyline.back();
    if (!fold(m_polyline.front().DistanceTo(otherStart)) || !fold(m_polyline.back().DistanceTo(otherEnd)) ||
        !oneSide(other, *this))
        return false;
    if (m_polyline.size() >= 3 && !oneSide(*this, other)) return false;
    return maxDeviation ? *maxDeviation <= limit : true;
}

// The caches describe the old shape, so they are rebuilt at the stored tolerances. A failed
// rebuild still returns true, since the NURBS data has been transformed; the curve then simply has
// no caches.
bool KyaNurbsCurve::Transform(ON_Xform const& xform)
{
    if (!ON_NurbsCurve::Transform(xform)) return false;
    DestroyCurveTree();
    try {
        BuildCaches(m_distTole, m_ratioTole);
    } catch (std::domain_error const&) {
        ClearCaches();
    }
    return true;
}

bool KyaNurbsCurve::Reverse()
{
    // Read before the loop overwrites the table. Chord lengths {0, 3, 7} become {7, 4, 0} and,
    // once reversed, {0, 4, 7}, still rising from zero.
    const double length = Length();
    for (double& c : m_chordLengths) c = length - c;
    std::reverse(m_chordLengths.begin(), m_chordLengths.end());
    if (m_bDegenerate) m_chordLengths = {0.0, 1.0};
    for (ON_BezierCurve* piece : m_bezierSpans) piece->Reverse();
    std::reverse(m_bezierSpans.begin(), m_bezierSpans.end());
    std::reverse(m_polyline.begin(), m_polyline.end());
    return ON_NurbsCurve::Reverse();
}

bool KyaNurbsCurve::SetStartPoint(ON_3dPoint p)
{
    if (HasCaches()) m_polyline.front() = p;
    if (!m_bezierSpans.empty()) {
        ON_BezierCurve& piece = *m_bezierSpans.front();
        const double w = piece.IsRational() ? piece.Weight(0) : 1.0;
        // Control points are stored multiplied by their weight: a point at x = 2 with weight 0.5
        // is stored as x = 1, w = 0.5. The weight itself is kept.
        piece.SetCV(0, ON_4dPoint(p.x * w, p.y * w, p.z * w, w));
    }
    return true;
}

bool KyaNurbsCurve::SetEndPoint(ON_3dPoint p)
{
    if (HasCaches()) m_polyline.back() = p;
    if (!m_bezierSpans.empty()) {
        ON_BezierCurve& piece = *m_bezierSpans.back();
        const int last = piece.Order() - 1;
        const double w = piece.IsRational() ? piece.Weight(last) : 1.0;
        piece.SetCV(last, ON_4dPoint(p.x * w, p.y * w, p.z * w, w));
    }
    return true;
}

bool KyaNurbsCurve::IsClosed() const
{
    if (!HasCaches()) return ON_NurbsCurve::IsClosed();
    // Ends closer than the curve's tolerance count as closed, so they need not coincide exactly.
    return m_polyline.front().DistanceTo(m_polyline.back()) < m_distTole;
}

bool KyaNurbsCurve::GetLength(double* length, double fractionalTolerance, ON_Interval const* subDomain) const
{
    // A part of the domain needs the NURBS data, because the cached total covers the whole curve.
    // The cached value is the polyline's length and takes no account of fractionalTolerance.
    if (subDomain || !HasCaches()) return ON_NurbsCurve::GetLength(length, fractionalTolerance, subDomain);
    if (length) *length = m_bDegenerate ? 0.0 : Length();
    return true;
}

bool KyaNurbsCurve::Read(ON_BinaryArchive& archive)
{
    if (!ON_NurbsCurve::Read(archive)) return false;
    try {
        BuildCaches(m_distTole, m_ratioTole);
    } catch (std::domain_error const&) {
        // Left without caches: the queries then answer from the NURBS data or as a point curve.
        ClearCaches();
    }
    return true;
}

KyaNurbsUVCurve::KyaNurbsUVCurve(double distTole, std::vector<ON_2dPoint> const& uvPoints,
                                 std::vector<double> const& params)
    : KyaNurbsCurve(distTole)
{
    if (uvPoints.size() != params.size()) throw std::domain_error("point num and parameter num is different.");
    // No points leave an uncached curve, and the chord table's last entry is not read.
    if (uvPoints.empty()) return;
    m_polyline.reserve(uvPoints.size());
    for (ON_2dPoint const& uv : uvPoints) m_polyline.emplace_back(uv.x, uv.y, 0.0);
    m_params = params;
    SetChordLengths();
    if (m_chordLengths.back() == 0.0) {
        m_bDegenerate = true;
        m_chordLengths = {0.0, 1.0};
        m_params = {params.front(), params.back()};
        m_polyline = {m_polyline.front(), m_polyline.back()};
    }
    ON_3dPointArray points;
    for (ON_3dPoint const& p : m_polyline) points.Append(p);
    // Fills the NURBS base from the same points, after any collapse to two, so that the inherited
    // queries describe the same line.
    ON_PolylineCurve(points).GetNurbForm(*this, 0.0, nullptr);
}

bool KyaNurbsUVCurve::CopyKyaNurbsUVCurve(ON_Object const* src, ON_Object* dst)
{
    return CopyByAssignment<KyaNurbsUVCurve>(src, dst);
}

bool KyaNurbsUVCurve::Reverse()
{
    // Keeps each parameter beside its polyline point; the values themselves are not remapped.
    std::reverse(m_params.begin(), m_params.end());
    return KyaNurbsCurve::Reverse();
}

}  // namespace Ky
