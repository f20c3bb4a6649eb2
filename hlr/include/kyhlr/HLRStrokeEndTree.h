#pragma once
// A balanced 2D kd-tree over stroke ends, kept as one permutation of the ends: the node of a range is its middle
// element after partitioning the range at the median along the node's axis (x at the root, then y, x, ...).
// Built and walked as a kd-tree of nodes would be, so box queries meet the ends in the same pre-order; the ranges
// are split in parallel, which cannot change the permutation since each range is partitioned on its own.
#include <cstddef>
#include <vector>

#include "kyhlr/HLRShortStroke.h"

namespace KyHLR {

class HLRStrokeEndTree {
public:
    void build(std::vector<HLRShortStrokeEnd*> const& ends);

    // Calls visit(end) in pre-order for every end in the closed box [x0, x1] × [y0, y1], judged by the ends'
    // positions now (the splits were made with the positions at build time).
    template <class F>
    void visit(double x0, double y0, double x1, double y1, F&& visit) const
    {
        if (!m_ends.empty()) visitRange(0, m_ends.size(), 0, x0, y0, x1, y1, visit);
    }

    std::size_t size() const { return m_ends.size(); }

private:
    template <class F>
    void visitRange(std::size_t first, std::size_t last, int axis, double x0, double y0, double x1, double y1,
                    F& visit) const
    {
        for (;;) {
            std::size_t const n = last - first, mid = first + n / 2;
            HLRShortStrokeEnd* e = m_ends[mid].end;
            double const x = e->position().x(), y = e->position().y();
            if (x0 <= x && x <= x1 && y0 <= y && y <= y1) visit(e);
            if (n < 2) return;
            double const c = axis == 0 ? x : y;
            if (c >= (axis == 0 ? x0 : y0)) visitRange(first, mid, 1 - axis, x0, y0, x1, y1, visit);
            if (mid + 1 == last || !((axis == 0 ? x1 : y1) >= c)) return;
            first = mid + 1;
            axis = 1 - axis;
        }
    }
    // An end with its position when the tree was made, so that splitting reads no end.
    struct Entry {
        double x, y;
        HLRShortStrokeEnd* end;
    };
    void buildRange(std::size_t first, std::size_t last, int axis, int depth);

    std::vector<Entry> m_ends;
};

}  // namespace KyHLR
