/*
 * Buckets points into equal cells so that a box query tests only the points of the cells it
 * overlaps. The constructor fixes the cell counts; Build stores the points, measures their bounds
 * and files each index under its cell. Search maps the box corners through the same clamped
 * mapping and scans the cells between them. Build and Search must agree on min, max, scale and
 * divisions, so changing these afterwards misplaces lookups.
 */
#pragma once
// A uniform grid of cells over the bounding box of points; each cell lists the indices of its points.
#include <array>
#include <boost/noncopyable.hpp>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "opennurbs.h"

namespace Ky {

template <class Point, int Dimension, class Cell>
class KyaKdTable : boost::noncopyable {
public:
    using CellCoordinates = std::array<std::size_t, Dimension>;

    explicit KyaKdTable(CellCoordinates const& cellsPerAxis) : divisions(cellsPerAxis)
    {
        std::size_t count = 1;
        for (std::size_t d : divisions) count *= d;
        // One zero axis makes the product zero; it would also make divisions[a] - 1 wrap in
        // CellIndex.
        if (count == 0) throw std::runtime_error("empty table size");
        cells.resize(count);
    }
    virtual ~KyaKdTable() = default;

    // Fills the table; a second build replaces the first one's content.
    void Build(std::vector<Point> const& newPoints)
    {
        if (newPoints.empty()) return;
        // The table's own points may be passed in to rebuild after they were edited.
        if (&newPoints != &points) points = newPoints;
        for (Cell& c : cells) c.clear();
        min = max = points.front();
        for (std::size_t i = 1; i < points.size(); ++i)
            for (int a = Dimension - 1; a >= 0; --a) {
                double const c = points[i][a];
                if (min[a] > c)
                    min[a] = c;
                else if (c > max[a])
                    max[a] = c;
            }
        for (int a = 0; a < Dimension; ++a)
            scale[a] = max[a] != min[a] ? static_cast<double>(divisions[a]) / (max[a] - min[a]) : 0.0;
        for (std::size_t i = 0; i < points.size(); ++i) cells[LinearIndex(CellIndex(points[i]))].push_back(i);
    }

    // Appends every stored point inside the closed box; a 2D table uses the box's x and y ranges.
    template <class Output>
    void Search(ON_BoundingBox const& box, Output& found) const
    {
        if (points.empty()) return;
        CellCoordinates const lo = CellIndex(Point(box.m_min)), hi = CellIndex(Point(box.m_max));
        Scan<Dimension - 1>(lo, hi, 0, box, found);
    }

    // The clamped cell coordinates of a point.
    CellCoordinates CellIndex(Point const& p) const
    {
        CellCoordinates c{};
        for (int a = 0; a < Dimension; ++a) {
            if (min[a] >= p[a]) {
                c[a] = 0;
            } else if (p[a] >= max[a]) {
                // With bounds 0 to 10 and 5 cells, scale is 0.5: 7 gives cell 3, but 10 would give
                // 5, one past the end.
                c[a] = divisions[a] - 1;
            } else {
                auto const k = static_cast<std::size_t>((p[a] - min[a]) * scale[a]);
                // Rounding can lift a product just below the upper bound to divisions[a].
                c[a] = k < divisions[a] - 1 ? k : divisions[a] - 1;
            }
        }
        return c;
    }

    // z, then y, then x: (z · divisions[1] + y) · divisions[0] + x.
    std::size_t LinearIndex(CellCoordinates const& c) const
    {
        std::size_t index = 0;
        for (int a = Dimension - 1; a >= 0; --a) index = index * divisions[a] + c[a];
        return index;
    }

    Point min{};
    Point max{};
    Point scale{};
    CellCoordinates divisions;
    std::vector<Cell> cells;
    std::vector<Point> points;

private:
    // Builds the index from the highest axis down as LinearIndex does: with divisions 4, 3, 2,
    // cell (1, 2, 1) goes 1, 5, 21.
    template <int Axis, class Output>
    void Scan(CellCoordinates const& lo, CellCoordinates const& hi, std::size_t base, ON_BoundingBox const& box,
              Output& found) const
    {
        for (std::size_t c = lo[Axis]; c <= hi[Axis]; ++c) {
            std::size_t const index = base * divisions[Axis] + c;
            if constexpr (Axis == 0) {
                // Border cells reach beyond the box, so each point is still tested.
                for (std::size_t i : cells[index])
                    if (Inside(points[i], box)) found.push_back(points[i]);
            } else {
                Scan<Axis - 1>(lo, hi, index, box, found);
            }
        }
    }

    static bool Inside(Point const& p, ON_BoundingBox const& box)
    {
        for (int a = Dimension - 1; a >= 0; --a)
            if (p[a] < box.m_min[a] || p[a] > box.m_max[a]) return false;
        return true;
    }
};

}  // namespace Ky
