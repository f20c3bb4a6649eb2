#include "kyhlr/HLRStrokeEndTree.h"

#include <algorithm>

namespace KyHLR {

void HLRStrokeEndTree::build(std::vector<HLRShortStrokeEnd*> const& ends)
{
    m_ends.clear();
    m_ends.reserve(ends.size());
    for (HLRShortStrokeEnd* e : ends) m_ends.push_back({e->position().x(), e->position().y(), e});
    if (m_ends.size() < 2) return;
#pragma omp parallel if (m_ends.size() > 20000)
#pragma omp single
    buildRange(0, m_ends.size(), 0, 0);
}

void HLRStrokeEndTree::buildRange(std::size_t first, std::size_t last, int axis, int depth)
{
    std::size_t const n = last - first;
    if (n < 2) return;
    std::size_t const mid = first + n / 2;
    auto const begin = m_ends.begin();
    if (axis == 0)
        std::nth_element(begin + first, begin + mid, begin + last,
                         [](Entry const& a, Entry const& b) { return a.x < b.x; });
    else
        std::nth_element(begin + first, begin + mid, begin + last,
                         [](Entry const& a, Entry const& b) { return a.y < b.y; });
    // Small ranges are not worth a task.
    bool const spawn = depth < 6 && n > 4096;
#pragma omp task if (spawn)
    buildRange(first, mid, 1 - axis, depth + 1);
    if (mid + 1 != last) {
#pragma omp task if (spawn)
        buildRange(mid + 1, last, 1 - axis, depth + 1);
    }
#pragma omp taskwait
}

}  // namespace KyHLR
