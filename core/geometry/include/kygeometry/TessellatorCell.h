#pragma once
// One rectangle of the tessellation grid: the cell of a surface-tree node, with its four sides.
#include <boost/noncopyable.hpp>

#include "opennurbs.h"

namespace Ky::Tessellator {

class Boundary;
class Factory;

class Cell : boost::noncopyable {
public:
    // Attaches itself to the node.
    explicit Cell(ON_SurfaceTreeNode* node);
    // Detaches itself from the node when the node still points to it (the workspace dies before the tree).
    ~Cell();

    // Sets side dir * 2 + side when it is empty and makes this cell the boundary's owner.
    void SetBoundary(int dir, int side, Boundary* boundary);
    // True when the sides are straight and the patch corners lie within tolerance of the tangent plane at
    // the centre; otherwise fineU / fineV false say which directions to halve.
    bool IsFlat(double tolerance, bool* fineU, bool* fineV);
    // Builds the children's cells after the node was split in its m_split_dir.
    void Divide(Factory& factory);

    Boundary* Side(int dir, int side) const { return m_boundaries[dir * 2 + side]; }

    ON_SurfaceTreeNode* m_node;
    // dir * 2 + side: 0 u-low, 1 u-high, 2 v-low, 3 v-high.
    Boundary* m_boundaries[4] = {nullptr, nullptr, nullptr, nullptr};
    // The triangulator's two starting triangles of the cell's patch; never read here.
    void* m_triangles[2] = {nullptr, nullptr};
};

// The cell attached to a surface-tree node, or null.
inline Cell* CellOf(ON_SurfaceTreeNode const* node)
{
    return node ? static_cast<Cell*>(node->m_cell) : nullptr;
}

}  // namespace Ky::Tessellator
