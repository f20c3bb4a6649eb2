// The lines along which the mid-planes of every inner cell cut it into eight.
#include <kymodel/KymIVoxel.h>

#include <algorithm>

#include "OctreeSupport.h"
#include "kyvoxel/KyaOctreeVoxel.h"

namespace Ky {

// Builds the segments that show how inner octree cells are split, then places them on a voxel box.
// CreateOctreeLines works in units of one cell at the requested depth. GetOctreeLines keeps that
// unplaced list per depth in m_lineCache and maps a copy through the owner's origin and edge
// vectors on each call, so a moved owner needs no new list.
std::vector<ON_Line> KyaOctreeVoxel::CreateOctreeLines(const OptDepth& depth) const
{
    const unsigned d = depth ? *depth : m_depthMax;
    std::vector<ON_Line> lines;
    // Cells at depth 8 or deeper are drawn undivided.
    const unsigned limit = std::min(d, 8u);
    for (const OctreeNode& node : m_nodes) {
        if (node.code >= 0 || node.depth >= limit) continue;
        // A node's coordinates count cells of its own depth. With d = 5 and node.depth = 3, s is
        // 2, so cell x = 3 starts at 12 and is 4 wide. The limit keeps s at 1 or more, so h is a
        // whole number.
        const unsigned s = d - node.depth;
        const detail::MortonCell c = detail::MortonDecode(node.morton);
        const double x = double(c.x << s), y = double(c.y << s), z = double(c.z << s);
        const double size = double(std::uint64_t(1) << s), h = size / 2;
        const auto alongX = [&](double py, double pz) {
            lines.emplace_back(ON_3dPoint(x, py, pz), ON_3dPoint(x + size, py, pz));
        };
        const auto alongY = [&](double px, double pz) {
            lines.emplace_back(ON_3dPoint(px, y, pz), ON_3dPoint(px, y + size, pz));
        };
        const auto alongZ = [&](double px, double py) {
            lines.emplace_back(ON_3dPoint(px, py, z), ON_3dPoint(px, py, z + size));
        };
        // Five lines per direction: four halve the faces and the third runs through the centre, 15
        // per cell.
        alongX(y + h, z), alongX(y, z + h), alongX(y + h, z + h), alongX(y + size, z + h), alongX(y + h, z + size);
        alongY(x, z + h), alongY(x + h, z), alongY(x + h, z + h), alongY(x + h, z + size), alongY(x + size, z + h);
        alongZ(x + h, y), alongZ(x, y + h), alongZ(x + h, y + h), alongZ(x + size, y + h), alongZ(x + h, y + size);
    }
    return lines;
}

std::vector<ON_Line> KyaOctreeVoxel::GetOctreeLines(boost::intrusive_ptr<const KymIVoxel> owner, const OptDepth& depth)
{
    const unsigned char d = depth ? *depth : m_depthMax;
    auto cached = m_lineCache.find(d);
    if (cached == m_lineCache.end()) cached = m_lineCache.emplace(d, CreateOctreeLines(depth)).first;
    std::vector<ON_Line> lines = cached->second;
    if (lines.empty()) return lines;
    // Dividing by the shape at d makes coordinate sx land on the end of the owner's X vector.
    const auto [sx, sy, sz] = VoxelShape(d);
    const ON_3dPoint origin = owner->GetOrigin();
    const ON_3dVector ux = owner->GetVectorX() / double(sx), uy = owner->GetVectorY() / double(sy),
                      uz = owner->GetVectorZ() / double(sz);
    const auto place = [&](const ON_3dPoint& p) { return origin + p.x * ux + p.y * uy + p.z * uz; };
    for (ON_Line& line : lines) line = ON_Line(place(line.from), place(line.to));
    return lines;
}

}  // namespace Ky
