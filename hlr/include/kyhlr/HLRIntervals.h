#pragma once
#include <cstddef>
#include <vector>

namespace KyHLR {

// A hidden stretch of an edge's parameter with fuzzy ends: the true start lies within start ± startHalfWidth.
struct HLRInterval {
    double start;
    double end;
    double startHalfWidth;
    double endHalfWidth;
    bool operator==(HLRInterval const&) const = default;
};

// Ordered, pairwise separate hidden intervals along an edge. Most edges of a model have none and share one empty
// list; an edge makes its own at its first hidden stretch.
class HLRIntervals {
public:
    static constexpr double kHalfWidth = 0.0001;

    std::size_t size() const { return m_intervals.size(); }
    bool empty() const { return m_intervals.empty(); }
    // 1-based, as the stroke network reads them.
    HLRInterval const& at(std::size_t position) const { return m_intervals[position - 1]; }
    std::vector<HLRInterval> const& intervals() const { return m_intervals; }
    bool operator==(HLRIntervals const& other) const { return m_intervals == other.m_intervals; }

    void insert(HLRInterval interval);

private:
    std::vector<HLRInterval> m_intervals;
};

}  // namespace KyHLR
