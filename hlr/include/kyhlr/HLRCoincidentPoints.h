#pragma once
// Finds the points of one mesh part that stand for one point of the shape: meshes store a point twice at the poles
// of a sphere, along the seams of render meshes and along the face borders of a body, and a triangle model that
// shared vertices by index alone would make boundary edges there. The triangle model asks it once per part.
#include <cstdint>
#include <vector>

#include <KyaMeshPrimitive.h>

namespace KyHLR {

class HLRCoincidentPoints {
public:
    // Points closer than this fraction of the diagonal of the box of a part's used points are one point. Noise of
    // a tessellator's arithmetic is far below it and the finest real detail far above.
    static constexpr double kRelativeDistance = 1e-9;

    // For every point of the array, the point that stands for it: the first (lowest index) used point within the
    // merge distance of it that stands for itself, or the point itself. Points no triangle uses, and points with a
    // coordinate that is not finite, stand for themselves. The result depends on the arrays alone; the reference
    // stays valid until the next call.
    std::vector<std::uint32_t> const& representatives(Ky::KyaMeshPrimitive::VertexArray const& points,
                                                      Ky::KyaMeshPrimitive::TriangleArray const& triangles);

private:
    struct Cell {
        std::int32_t x, y, z;
        std::uint32_t first;  // the last representative entered in the cell, or none
    };

    Cell* find(std::int32_t x, std::int32_t y, std::int32_t z);

    std::vector<std::uint32_t> m_representatives;
    std::vector<std::uint32_t> m_next;  // the representative entered before this one in its cell
    std::vector<Cell> m_cells;          // open addressing, a power of two long
    std::vector<unsigned char> m_used;
};

}  // namespace KyHLR
