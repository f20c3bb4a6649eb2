#pragma once
// The start of a point-location walk: a pyramid of square grids over the points' box, the finest with about one
// cell per four points, each cell holding a triangle made last near it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "ExactPredicates.h"
#include "kygeometry/DelaunayTriangulator.h"

namespace Ky::DelaunayTriangulator {

// The first edge of the triangle that has p strictly on its right by exact orientation, or -1. Exact, a walk by
// it through a Delaunay triangulation never comes back to a triangle; rounded, it can circle for long among
// the cocircular triangles of a lattice.
inline int WalkExit(ON_2dPoint const& p, ON_2dPoint const c[3])
{
    for (int i = 0; i < 3; ++i)
        if (ExactPredicates::Orientation(c[i], c[i == 2 ? 0 : i + 1], p) < 0) return i;
    return -1;
}
// Strictly left of every edge with the search's own test, and by more than the rounding of the
// orientation, so that a neighbouring leaf cannot claim p as well.
inline bool ClearlyInside(double tolerance, ON_2dPoint const& p, ON_2dPoint const c[3])
{
    for (int i = 0; i < 3; ++i) {
        ON_2dPoint const& a = c[i];
        ON_2dPoint const& b = c[i == 2 ? 0 : i + 1];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double dx = p.x - a.x, dy = p.y - a.y;
        const double o = ex * dy - ey * dx;
        // Covers the same test evaluated from either end of the edge, as the leaf across it does.
        const double size = std::fabs(ex) + std::fabs(ey);
        if (!(o > 1e-12 * size * (size + std::fabs(dx) + std::fabs(dy)))) return false;
        if (!(o * o > tolerance * (ex * ex + ey * ey))) return false;
    }
    return true;
}

// The box of points, which must not be empty.
inline void BoxOfPoints(std::vector<Point> const& points, double& x0, double& y0, double& x1, double& y1)
{
    x0 = x1 = points[0].point.x;
    y0 = y1 = points[0].point.y;
    for (Point const& p : points) {
        x0 = std::min(x0, p.point.x);
        y0 = std::min(y0, p.point.y);
        x1 = std::max(x1, p.point.x);
        y1 = std::max(y1, p.point.y);
    }
}

// Cell is the triangle's handle; empty says a cell holds none yet.
template <class Cell>
class HintGrid {
public:
    HintGrid(std::vector<Point> const& points, Cell empty) : m_empty(empty)
    {
        // A handful of points is found from the root as quickly as by any walk.
        if (points.size() < kMinPoints) return;
        double x0, y0, x1, y1;
        BoxOfPoints(points, x0, y0, x1, y1);
        while (m_levels < 11 && (std::size_t(1) << (2 * m_levels + 2)) <= points.size()) ++m_levels;
        const double side = std::max(x1 - x0, y1 - y0);
        if (!(side > 0.0) || !std::isfinite(side)) return;
        m_x0 = x0;
        m_y0 = y0;
        m_scale = double(std::size_t(1) << m_levels) / side;
        std::size_t total = 0;
        for (int l = 0; l <= m_levels; ++l) total += std::size_t(1) << (2 * l);
        m_cells.assign(total, empty);
        m_enabled = true;
    }

    bool Enabled() const { return m_enabled; }

    void CellOf(ON_2dPoint const& p, std::size_t& ix, std::size_t& iy) const
    {
        const double last = double((std::size_t(1) << m_levels) - 1);
        // A coordinate not a number goes to cell 0 rather than to an index past the grid.
        auto index = [last](double t) { return t > 0.0 ? std::size_t(std::min(t, last)) : std::size_t(0); };
        ix = index((p.x - m_x0) * m_scale);
        iy = index((p.y - m_y0) * m_scale);
    }
    // The finest cell over p, to be asked for ahead of Hint.
    Cell const* FinestCell(ON_2dPoint const& p) const
    {
        std::size_t ix, iy;
        CellOf(p, ix, iy);
        const std::size_t finest = m_cells.size() - (std::size_t(1) << (2 * m_levels));
        return &m_cells[finest + (iy << m_levels) + ix];
    }

    // The triangle added last in the finest non-empty cell over p, or empty.
    Cell Hint(ON_2dPoint const& p) const
    {
        std::size_t ix, iy;
        CellOf(p, ix, iy);
        std::size_t offset = m_cells.size();
        for (int l = m_levels; l >= 0; --l) {
            offset -= std::size_t(1) << (2 * l);
            const int shift = m_levels - l;
            const Cell c = m_cells[offset + ((iy >> shift) << l) + (ix >> shift)];
            if (c != m_empty) return c;
        }
        return m_empty;
    }

    // face becomes the start for points near p, at every level.
    void Set(ON_2dPoint const& p, Cell face)
    {
        std::size_t ix, iy;
        CellOf(p, ix, iy);
        std::size_t offset = 0;
        for (int l = 0; l <= m_levels; ++l) {
            const int shift = m_levels - l;
            m_cells[offset + ((iy >> shift) << l) + (ix >> shift)] = face;
            offset += std::size_t(1) << (2 * l);
        }
    }

    static constexpr std::size_t kMinPoints = 8;

private:
    Cell m_empty;
    bool m_enabled = false;
    int m_levels = 0;
    double m_x0 = 0.0, m_y0 = 0.0, m_scale = 0.0;
    // Level l (2^l cells a side) starts after the cells of the coarser levels.
    std::vector<Cell> m_cells;
};

}  // namespace Ky::DelaunayTriangulator
