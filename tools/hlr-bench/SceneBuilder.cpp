#include "SceneBuilder.h"

#include <cmath>
#include <cstdint>

namespace HLRBench {

namespace {

using KyHLR::Polygon3D;

std::int32_t addVertex(Polygon3D& p, double x, double y, double z)
{
    p.m_vertices.emplace_back(x, y, z);
    return static_cast<std::int32_t>(p.m_vertices.size() - 1);
}

// A surface of revolution about z through the centre: rings of n points from profile(v) = (radius, height).
template <class Profile>
void addRevolved(Polygon3D& p, double cx, double cy, int rings, int n, Profile profile)
{
    std::int32_t const base = static_cast<std::int32_t>(p.m_vertices.size());
    for (int j = 0; j <= rings; ++j) {
        auto const [r, z] = profile(static_cast<double>(j) / rings);
        for (int i = 0; i < n; ++i) {
            double const a = 2 * M_PI * i / n;
            addVertex(p, cx + r * std::cos(a), cy + r * std::sin(a), z);
        }
    }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < n; ++i) {
            std::int32_t const a = base + j * n + i, b = base + j * n + (i + 1) % n, c = b + n, d = a + n;
            p.m_triangles.push_back({a, b, c});
            p.m_triangles.push_back({a, c, d});
        }
    // Caps close the bottom and top rings.
    std::int32_t const bottom = addVertex(p, cx, cy, profile(0.0).second);
    std::int32_t const top = addVertex(p, cx, cy, profile(1.0).second);
    for (int i = 0; i < n; ++i) {
        std::int32_t const a = base + i, b = base + (i + 1) % n;
        p.m_triangles.push_back({bottom, b, a});
        p.m_triangles.push_back({top, base + rings * n + i, base + rings * n + (i + 1) % n});
    }
}

// A box subdivided k × k on each side.
void addBox(Polygon3D& p, double x0, double y0, double s, int k)
{
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            std::int32_t const base = static_cast<std::int32_t>(p.m_vertices.size());
            for (int j = 0; j <= k; ++j)
                for (int i = 0; i <= k; ++i) {
                    double c[3];
                    c[axis] = side * s;
                    c[(axis + 1) % 3] = s * i / k;
                    c[(axis + 2) % 3] = s * j / k;
                    addVertex(p, x0 + c[0], y0 + c[1], c[2]);
                }
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) {
                    std::int32_t const a = base + j * (k + 1) + i, b = a + 1, c = b + k + 1, d = a + k + 1;
                    if (side) {
                        p.m_triangles.push_back({a, b, c});
                        p.m_triangles.push_back({a, c, d});
                    } else {
                        p.m_triangles.push_back({a, c, b});
                        p.m_triangles.push_back({a, d, c});
                    }
                }
        }
}

}  // namespace

Polygon3D buildScene(long targetTriangles)
{
    // About 2000 triangles per solid; the grid spacing makes neighbours overlap a little.
    long const solids = std::max(1L, targetTriangles / 2000);
    int const side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(solids))));
    Polygon3D p;
    long made = 0;
    for (int gy = 0; gy < side && made < solids; ++gy)
        for (int gx = 0; gx < side && made < solids; ++gx, ++made) {
            double const x = gx * 0.9, y = gy * 0.9;
            switch (made % 3) {
                case 0:
                    addBox(p, x, y, 1.0, 13);
                    break;
                case 1:
                    addRevolved(p, x + 0.5, y + 0.5, 31, 32, [](double v) {
                        double const phi = M_PI * (v - 0.5);
                        return std::pair{0.55 * std::cos(phi), 0.5 + 0.55 * std::sin(phi)};
                    });
                    break;
                default:
                    addRevolved(p, x + 0.5, y + 0.5, 15, 64, [](double v) { return std::pair{0.5, v}; });
                    break;
            }
        }
    return p;
}

}  // namespace HLRBench
