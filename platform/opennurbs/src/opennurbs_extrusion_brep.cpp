// The brep of an extrusion: one side face per smooth piece of every profile, sharing the path-direction edges
// of neighbouring pieces, and planar caps trimmed by the side faces' end edges.
#include <cmath>
#include <memory>
#include <vector>

#include "opennurbs.h"
#include "opennurbs_extrusion.h"
#include "profile_box.h"

namespace {

constexpr double kZeroCurvature = 1.0e-8;

// Parameters where a curve may lose tangent or curvature continuity.
void CandidateBreaks(const ON_Curve& curve, const ON_Interval& domain, std::vector<double>& t)
{
    if (const ON_PolyCurve* poly = ON_PolyCurve::Cast(&curve)) {
        for (int i = 0; i < poly->Count(); ++i) {
            const ON_Interval seg = poly->SegmentDomain(i);
            if (i > 0) t.push_back(seg[0]);
            const ON_Curve* c = poly->SegmentCurve(i);
            if (!c) continue;
            std::vector<double> inner;
            CandidateBreaks(*c, c->Domain(), inner);
            const ON_Interval cd = c->Domain();
            for (double s : inner) t.push_back(seg.ParameterAt(cd.NormalizedParameterAt(s)));
        }
        return;
    }
    if (ON_PolylineCurve::Cast(&curve) || ON_NurbsCurve::Cast(&curve)) {
        const int n = curve.SpanCount();
        if (n < 2) return;
        std::vector<double> spans(static_cast<size_t>(n) + 1);
        if (!curve.GetSpanVector(spans.data())) return;
        for (int i = 1; i < n; ++i) t.push_back(spans[static_cast<size_t>(i)]);
    }
    (void)domain;
}

// True when the curve is not smooth at t: a tangent break of more than a degree, or a curvature change from flat
// to curved or to the opposite side.
bool IsBreak(const ON_Curve& curve, double t)
{
    ON_3dPoint p;
    ON_3dVector d1[2], d2[2];
    for (int side = 0; side < 2; ++side)
        if (!curve.Ev2Der(t, p, d1[side], d2[side], side ? 1 : -1)) return false;
    ON_3dVector T[2], K[2];
    for (int side = 0; side < 2; ++side) {
        const double len2 = d1[side] * d1[side];
        if (!(len2 > 0.0)) return true;
        T[side] = d1[side] / std::sqrt(len2);
        // Curvature vector: the second derivative's part normal to the tangent, over the squared speed.
        K[side] = (d2[side] - (d2[side] * T[side]) * T[side]) / len2;
    }
    if (T[0] * T[1] < ON_DEFAULT_ANGLE_TOLERANCE_COSINE) return true;
    if ((K[0] - K[1]).Length() <= ON_SQRT_EPSILON) return false;
    const double k0 = K[0].Length(), k1 = K[1].Length();
    const bool flat0 = k0 <= kZeroCurvature, flat1 = k1 <= kZeroCurvature;
    if (flat0 != flat1) return true;
    if (flat0) return false;
    return K[0] * K[1] <= 0.0;
}

// A copy of the part of the curve over the interval.
ON_Curve* SubCurve(const ON_Curve& curve, const ON_Interval& part)
{
    const ON_Interval d = curve.Domain();
    if (part == d) return curve.DuplicateCurve();
    std::unique_ptr<ON_Curve> copy(curve.DuplicateCurve());
    if (copy && copy->Trim(part)) return copy.release();
    // Curves without their own trim: split at both ends.
    std::unique_ptr<ON_Curve> rest(curve.DuplicateCurve());
    if (part[0] > d[0]) {
        ON_Curve *left = nullptr, *right = nullptr;
        if (!curve.Split(part[0], left, right)) return nullptr;
        delete left;
        rest.reset(right);
    }
    if (rest && part[1] < d[1]) {
        ON_Curve *left = nullptr, *right = nullptr;
        if (!rest->Split(part[1], left, right)) return nullptr;
        delete right;
        rest.reset(left);
    }
    return rest.release();
}

// The smooth pieces of a profile, in order.
std::vector<std::unique_ptr<ON_Curve>> SmoothPieces(const ON_Curve& profile, bool bSmooth)
{
    std::vector<std::unique_ptr<ON_Curve>> pieces;
    const ON_Interval d = profile.Domain();
    std::vector<double> cuts;
    if (bSmooth) {
        std::vector<double> candidates;
        CandidateBreaks(profile, d, candidates);
        for (double t : candidates)
            if (t > d[0] && t < d[1] && (cuts.empty() || t > cuts.back()) && IsBreak(profile, t)) cuts.push_back(t);
    }
    double t0 = d[0];
    cuts.push_back(d[1]);
    for (double t1 : cuts) {
        std::unique_ptr<ON_Curve> piece(SubCurve(profile, ON_Interval(t0, t1)));
        if (piece) pieces.push_back(std::move(piece));
        t0 = t1;
    }
    return pieces;
}

// Clamped ends and every interior knot raised to full multiplicity: each span is a Bezier segment of its own.
bool MakePiecewiseBezier(ON_NurbsCurve& curve)
{
    if (!curve.ClampEnd(2)) return false;
    const int degree = curve.Degree();
    std::vector<double> interior;
    for (int i = degree; i < curve.KnotCount() - degree; ++i) {
        const double k = curve.Knot(i);
        if (k > curve.Knot(degree - 1) && k < curve.Knot(curve.KnotCount() - degree) &&
            (interior.empty() || k != interior.back()))
            interior.push_back(k);
    }
    for (double k : interior)
        if (!curve.InsertKnot(k, degree)) return false;
    return true;
}

// One side face's corners and sides: vertices SW, SE, NE, NW; edges south, east, north, west.
struct SideFace {
    int face = -1;
    int vertex[4] = {-1, -1, -1, -1};
    int edge[4] = {-1, -1, -1, -1};
    std::unique_ptr<ON_NurbsCurve> cap_curve[2];  // the piece profile in cap coordinates, start and end
};

ON_NurbsCurve* IsoEdgeCurve(const ON_NurbsSurface& srf, int dir, double c)
{
    ON_Curve* iso = srf.IsoCurve(dir, c);
    ON_NurbsCurve* nc = ON_NurbsCurve::Cast(iso);
    if (!nc) {
        delete iso;
        return nullptr;
    }
    return nc;
}

// Adds the side face of one piece; the west side is shared with `previous` (when given) and the east side with
// `first` (when the profile closes on this piece), or with its own west side when the piece closes on itself.
bool AddSideFace(ON_Brep& brep, const ON_Extrusion& piece, const SideFace* previous, const SideFace* first,
                 bool self_closed, SideFace& side)
{
    std::unique_ptr<ON_NurbsSurface> srf(new ON_NurbsSurface());
    if (piece.GetNurbForm(*srf) <= 0) return false;
    if (piece.m_bTransposed) srf->Transpose();  // faces are built over (profile, path)
    const ON_Interval u = srf->Domain(0), v = srf->Domain(1);
    const ON_3dPoint corner[4] = {srf->PointAt(u[0], v[0]), srf->PointAt(u[1], v[0]), srf->PointAt(u[1], v[1]),
                                  srf->PointAt(u[0], v[1])};
    // Vertices: shared west pair from the previous piece, shared east pair with the first piece.
    if (previous) {
        side.vertex[0] = previous->vertex[1];
        side.vertex[3] = previous->vertex[2];
    } else {
        side.vertex[0] = brep.NewVertex(corner[0], 0.0).m_vertex_index;
        side.vertex[3] = brep.NewVertex(corner[3], 0.0).m_vertex_index;
    }
    if (self_closed) {
        side.vertex[1] = side.vertex[0];
        side.vertex[2] = side.vertex[3];
    } else if (first) {
        side.vertex[1] = first->vertex[0];
        side.vertex[2] = first->vertex[3];
    } else {
        side.vertex[1] = brep.NewVertex(corner[1], 0.0).m_vertex_index;
        side.vertex[2] = brep.NewVertex(corner[2], 0.0).m_vertex_index;
    }
    // Edges: south and north along the profile, east (and west when not shared) along the path.
    // A new edge along the iso-curve of the surface at parameter c in direction dir; -1 when there is none.
    auto new_edge = [&brep, &srf](int dir, double c, int v0, int v1) {
        ON_NurbsCurve* curve = IsoEdgeCurve(*srf, dir, c);
        if (!curve) return -1;
        const int c3 = brep.AddEdgeCurve(curve);
        return brep.NewEdge(brep.m_V[v0], brep.m_V[v1], c3, nullptr, 0.0).m_edge_index;
    };
    side.edge[0] = new_edge(0, v[0], side.vertex[0], side.vertex[1]);
    if (self_closed)
        side.edge[1] = side.edge[3] = new_edge(1, u[0], side.vertex[0], side.vertex[3]);
    else
        side.edge[1] = first ? first->edge[3] : new_edge(1, u[1], side.vertex[1], side.vertex[2]);
    side.edge[2] = new_edge(0, v[1], side.vertex[3], side.vertex[2]);
    if (!self_closed) side.edge[3] = previous ? previous->edge[1] : new_edge(1, u[0], side.vertex[0], side.vertex[3]);
    for (int e : side.edge)
        if (e < 0) return false;
    const int si = brep.AddSurface(srf.release());
    ON_BrepFace& face = brep.NewFace(si);
    side.face = face.m_face_index;
    // A transposed extrusion's surface faces the other way; the face keeps that orientation.
    face.m_bRev = piece.m_bTransposed;
    ON_BrepLoop& loop = brep.NewLoop(ON_BrepLoop::outer, face);
    // Trims run counter-clockwise in the face's parameters: south and east with their edges, north and west against.
    const ON_2dPoint p[4] = {ON_2dPoint(u[0], v[0]), ON_2dPoint(u[1], v[0]), ON_2dPoint(u[1], v[1]),
                             ON_2dPoint(u[0], v[1])};
    const bool reversed[4] = {false, false, true, true};
    for (int k = 0; k < 4; ++k) {
        ON_BrepEdge& edge = brep.m_E[side.edge[k]];
        ON_LineCurve* c2 = new ON_LineCurve(p[k], p[(k + 1) % 4]);
        c2->SetDomain(edge.Domain()[0], edge.Domain()[1]);
        const int c2i = brep.AddTrimCurve(c2);
        ON_BrepTrim& trim = brep.NewTrim(edge, reversed[k], loop, c2i);
        trim.m_tolerance[0] = trim.m_tolerance[1] = 0.0;
    }
    return true;
}

// The cap plane of one end and its parameter rectangle around the outer loop's curves.
ON_PlaneSurface* CapSurface(const ON_Extrusion& extrusion, int end, const std::vector<SideFace>& outer)
{
    ON_BoundingBox box;
    bool axis_parallel = true;
    for (const SideFace& s : outer) {
        const ON_NurbsCurve* c = s.cap_curve[end].get();
        if (!c) continue;
        ON_BoundingBox cb;
        if (!ON_ProfileBoundingBox(*c, cb, false)) continue;
        box.Union(cb);
        const ON_3dVector diag = cb.m_max - cb.m_min;
        const bool seg = c->IsLinear() && ((diag.x <= ON_ZERO_TOLERANCE && diag.y > 1000.0 * ON_ZERO_TOLERANCE) ||
                                           (diag.y <= ON_ZERO_TOLERANCE && diag.x > 1000.0 * ON_ZERO_TOLERANCE));
        if (!seg) axis_parallel = false;
    }
    if (!box.IsValid()) return nullptr;
    ON_Interval ext[2] = {ON_Interval(box.m_min.x, box.m_max.x), ON_Interval(box.m_min.y, box.m_max.y)};
    const bool empty = !(ext[0].Length() > 0.0) || !(ext[1].Length() > 0.0);
    if (!axis_parallel || empty) {
        for (ON_Interval& e : ext) {
            double len = e.Length();
            if (!(len > 0.0)) len = 1.0;
            e.Set(e[0] - 0.1 * len, e[1] + 0.1 * len);
        }
    }
    ON_PlaneSurface* plane = new ON_PlaneSurface(ON_xy_plane);
    for (int dir = 0; dir < 2; ++dir) {
        plane->SetExtents(dir, ext[dir], true);
    }
    ON_Xform rot, scale;
    if (!extrusion.GetEndTransformations(end, rot, scale) || !plane->Transform(rot)) {
        delete plane;
        return nullptr;
    }
    return plane;
}

// True when every profile turns the way a cap needs: the outer one counter-clockwise, the holes clockwise.
bool ProfilesOriented(const ON_Extrusion& extrusion)
{
    for (int i = 0; i < extrusion.ProfileCount(); ++i) {
        const ON_Curve* c = extrusion.Profile(i);
        if (!c || !c->IsClosed()) return false;
        // Signed area by the trapezoid rule on a fine sampling.
        const ON_Interval d = c->Domain();
        const int n = 64 * std::max(1, c->SpanCount());
        double area = 0.0;
        ON_3dPoint a = c->PointAt(d[0]);
        for (int k = 1; k <= n; ++k) {
            const ON_3dPoint b = c->PointAt(d.ParameterAt(static_cast<double>(k) / n));
            area += (a.x - b.x) * (a.y + b.y);
            a = b;
        }
        const int orientation = area > 0.0 ? 1 : area < 0.0 ? -1 : 0;
        if (orientation != (i == 0 ? 1 : -1)) return false;
    }
    return true;
}

void AddCap(ON_Brep& brep, const ON_Extrusion& extrusion, int end, const std::vector<std::vector<SideFace>>& walls)
{
    std::unique_ptr<ON_PlaneSurface> plane(CapSurface(extrusion, end, walls.front()));
    if (!plane) return;
    const int si = brep.AddSurface(plane.release());
    ON_BrepFace& face = brep.NewFace(si);
    face.m_bRev = end == 0 ? !extrusion.m_bTransposed : extrusion.m_bTransposed;
    const int fi = face.m_face_index;
    for (size_t p = 0; p < walls.size(); ++p) {
        ON_BrepLoop& loop = brep.NewLoop(p == 0 ? ON_BrepLoop::outer : ON_BrepLoop::inner, brep.m_F[fi]);
        for (const SideFace& s : walls[p]) {
            if (!s.cap_curve[end]) continue;
            ON_BrepEdge& edge = brep.m_E[s.edge[end == 0 ? 0 : 2]];
            ON_NurbsCurve* c2 = new ON_NurbsCurve(*s.cap_curve[end]);
            const int c2i = brep.AddTrimCurve(c2);
            ON_BrepTrim& trim = brep.NewTrim(edge, false, loop, c2i);
            trim.m_tolerance[0] = trim.m_tolerance[1] = 0.0;
        }
    }
}

}  // namespace

ON_Brep* ON_Extrusion::BrepForm(ON_Brep* brep, bool bSmoothFaces) const
{
    const int profile_count = ProfileCount();
    if (profile_count < 1 || !IsValid()) return nullptr;
    std::unique_ptr<ON_Brep> made;
    if (!brep) {
        made.reset(new ON_Brep());
        brep = made.get();
    }
    brep->Destroy();
    std::vector<std::vector<SideFace>> walls(static_cast<size_t>(profile_count));
    for (int i = 0; i < profile_count; ++i) {
        const ON_Curve* profile = Profile(i);
        const bool closed = profile->IsClosed();
        std::vector<std::unique_ptr<ON_Curve>> pieces = SmoothPieces(*profile, bSmoothFaces);
        std::vector<SideFace>& wall = walls[static_cast<size_t>(i)];
        wall.reserve(pieces.size());
        for (size_t k = 0; k < pieces.size(); ++k) {
            ON_Extrusion piece;
            piece.m_path = m_path;
            piece.m_t = m_t;
            piece.m_up = m_up;
            for (int e = 0; e < 2; ++e) {
                piece.m_bHaveN[e] = m_bHaveN[e];
                piece.m_N[e] = m_N[e];
            }
            piece.m_path_domain = m_path_domain;
            piece.m_bTransposed = m_bTransposed;
            piece.m_profile = pieces[k]->DuplicateCurve();
            piece.m_profile_count = 1;
            const SideFace* previous = wall.empty() ? nullptr : &wall.back();
            const bool last = k + 1 == pieces.size();
            const SideFace* first = closed && last && !wall.empty() ? &wall.front() : nullptr;
            const bool self_closed = closed && pieces.size() == 1;
            SideFace side;
            if (!AddSideFace(*brep, piece, previous, first, self_closed, side)) continue;
            ON_NurbsCurve nc;
            if (pieces[k]->GetNurbForm(nc) > 0 && nc.ChangeDimension(2) && MakePiecewiseBezier(nc)) {
                for (int e = 0; e < 2; ++e) {
                    ON_Xform rot, scale;
                    std::unique_ptr<ON_NurbsCurve> c(new ON_NurbsCurve(nc));
                    if (GetEndTransformations(e, rot, scale) && !scale.IsIdentity()) c->Transform(scale);
                    side.cap_curve[e] = std::move(c);
                }
            }
            wall.push_back(std::move(side));
        }
    }
    if (walls.front().empty()) return nullptr;
    const int capped = IsCapped();
    if (capped && ProfilesOriented(*this)) {
        if (capped & 1) AddCap(*brep, *this, 0, walls);
        if (capped & 2) AddCap(*brep, *this, 1, walls);
        if (capped == 3) brep->m_is_solid = m_bTransposed ? 2 : 1;
    }
    brep->SetTrimIsoFlags();
    brep->SetTrimTypeFlags();
    brep->RecomputeBoundingBox();
    ON_BoundingBox box = BoundingBox();
    if (box.IsValid() && brep->m_bbox.IsValid()) brep->m_bbox.Intersection(box);
    return made ? made.release() : brep;
}
