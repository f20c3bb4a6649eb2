#pragma once
#include <cstddef>
#include <memory>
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

// Ordered, pairwise separate hidden intervals along an edge. Most edges of a model have none, so the list is made
// at the first insertion: an empty one costs a pointer.
class HLRIntervals {
public:
    static constexpr double kHalfWidth = 0.0001;

    HLRIntervals() = default;
    HLRIntervals(HLRIntervals const& other) { *this = other; }
    HLRIntervals(HLRIntervals&&) noexcept = default;
    HLRIntervals& operator=(HLRIntervals const& other)
    {
        if (this != &other)
            m_intervals = other.m_intervals ? std::make_unique<std::vector<HLRInterval>>(*other.m_intervals) : nullptr;
        return *this;
    }
    HLRIntervals& operator=(HLRIntervals&&) noexcept = default;

    std::size_t size() const { return intervals().size(); }
    bool empty() const { return intervals().empty(); }
    // 1-based, as the stroke network reads them.
    HLRInterval const& at(std::size_t position) const { return intervals()[position - 1]; }
    std::vector<HLRInterval> const& intervals() const;
    bool operator==(HLRIntervals const& other) const { return intervals() == other.intervals(); }

    void insert(HLRInterval interval);

private:
    std::unique_ptr<std::vector<HLRInterval>> m_intervals;
};

}  // namespace KyHLR
