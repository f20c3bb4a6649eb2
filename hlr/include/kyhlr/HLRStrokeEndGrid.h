#pragma once
// Buckets of stroke ends on a regular grid, to tell cheaply that a small box holds no end worth looking at.
// An end that moves into another cell is added there too, so an answer covers where ends are now.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kyhlr/HLRShortStroke.h"

namespace KyHLR {

class HLRStrokeEndGrid {
public:
    void build(std::vector<HLRShortStrokeEnd*> const& ends);
    // Tells that e's position changed from `from`.
    void moved(HLRShortStrokeEnd* e, HLRVector2D const& from);

    // Calls f(end) for every end that may lie inside the box and stops when f answers true; returns true when f
    // did. A box that covers too many cells answers true at once (ask something else).
    template <class F>
    bool any(double x0, double y0, double x1, double y1, F&& f) const
    {
        if (m_ends.empty()) return false;
        int const cx0 = cell(x0, m_x0, m_invW, m_nx), cx1 = cell(x1, m_x0, m_invW, m_nx);
        int const cy0 = cell(y0, m_y0, m_invH, m_ny), cy1 = cell(y1, m_y0, m_invH, m_ny);
        if (static_cast<long>(cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMaxCells) return true;
        for (int cy = cy0; cy <= cy1; ++cy) {
            std::size_t const row = static_cast<std::size_t>(cy) * static_cast<std::size_t>(m_nx);
            for (std::uint32_t i = m_start[row + cx0], last = m_start[row + cx1 + 1]; i < last; ++i)
                if (f(m_ends[i])) return true;
            if (m_moved.empty()) continue;
            for (int cx = cx0; cx <= cx1; ++cx) {
                auto const it = m_moved.find(static_cast<std::uint32_t>(row + cx));
                if (it == m_moved.end()) continue;
                for (HLRShortStrokeEnd* e : it->second)
                    if (f(e)) return true;
            }
        }
        return false;
    }

private:
    static constexpr long kMaxCells = 64;

    static int cell(double v, double origin, double inverseSize, int count)
    {
        double const c = (v - origin) * inverseSize;
        if (!(c > 0.0)) return 0;  // also NaN
        return c >= count - 1 ? count - 1 : static_cast<int>(c);
    }
    std::uint32_t cellAt(HLRVector2D const& p) const
    {
        return static_cast<std::uint32_t>(cell(p.y(), m_y0, m_invH, m_ny)) * static_cast<std::uint32_t>(m_nx) +
               static_cast<std::uint32_t>(cell(p.x(), m_x0, m_invW, m_nx));
    }

    double m_x0 = 0.0, m_y0 = 0.0, m_invW = 0.0, m_invH = 0.0;
    int m_nx = 0, m_ny = 0;
    std::vector<std::uint32_t> m_start;  // row-major cell starts into m_ends, one more than cells
    std::vector<HLRShortStrokeEnd*> m_ends;
    std::unordered_map<std::uint32_t, std::vector<HLRShortStrokeEnd*>> m_moved;  // by the cell moved into
};

}  // namespace KyHLR
