#pragma once
// Finds the points of one mesh part that stand for one point of the shape: meshes store a point twice at the poles
// of a sphere, along the seams of render meshes and along the face borders of a body, and a triangle model that
// shared vertices by index alone would make boundary edges there. The triangle model asks it once per part.
#include <cstdint>
#include <utility>
#include <vector>

#include <KyaMeshPrimitive.h>

namespace KyHLR {

class HLRCoincidentPoints {
public:
    // Points closer than this fraction of the diagonal of the box of a part's used points are one point. Noise of
    // a tessellator's arithmetic is far below it and the finest real detail far above.
    static constexpr double kRelativeDistance = 1e-9;

    // For every point of the array, the point that stands for it: of the used points joined to it by steps shorter
    // than the merge distance, the first (lowest index). Points no triangle uses, and points with a coordinate that
    // is not finite, stand for themselves. The result depends on the arrays alone; the reference stays valid until
    // the next call. Time: about linear in the number of points.
    std::vector<std::uint32_t> const& representatives(Ky::KyaMeshPrimitive::VertexArray const& points,
                                                      Ky::KyaMeshPrimitive::TriangleArray const& triangles);

private:
    std::uint32_t root(std::uint32_t i);
    void join(std::uint32_t a, std::uint32_t b);
    void joinWithinGroup(Ky::KyaMeshPrimitive::VertexArray const& points, std::uint64_t const* begin,
                         std::uint64_t const* end, double distance);

    std::vector<std::uint32_t> m_representatives;         // a forest while joining, its roots at the end
    std::vector<std::uint64_t> m_keys, m_scratch;         // cell hash above, point index below
    std::vector<std::pair<double, std::uint32_t>> m_byX;  // a crowded group in x order
    std::vector<unsigned char> m_used;                    // used, and near which cell sides
};

}  // namespace KyHLR
