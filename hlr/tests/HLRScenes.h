#pragma once
// Scenes of boxes and cylinders for the hiding tests, and the brute-force visibility oracle.
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "ViewMatrices.h"
#include "kyhlr/HLRProjectedModel.h"
#include "kymodel/KymMesh.h"

namespace HLRTest {

using KyHLR::Polygon3D;

// Appends an axis-aligned box whose triangles run counter-clockwise seen from outside.
inline void addBox(Polygon3D& poly, std::array<double, 3> lo, std::array<double, 3> hi)
{
    auto const base = static_cast<std::int32_t>(poly.m_vertices.size());
    for (int k = 0; k < 8; ++k)
        poly.m_vertices.emplace_back(k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]);
    static int const quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto const& q : quads) {
        poly.m_triangles.push_back({base + q[0], base + q[1], base + q[2]});
        poly.m_triangles.push_back({base + q[0], base + q[2], base + q[3]});
    }
}

// A cylinder of radius r along z over [z0, z1], n sides starting at angle phase, capped.
inline void addCylinder(Polygon3D& p, double cx, double cy, double r, int n, double z0 = 0.0, double z1 = 1.0,
                        double phase = 0.0)
{
    auto const base = static_cast<std::int32_t>(p.m_vertices.size());
    for (int k = 0; k < n; ++k) {
        double const a = phase + 2 * M_PI * k / n;
        p.m_vertices.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), z0);
        p.m_vertices.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), z1);
    }
    p.m_vertices.emplace_back(cx, cy, z0);
    p.m_vertices.emplace_back(cx, cy, z1);
    std::int32_t const bottom = base + 2 * n, top = bottom + 1;
    for (int k = 0; k < n; ++k) {
        std::int32_t const a0 = base + 2 * k, a1 = a0 + 1, b0 = base + 2 * ((k + 1) % n), b1 = b0 + 1;
        p.m_triangles.push_back({a0, b0, b1});
        p.m_triangles.push_back({a0, b1, a1});
        p.m_triangles.push_back({bottom, b0, a0});
        p.m_triangles.push_back({top, a1, b1});
    }
}

// Solids that pass into each other, as the parts of real assemblies do (press fits, bolts in holes, clearances of
// zero), each its own triangle list: a bar through a plate, two boxes that overlap, a cylinder into a block.
enum class Overlap { BarThroughPlate, TwoBoxes, CylinderIntoBlock };

inline std::vector<Polygon3D> solidsInEachOther(Overlap which)
{
    std::vector<Polygon3D> out(2);
    switch (which) {
        case Overlap::BarThroughPlate:
            addBox(out[0], {-0.5, -0.5, 0.4}, {1.5, 1.5, 0.6});
            addBox(out[1], {0.35, 0.3, -0.6}, {0.65, 0.65, 1.4});
            break;
        case Overlap::TwoBoxes:
            addBox(out[0], {0, 0, 0}, {1, 1, 1});
            addBox(out[1], {0.4, 0.3, 0.5}, {1.6, 0.8, 1.4});
            break;
        case Overlap::CylinderIntoBlock:
            addBox(out[0], {-0.2, 0, 0}, {1.2, 1, 0.8});
            addCylinder(out[1], 0.5, 0.5, 0.3, 24, 0.4, 1.6);
            break;
    }
    return out;
}

// An eye over the scenes' centre along (0.1, 0.2, 1): the edges of the solids in each other run down into the faces
// that cover them.
inline constexpr std::array<double, 3> kFromAbove = {1.28, 2.06, 8.3};

// The solids in one triangle list.
inline Polygon3D joined(std::vector<Polygon3D> const& solids)
{
    Polygon3D p;
    for (Polygon3D const& s : solids) {
        auto const base = static_cast<std::int32_t>(p.m_vertices.size());
        p.m_vertices.insert(p.m_vertices.end(), s.m_vertices.begin(), s.m_vertices.end());
        for (auto const& t : s.m_triangles) p.m_triangles.push_back({base + t[0], base + t[1], base + t[2]});
    }
    return p;
}

// An n × n grid of vertices over [x0, x0 + size]², two triangles per cell, heights from height(x, y).
template <class Height>
Polygon3D gridMesh(int n, double x0, double size, Height height)
{
    Polygon3D p;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double const x = x0 + size * i / (n - 1), y = x0 + size * j / (n - 1);
            p.m_vertices.emplace_back(x, y, height(x, y));
        }
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            std::int32_t const a = j * n + i, b = a + 1, c = a + n + 1, d = a + n;
            p.m_triangles.push_back({a, b, c});
            p.m_triangles.push_back({a, c, d});
        }
    return p;
}

struct View {
    GLMatrix modelView, projection;
    double nearDepth, farDepth;
};

inline View orthographicView(std::array<double, 3> eye)
{
    double const target[3] = {0.5, 0.5, 0.5}, up[3] = {0, 0, 1};
    return {lookAt(eye.data(), target, up), ortho(-3, 3, -3, 3, 0.5, 40), 0.5, 40};
}

inline View perspectiveView(std::array<double, 3> eye)
{
    double const target[3] = {0.5, 0.5, 0.5}, up[3] = {0, 0, 1};
    return {lookAt(eye.data(), target, up), frustum(-0.4, 0.4, -0.4, 0.4, 1.0, 40), 1.0, 40};
}

// One run of the projected model: build, then the hiding pass.
struct HidingRun {
    HidingRun(Polygon3D const& poly, View const& view, double creaseDegrees = 135.0)
        : projector(view.modelView.m, view.projection.m, view.nearDepth, view.farDepth)
    {
        model.build(poly);
        projected.set(model, projector, creaseDegrees * M_PI / 180.0, false, 800);
        projected.build();
        projected.execute();
    }
    KyHLR::HLRModel model;
    KyHLR::HLRProjector projector;
    KyHLR::HLRProjectedModel projected;
};

struct Vec3 {
    double x, y, z;
    Vec3 operator-(Vec3 const& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator+(Vec3 const& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
};
inline double dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline Vec3 toView(View const& v, Vec3 p)
{
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] =
            v.modelView.at(i, 0) * p.x + v.modelView.at(i, 1) * p.y + v.modelView.at(i, 2) * p.z + v.modelView.at(i, 3);
    return {r[0], r[1], r[2]};
}

// Is the view point x hidden by a triangle of the polygon? The ray goes from x to the eye (perspective) or along +z
// (orthographic). Unknown when a hit lies near a triangle's border or near x itself.
enum class Seen { Visible, Hidden, Unknown };

inline Seen oracle(Polygon3D const& poly, View const& view, bool orthographic, Vec3 x)
{
    Vec3 const dir = orthographic ? Vec3{0, 0, 1} : x * -1.0;
    double const reach = orthographic ? std::numeric_limits<double>::infinity() : 1.0;
    bool hidden = false;
    for (auto const& t : poly.m_triangles) {
        Vec3 p[3];
        for (int c = 0; c < 3; ++c) {
            auto const& w = poly.m_vertices[static_cast<std::size_t>(t[c])];
            p[c] = toView(view, {w.x, w.y, w.z});
        }
        Vec3 const e1 = p[1] - p[0], e2 = p[2] - p[0];
        Vec3 const h = cross(dir, e2);
        double const a = dot(e1, h);
        if (std::fabs(a) < 1e-14) continue;
        Vec3 const s = x - p[0];
        double const u = dot(s, h) / a;
        Vec3 const q = cross(s, e1);
        double const v = dot(dir, q) / a;
        double const lambda = dot(e2, q) / a;
        double const w = 1 - u - v;
        double const border = std::min({u, v, w});
        double const scale = orthographic ? 1.0 : std::sqrt(dot(x, x));
        if (border < -1e-7) continue;
        if (lambda * scale < 1e-3 || lambda > reach) continue;  // at x itself, or beyond the eye
        if (border < 1e-7) return Seen::Unknown;
        hidden = true;
    }
    return hidden ? Seen::Hidden : Seen::Visible;
}

// The polygon as a mesh primitive, with the same points and triangles.
inline boost::intrusive_ptr<Ky::KyaMesh> meshOf(Polygon3D const& p)
{
    boost::intrusive_ptr<Ky::KyaMesh> mesh(new Ky::KyaMesh);
    mesh->SetVertexArray(std::make_shared<Ky::KyaMeshPrimitive::VertexArray>(p.m_vertices));
    auto triangles = std::make_shared<Ky::KyaMeshPrimitive::TriangleArray>();
    for (auto const& t : p.m_triangles)
        triangles->push_back(
            {{static_cast<std::size_t>(t[0]), static_cast<std::size_t>(t[1]), static_cast<std::size_t>(t[2])}});
    mesh->SetVertexIndexArray(triangles);
    return mesh;
}

inline bool hiddenAt(KyHLR::HLRProjectedTriangleEdge const& e, double t)
{
    if (e.isAllHidden()) return true;
    for (auto const& i : e.hiddenIntervals().intervals())
        if (t >= i.start && t <= i.end) return true;
    return false;
}

inline bool nearAnIntervalEnd(KyHLR::HLRProjectedTriangleEdge const& e, double t, double margin)
{
    for (auto const& i : e.hiddenIntervals().intervals())
        if (std::fabs(t - i.start) < margin || std::fabs(t - i.end) < margin) return true;
    return false;
}

}  // namespace HLRTest
