#include "kyhlr/HLRStrokeEndGrid.h"

#include <algorithm>
#include <cmath>

#include "kyhlr/HLRError.h"

namespace KyHLR {

void HLRStrokeEndGrid::build(std::vector<HLRShortStrokeEnd*> const& ends)
{
    m_moved.clear();
    m_ends.clear();
    m_start.clear();
    if (ends.empty()) return;
    auto const& all = ends;
    double x0 = all[0]->position().x(), x1 = x0, y0 = all[0]->position().y(), y1 = y0;
    for (HLRShortStrokeEnd const* e : all) {
        x0 = std::min(x0, e->position().x()), x1 = std::max(x1, e->position().x());
        y0 = std::min(y0, e->position().y()), y1 = std::max(y1, e->position().y());
    }
    // A degenerate view projects ends to NaN or infinity, and an absurd one (a plane scale of 1e300) so far apart
    // that a distance between two of them overflows: the repair's tests would all be NaN and it would split strokes
    // without end. Within this bound every product of two offsets and every length between ends stays finite.
    double const dx = x1 - x0, dy = y1 - y0;
    if (!std::isfinite(dx * dx + dy * dy))
        throw HLRError("HLRStrokeEndGrid::build(): Stroke ends without a finite extent.", __FILE__, __LINE__);
    // About two ends per cell, the cells as square as the extent allows.
    double const w = std::max(x1 - x0, 1e-300), h = std::max(y1 - y0, 1e-300);
    double const side = std::sqrt(w * h / (0.5 * static_cast<double>(all.size())));
    m_nx = static_cast<int>(std::clamp(w / side, 1.0, 4096.0));
    m_ny = static_cast<int>(std::clamp(h / side, 1.0, 4096.0));
    m_x0 = x0, m_y0 = y0;
    m_invW = m_nx / w, m_invH = m_ny / h;
    std::size_t const cells = static_cast<std::size_t>(m_nx) * static_cast<std::size_t>(m_ny);
    std::vector<std::uint32_t> cellOf(all.size());
    m_start.assign(cells + 1, 0);
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto const& p = all[i]->position();
        cellOf[i] = cellAt(p);
        ++m_start[cellOf[i] + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) m_start[c + 1] += m_start[c];
    m_ends.resize(all.size());
    std::vector<std::uint32_t> fill(m_start.begin(), m_start.end() - 1);
    for (std::size_t i = 0; i < all.size(); ++i) m_ends[fill[cellOf[i]]++] = all[i];
}

void HLRStrokeEndGrid::moved(HLRShortStrokeEnd* e, HLRVector2D const& from)
{
    if (m_start.empty()) return;
    std::uint32_t const to = cellAt(e->position());
    if (to != cellAt(from)) m_moved[to].push_back(e);
}

}  // namespace KyHLR
