#pragma once
// Meshes that store a point of the shape more than once, as render meshes and body tessellations do.
#include <cmath>
#include <map>

#include "kyhlr/HLRRecords.h"

namespace HLRTest {

// A UV sphere as render meshes store it (the project's sample among them): rings of points from pole to pole, each
// pole stored once per segment with the noise of its sine, the pole triangles each on their own copy.
inline KyHLR::Polygon3D uvSphere(ON_3dPoint centre, double radius, int rings, int segments)
{
    KyHLR::Polygon3D p;
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j < segments; ++j) {
            double const v = M_PI * i / rings, u = 2 * M_PI * j / segments;
            p.m_vertices.push_back(
                centre + radius * ON_3dVector(std::sin(v) * std::cos(u), std::sin(v) * std::sin(u), std::cos(v)));
        }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            std::int32_t const a = i * segments + j, b = i * segments + (j + 1) % segments, c = b + segments,
                               d = a + segments;
            if (i != rings - 1) p.m_triangles.push_back({a, d, c});
            if (i != 0) p.m_triangles.push_back({a, i == rings - 1 ? d : c, b});
        }
    return p;
}

// The same triangles with every run of `perFace` triangles on its own copies of its corners, as a body's faces
// meshed one by one store their borders; each copy after the first is moved by `noise` along x.
inline KyHLR::Polygon3D facesApart(KyHLR::Polygon3D const& in, std::size_t perFace, double noise)
{
    KyHLR::Polygon3D out;
    std::map<std::int32_t, int> copies;
    for (std::size_t first = 0; first < in.m_triangles.size(); first += perFace) {
        std::map<std::int32_t, std::int32_t> own;
        for (std::size_t t = first; t < std::min(first + perFace, in.m_triangles.size()); ++t) {
            std::array<std::int32_t, 3> corners{};
            for (int c = 0; c < 3; ++c) {
                std::int32_t const i = in.m_triangles[t][c];
                auto [at, added] = own.try_emplace(i, static_cast<std::int32_t>(out.m_vertices.size()));
                if (added)
                    out.m_vertices.push_back(in.m_vertices[static_cast<std::size_t>(i)] +
                                             ON_3dVector(noise * copies[i]++, 0, 0));
                corners[c] = at->second;
            }
            out.m_triangles.push_back(corners);
        }
    }
    return out;
}

}  // namespace HLRTest
