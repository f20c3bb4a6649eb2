/*
 * Ties a node of the surface tree to its four sides, tests whether the node's patch is flat and
 * gives cells to the node's children after a split. IsFlat reports which directions need halving
 * and leaves the plane data in the node for the nearest-point search. Divide expects the node to
 * be split already and halves the crossed sides before it joins their midpoints.
 */
#include "kygeometry/TessellatorCell.h"

#include <algorithm>

#include "kygeometry/BezierSurfaceFormulas.h"
#include "kygeometry/TessellatorFactory.h"

namespace Ky::Tessellator {

Cell::Cell(ON_SurfaceTreeNode* node) : m_node(node)
{
    if (m_node) m_node->m_cell = this;
}

Cell::~Cell()
{
    // A later refinement with another workspace then builds fresh cells instead of using freed ones.
    if (m_node && m_node->m_cell == this) m_node->m_cell = nullptr;
}

void Cell::SetBoundary(int dir, int side, Boundary* boundary)
{
    // Slots 0 and 1 are the sides at lower and upper u, 2 and 3 those at lower and upper v. A
    // filled slot is kept. The side is linked to the latest cell that took it, so after a split it
    // leads to a child that holds a patch.
    Boundary*& slot = m_boundaries[dir * 2 + side];
    if (slot || !boundary) return;
    slot = boundary;
    boundary->m_cell = this;
}

bool Cell::IsFlat(double tolerance, bool* fineU, bool* fineV)
{
    *fineU = *fineV = true;
    for (int k = 0; k < 4; ++k)
        if (m_boundaries[k] && m_boundaries[k]->TestStraight(tolerance) == Boundary::Curved) {
            // A u-side runs along v: halve v.
            (k < 2 ? *fineV : *fineU) = false;
            return false;
        }
    ON_BezierSurface const* patch = m_node ? m_node->m_bez : nullptr;
    // Without a patch there is nothing to measure or split.
    if (!patch) return true;
    ON_3dPoint centre;
    ON_3dVector normal;
    CalcPointNormal(patch, ON_2dPoint(0.5, 0.5), &centre, nullptr, nullptr, &normal);
    m_node->m_normal = normal;
    const int du = patch->Degree(0), dv = patch->Degree(1);
    const int corners[4][2] = {{0, 0}, {du, 0}, {du, dv}, {0, dv}};
    double least = 1e12, greatest = -1e12;
    for (int k = 0; k < 4; ++k) {
        ON_3dPoint c;
        patch->GetCV(corners[k][0], corners[k][1], c);
        // Height of the corner over the tangent plane at the patch centre. The stored corner is
        // moved along the normal into that plane, so the four corners are coplanar.
        const double h = normal * (c - centre);
        least = std::min(least, h);
        greatest = std::max(greatest, h);
        m_node->m_corners[k] = c - h * normal;
    }
    // The spread counts, not the single heights: -0.002 and 0.005 give 0.007, which is flat at
    // 0.01.
    if (greatest - least <= tolerance) {
        m_node->m_flat = 1;
        return true;
    }
    *fineU = *fineV = false;
    return false;
}

void Cell::Divide(Factory& factory)
{
    ON_SurfaceTreeNode* const* children = m_node ? m_node->m_down : nullptr;
    if (!children || !children[0]) return;
    const int dir = m_node->m_split_dir ? 1 : 0, o = 1 - dir;
    // The split crosses the two sides of the other direction: halving u cuts the sides at lower
    // and upper v.
    Boundary* a = m_boundaries[o * 2];
    Boundary* b = m_boundaries[o * 2 + 1];
    if (!a || !b) return;
    ON_Interval const& cu = children[0]->m_domain[0];
    ON_Interval const& cv = children[0]->m_domain[1];
    // The first child covers the lower half, so its upper end is the split parameter. Halving u
    // from 0 to 1 puts the midpoints at u = 0.5, one on each v side.
    a->Split(factory, dir == 0 ? ON_2dPoint(cu[1], cv[0]) : ON_2dPoint(cu[0], cv[1]));
    b->Split(factory, ON_2dPoint(cu[1], cv[1]));

    // Children that already have cells (a second refinement with the same workspace) keep them and their
    // inner side; a new inner side would take over the midpoints' boundary link.
    Boundary* inner = nullptr;
    for (int i = 0; i < 2 && !inner; ++i)
        if (Cell* existing = CellOf(children[i])) inner = existing->m_boundaries[dir * 2 + 1 - i];
    for (int i = 0; i < 2; ++i) {
        ON_SurfaceTreeNode* child = children[i];
        if (!child || CellOf(child)) continue;
        // Runs between the two midpoints, so both outer sides must be split by now. The two
        // children share it.
        if (!inner) inner = factory.CreateBoundary(a->m_children[0]->m_end, b->m_children[0]->m_end);
        Cell* cell = factory.CreateCell(child);
        cell->SetBoundary(dir, i, m_boundaries[dir * 2 + i]);
        cell->SetBoundary(dir, 1 - i, inner);
        cell->SetBoundary(o, 0, a->m_children[i]);
        cell->SetBoundary(o, 1, b->m_children[i]);
    }
}

}  // namespace Ky::Tessellator
