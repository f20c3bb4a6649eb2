#pragma once
// Octant arrays for the octree tests, built by hand or from a dense field.
#include <kyvoxel/KyaOctreeVoxel.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace KyOctreeTest {

using Ky::Stored::Octant;

inline std::int32_t Code(float value)
{
    std::int32_t code;
    std::memcpy(&code, &value, sizeof code);
    return code;
}

inline Ky::Stored::OctreeParamter Param(float size = 2.0f)
{
    Ky::Stored::OctreeParamter p;
    p.m_centerX = p.m_centerY = p.m_centerZ = 1.0f;
    p.m_sizeX = size;
    p.m_sizeY = 2 * size;
    p.m_sizeZ = 3 * size;
    return p;
}

// Root (code -1) with child k at octant 1 + k valued k; the listed octants blank.
inline std::vector<Octant> NineOctants(std::initializer_list<int> blanks = {})
{
    std::vector<Octant> octants{Octant(-1)};
    for (int k = 0; k < 8; ++k) octants.emplace_back(Code(float(k)));
    for (int b : blanks) octants[b] = Octant(Octant::c_blank_id);
    return octants;
}

// A cubic field of side 2^depth (x fastest) turned into octants, uniform blocks merged.
inline std::vector<Octant> OctantsOfField(const std::vector<float>& field, unsigned depth)
{
    const std::size_t n = std::size_t(1) << depth;
    std::vector<Octant> octants(1);
    std::function<void(std::size_t, std::size_t, std::size_t, std::size_t, std::size_t)> fill =
        [&](std::size_t index, std::size_t x0, std::size_t y0, std::size_t z0, std::size_t size) {
            const float first = field[x0 + n * (y0 + n * z0)];
            bool uniform = true;
            for (std::size_t z = z0; z < z0 + size && uniform; ++z)
                for (std::size_t y = y0; y < y0 + size && uniform; ++y)
                    for (std::size_t x = x0; x < x0 + size && uniform; ++x)
                        uniform = field[x + n * (y + n * z)] == first;
            if (uniform) {
                octants[index] = Octant(Code(first));
                return;
            }
            const std::size_t child = octants.size();
            octants.resize(child + 8);
            octants[index] = Octant(-static_cast<int>(child));
            const std::size_t h = size / 2;
            for (std::size_t c = 0; c < 8; ++c)
                fill(child + c, x0 + (c & 1) * h, y0 + ((c >> 1) & 1) * h, z0 + ((c >> 2) & 1) * h, h);
        };
    fill(0, 0, 0, 0, n);
    return octants;
}

}  // namespace KyOctreeTest
