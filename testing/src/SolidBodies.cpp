#include "kytest/SolidBodies.h"

#include <kymodel/KymFace.h>
#include <opennurbs.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace KyTest {

namespace {

using boost::intrusive_ptr;

template <class Curve>
std::shared_ptr<ON_NurbsCurve> Nurbs(const Curve& curve)
{
    auto nurbs = std::make_shared<ON_NurbsCurve>();
    curve.GetNurbForm(*nurbs);
    return nurbs;
}

std::shared_ptr<ON_NurbsCurve> UVLine(double u0, double v0, double u1, double v1)
{
    return Nurbs(ON_LineCurve(ON_2dPoint(u0, v0), ON_2dPoint(u1, v1)));
}

std::shared_ptr<ON_NurbsCurve> CircleCurve(const ON_3dPoint& center, double radius)
{
    return Nurbs(ON_ArcCurve(ON_Circle(center, radius)));
}

// The bilinear patch with P(u, v) = p00 + u * du + v * dv over [0, |du|] x [0, |dv|], du and dv unit length scaled.
std::shared_ptr<ON_NurbsSurface> Plane(const ON_3dPoint& p00, const ON_3dVector& du, const ON_3dVector& dv)
{
    auto s = std::make_shared<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    s->SetKnot(0, 0, 0.0);
    s->SetKnot(0, 1, du.Length());
    s->SetKnot(1, 0, 0.0);
    s->SetKnot(1, 1, dv.Length());
    s->SetCV(0, 0, p00);
    s->SetCV(1, 0, p00 + du);
    s->SetCV(0, 1, p00 + dv);
    s->SetCV(1, 1, p00 + du + dv);
    return s;
}

std::shared_ptr<ON_NurbsSurface> Revolve(const ON_Curve& profile, const ON_3dPoint& axisPoint)
{
    ON_RevSurface rev;
    rev.Create(profile.DuplicateCurve(), ON_Line(axisPoint, axisPoint + ON_3dVector(0, 0, 1)));
    auto s = std::make_shared<ON_NurbsSurface>();
    rev.GetNurbForm(*s);
    return s;
}

struct Trim {
    std::shared_ptr<ON_NurbsCurve> uv;
    int edge = -1;  // -1: a collapsed side (a pole)
};

class Builder {
public:
    explicit Builder(Ky::KymModel& model) : m_model(model), m_body(model.Create<Ky::KymBody>()) {}

    intrusive_ptr<Ky::KymVertex> VertexAt(const ON_3dPoint& p)
    {
        for (const auto& v : m_vertices)
            if (v->GetPoint().DistanceTo(p) < 1e-9 * (1.0 + p.DistanceTo(ON_3dPoint::Origin))) return v;
        m_vertices.push_back(m_model.Create<Ky::KymVertex>());
        m_vertices.back()->SetPoint(p);
        return m_vertices.back();
    }

    void DefineEdge(int id, std::shared_ptr<ON_NurbsCurve> geometry)
    {
        auto edge = m_model.Create<Ky::KymEdge>();
        edge->SetVertex(0, VertexAt(geometry->PointAtStart()));
        edge->SetVertex(1, VertexAt(geometry->PointAtEnd()));
        auto curve = m_model.Create<Ky::KymCurve>();
        curve->SetPrimitive(geometry);
        edge->SetCurve(curve);
        m_edges[id] = {edge, geometry};
    }

    // A straight edge between two points, made on its first use.
    int LineEdge(const ON_3dPoint& a, const ON_3dPoint& b)
    {
        const auto va = VertexAt(a), vb = VertexAt(b);
        const std::pair<Ky::KymVertex*, Ky::KymVertex*> key(std::min(va.get(), vb.get()), std::max(va.get(), vb.get()));
        const auto it = m_lines.find(key);
        if (it != m_lines.end()) return it->second;
        const int id = 100000 + static_cast<int>(m_lines.size());
        DefineEdge(id, Nurbs(ON_LineCurve(a, b)));
        m_lines[key] = id;
        return id;
    }

    // outward: the direction the face must face at a point of it.
    void AddFace(std::shared_ptr<ON_NurbsSurface> surface, const std::vector<std::vector<Trim>>& loops,
                 const std::function<ON_3dVector(const ON_3dPoint&)>& outward)
    {
        auto face = m_model.Create<Ky::KymFace>();
        auto shape = m_model.Create<Ky::KymSurface>();
        shape->SetPrimitive(surface);
        face->SetSurface(shape);
        for (const auto& trims : loops) {
            auto loop = m_model.Create<Ky::KymLoop>();
            for (const Trim& trim : trims) {
                auto tedge = m_model.Create<Ky::KymTEdge>();
                auto uv = m_model.Create<Ky::KymUVCurve>();
                uv->SetPrimitive(trim.uv);
                tedge->SetUVCurve(uv);
                if (trim.edge < 0) {
                    tedge->SetDegenerate(true);
                } else {
                    const auto& [edge, geometry] = m_edges.at(trim.edge);
                    tedge->SetEdge(edge);
                    tedge->SetReverse3D(RunsAgainst(*surface, *trim.uv, *geometry));
                }
                loop->AddTEdge(tedge);
            }
            face->AddLoop(loop);
        }
        m_body->AddShape(face);
        const ON_Interval du = surface->Domain(0), dv = surface->Domain(1);
        const double u = du.ParameterAt(0.37), v = dv.ParameterAt(0.41);
        if (ON_DotProduct(surface->NormalAt(u, v), outward(surface->PointAt(u, v))) < 0.0) face->Reverse();
    }

    intrusive_ptr<Ky::KymBody> Body() const { return m_body; }

private:
    // Whether the trim, mapped through the surface, runs against the edge curve.
    static bool RunsAgainst(const ON_Surface& s, const ON_Curve& uv, const ON_Curve& edge)
    {
        const auto at = [&](double f) {
            const ON_3dPoint p = uv.PointAt(uv.Domain().ParameterAt(f));
            return s.PointAt(p.x, p.y);
        };
        const ON_Interval d = edge.Domain();
        if (edge.PointAtStart().DistanceTo(edge.PointAtEnd()) > 1e-9) {
            const ON_3dPoint start = at(0.0);
            return start.DistanceTo(edge.PointAtEnd()) < start.DistanceTo(edge.PointAtStart());
        }
        const ON_3dPoint q = at(0.25);
        return q.DistanceTo(edge.PointAt(d.ParameterAt(0.75))) < q.DistanceTo(edge.PointAt(d.ParameterAt(0.25)));
    }

    Ky::KymModel& m_model;
    intrusive_ptr<Ky::KymBody> m_body;
    std::vector<intrusive_ptr<Ky::KymVertex>> m_vertices;
    std::map<int, std::pair<intrusive_ptr<Ky::KymEdge>, std::shared_ptr<ON_NurbsCurve>>> m_edges;
    std::map<std::pair<Ky::KymVertex*, Ky::KymVertex*>, int> m_lines;
};

// The four trims of a whole rectangular domain, counter-clockwise, with their edges.
std::vector<Trim> DomainLoop(const ON_NurbsSurface& s, int bottom, int right, int top, int left)
{
    const ON_Interval du = s.Domain(0), dv = s.Domain(1);
    return {{UVLine(du[0], dv[0], du[1], dv[0]), bottom},
            {UVLine(du[1], dv[0], du[1], dv[1]), right},
            {UVLine(du[1], dv[1], du[0], dv[1]), top},
            {UVLine(du[0], dv[1], du[0], dv[0]), left}};
}

double BoxDistance(const ON_3dPoint& p, const ON_3dPoint& lo, const ON_3dPoint& hi)
{
    // Signed distance of an axis-aligned box.
    double q[3], outside = 0.0, inside = -1e300;
    for (int i = 0; i < 3; ++i) {
        const double c = 0.5 * (lo[i] + hi[i]), h = 0.5 * (hi[i] - lo[i]);
        q[i] = std::abs(p[i] - c) - h;
        outside += std::max(q[i], 0.0) * std::max(q[i], 0.0);
        inside = std::max(inside, q[i]);
    }
    return std::sqrt(outside) + std::min(inside, 0.0);
}

// The six faces of a box, with the inner loops of holes through its z faces.
void AddBoxFaces(Builder& b, const ON_3dPoint& o, const ON_3dVector& s, const std::vector<Hole>& holes,
                 const std::vector<int>& bottomHoleEdges, const std::vector<int>& topHoleEdges)
{
    const ON_3dVector ex(s.x, 0, 0), ey(0, s.y, 0), ez(0, 0, s.z);
    const ON_3dPoint center = o + 0.5 * s;
    struct FaceDef {
        ON_3dPoint p00;
        ON_3dVector du, dv;
        int holeSide;  // -1 none, 0 bottom, 1 top
    };
    const FaceDef defs[6] = {{o, ex, ey, 0},       {o + ez, ex, ey, 1}, {o, ex, ez, -1},
                             {o + ey, ex, ez, -1}, {o, ey, ez, -1},     {o + ex, ey, ez, -1}};
    for (const FaceDef& f : defs) {
        auto surface = Plane(f.p00, f.du, f.dv);
        const double L1 = f.du.Length(), L2 = f.dv.Length();
        const ON_3dPoint c00 = f.p00, c10 = f.p00 + f.du, c11 = f.p00 + f.du + f.dv, c01 = f.p00 + f.dv;
        std::vector<std::vector<Trim>> loops{{{UVLine(0, 0, L1, 0), b.LineEdge(c00, c10)},
                                              {UVLine(L1, 0, L1, L2), b.LineEdge(c10, c11)},
                                              {UVLine(L1, L2, 0, L2), b.LineEdge(c11, c01)},
                                              {UVLine(0, L2, 0, 0), b.LineEdge(c01, c00)}}};
        if (f.holeSide >= 0)
            for (std::size_t h = 0; h < holes.size(); ++h) {
                auto circle = CircleCurve(ON_3dPoint(holes[h].x, holes[h].y, 0), holes[h].radius);
                circle->Reverse();
                loops.push_back({{circle, (f.holeSide ? topHoleEdges : bottomHoleEdges)[h]}});
            }
        b.AddFace(surface, loops, [center, f](const ON_3dPoint& p) {
            const ON_3dVector n = ON_CrossProduct(f.du, f.dv);
            return ON_DotProduct(n, p - center) >= 0 ? n : -n;
        });
    }
}

// The side of a cylinder about a z axis through (cx, cy), from z0 to z1, with its seam; edges bottom and top given.
void AddCylinderSide(Builder& b, const ON_3dPoint& axis, double r, double z0, double z1, int bottom, int top, int seam,
                     bool outwardFromAxis)
{
    const ON_LineCurve profile(ON_3dPoint(axis.x + r, axis.y, z0), ON_3dPoint(axis.x + r, axis.y, z1));
    auto surface = Revolve(profile, ON_3dPoint(axis.x, axis.y, z0));
    b.DefineEdge(seam, Nurbs(profile));
    b.AddFace(surface, {DomainLoop(*surface, bottom, seam, top, seam)}, [axis, outwardFromAxis](const ON_3dPoint& p) {
        const ON_3dVector radial(p.x - axis.x, p.y - axis.y, 0);
        return outwardFromAxis ? radial : -radial;
    });
}

}  // namespace

SolidBody MakeBoxSolid(Ky::KymModel& model, const ON_3dPoint& o, const ON_3dVector& s)
{
    Builder b(model);
    AddBoxFaces(b, o, s, {}, {}, {});
    SolidBody solid;
    solid.name = "box";
    solid.body = b.Body();
    solid.size = std::max({s.x, s.y, s.z});
    const ON_3dPoint hi = o + s;
    solid.distance = [o, hi](const ON_3dPoint& p) { return std::abs(BoxDistance(p, o, hi)); };
    solid.area = 2.0 * (s.x * s.y + s.y * s.z + s.z * s.x);
    solid.areaChecked = true;
    return solid;
}

SolidBody MakeCylinderSolid(Ky::KymModel& model, const ON_3dPoint& base, double r, double h)
{
    Builder b(model);
    enum { Bottom, Top, Seam };
    b.DefineEdge(Bottom, CircleCurve(base, r));
    b.DefineEdge(Top, CircleCurve(base + ON_3dVector(0, 0, h), r));
    AddCylinderSide(b, base, r, base.z, base.z + h, Bottom, Top, Seam, true);
    const double e = 1.1 * r;
    for (int side = 0; side < 2; ++side) {
        const double z = base.z + side * h;
        auto surface = Plane(ON_3dPoint(base.x - e, base.y - e, z), ON_3dVector(2 * e, 0, 0), ON_3dVector(0, 2 * e, 0));
        b.AddFace(surface, {{{CircleCurve(ON_3dPoint(e, e, 0), r), side ? Top : Bottom}}},
                  [side](const ON_3dPoint&) { return ON_3dVector(0, 0, side ? 1.0 : -1.0); });
    }
    SolidBody solid;
    solid.name = "cylinder";
    solid.body = b.Body();
    solid.size = std::max(2 * r, h);
    solid.distance = [base, r, h](const ON_3dPoint& p) {
        const double dr = std::hypot(p.x - base.x, p.y - base.y) - r;
        const double dz = std::abs(p.z - (base.z + 0.5 * h)) - 0.5 * h;
        const double outside = std::hypot(std::max(dr, 0.0), std::max(dz, 0.0));
        return std::abs(outside + std::min(std::max(dr, dz), 0.0));
    };
    solid.area = 2.0 * ON_PI * r * h + 2.0 * ON_PI * r * r;
    solid.radius = r;
    solid.areaChecked = true;
    return solid;
}

SolidBody MakeSphereSolid(Ky::KymModel& model, const ON_3dPoint& c, double r)
{
    Builder b(model);
    enum { Seam };
    ON_Plane plane(c, ON_3dVector(0, 0, -1), ON_3dVector(1, 0, 0));
    const ON_ArcCurve profile(ON_Arc(ON_Circle(plane, r), ON_PI));
    auto surface = Revolve(profile, c);
    b.DefineEdge(Seam, Nurbs(profile));
    b.AddFace(surface, {DomainLoop(*surface, -1, Seam, -1, Seam)}, [c](const ON_3dPoint& p) { return p - c; });
    SolidBody solid;
    solid.name = "sphere";
    solid.body = b.Body();
    solid.size = 2 * r;
    solid.distance = [c, r](const ON_3dPoint& p) { return std::abs(p.DistanceTo(c) - r); };
    solid.area = 4.0 * ON_PI * r * r;
    solid.radius = r;
    solid.areaChecked = true;
    return solid;
}

SolidBody MakeTorusSolid(Ky::KymModel& model, const ON_3dPoint& c, double R, double r)
{
    Builder b(model);
    enum { Ring, Profile };
    const ON_Plane profilePlane(c + ON_3dVector(R, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1));
    const ON_ArcCurve profile{ON_Circle(profilePlane, r)};
    auto surface = Revolve(profile, c);
    b.DefineEdge(Ring, CircleCurve(c, R + r));
    b.DefineEdge(Profile, Nurbs(profile));
    b.AddFace(surface, {DomainLoop(*surface, Ring, Profile, Ring, Profile)}, [c, R](const ON_3dPoint& p) {
        ON_3dVector radial(p.x - c.x, p.y - c.y, 0);
        radial.Unitize();
        return p - (c + R * radial);
    });
    SolidBody solid;
    solid.name = "torus";
    solid.body = b.Body();
    solid.size = 2 * (R + r);
    solid.distance = [c, R, r](const ON_3dPoint& p) {
        return std::abs(std::hypot(std::hypot(p.x - c.x, p.y - c.y) - R, p.z - c.z) - r);
    };
    solid.area = 4.0 * ON_PI * ON_PI * R * r;
    solid.radius = r;
    return solid;
}

SolidBody MakeBoxWithHolesSolid(Ky::KymModel& model, const ON_3dPoint& o, const ON_3dVector& s,
                                const std::vector<Hole>& holes)
{
    Builder b(model);
    std::vector<int> bottom, top;
    for (std::size_t h = 0; h < holes.size(); ++h) {
        const ON_3dPoint axis(o.x + holes[h].x, o.y + holes[h].y, o.z);
        bottom.push_back(static_cast<int>(3 * h));
        top.push_back(static_cast<int>(3 * h + 1));
        b.DefineEdge(bottom.back(), CircleCurve(axis, holes[h].radius));
        b.DefineEdge(top.back(), CircleCurve(axis + ON_3dVector(0, 0, s.z), holes[h].radius));
        AddCylinderSide(b, axis, holes[h].radius, o.z, o.z + s.z, bottom.back(), top.back(),
                        static_cast<int>(3 * h + 2), false);
    }
    AddBoxFaces(b, o, s, holes, bottom, top);
    SolidBody solid;
    solid.name = "box with holes";
    solid.body = b.Body();
    solid.size = std::max({s.x, s.y, s.z});
    const ON_3dPoint hi = o + s;
    solid.distance = [o, hi, holes](const ON_3dPoint& p) {
        double d = BoxDistance(p, o, hi);
        for (const Hole& h : holes) d = std::max(d, h.radius - std::hypot(p.x - o.x - h.x, p.y - o.y - h.y));
        return std::abs(d);
    };
    double area = 2.0 * (s.x * s.y + s.y * s.z + s.z * s.x);
    for (const Hole& h : holes) area += 2.0 * ON_PI * h.radius * s.z - 2.0 * ON_PI * h.radius * h.radius;
    solid.area = area;
    for (const Hole& h : holes) solid.radius = solid.radius > 0 ? std::min(solid.radius, h.radius) : h.radius;
    return solid;
}

std::vector<SolidBody> MakeSolidSet(Ky::KymModel& model, double size, const ON_3dVector& offset)
{
    const ON_3dPoint o = ON_3dPoint::Origin + offset;
    std::vector<SolidBody> set;
    set.push_back(MakeBoxSolid(model, o, ON_3dVector(size, 0.6 * size, 0.3 * size)));
    set.push_back(MakeCylinderSolid(model, o + ON_3dVector(2 * size, 0, 0), 0.4 * size, size));
    set.push_back(MakeSphereSolid(model, o + ON_3dVector(4 * size, 0, 0), 0.5 * size));
    set.push_back(MakeTorusSolid(model, o + ON_3dVector(6 * size, 0, 0), 0.35 * size, 0.15 * size));
    set.push_back(
        MakeBoxWithHolesSolid(model, o + ON_3dVector(8 * size, 0, 0), ON_3dVector(size, 0.7 * size, 0.4 * size),
                              {{0.25 * size, 0.35 * size, 0.12 * size}, {0.7 * size, 0.3 * size, 0.15 * size}}));
    return set;
}

}  // namespace KyTest
