#pragma once
// Helpers shared by the octree store's sources.
#include <boost/any.hpp>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "kyvoxel/OctreeRecords.h"

namespace Ky::detail {

// The index along one axis from a Morton code: every third bit, starting at bit 0.
inline std::uint64_t MortonCompact(std::uint64_t m)
{
    m &= 0x1249249249249249ull;
    m = (m ^ (m >> 2)) & 0x30c30c30c30c30c3ull;
    m = (m ^ (m >> 4)) & 0xf00f00f00f00f00full;
    m = (m ^ (m >> 8)) & 0x00ff0000ff0000ffull;
    m = (m ^ (m >> 16)) & 0x00ff00000000ffffull;
    m = (m ^ (m >> 32)) & 0x1fffffull;
    return m;
}

struct MortonCell {
    std::uint64_t x, y, z;
};

inline MortonCell MortonDecode(std::uint64_t m)
{
    return {MortonCompact(m), MortonCompact(m >> 1), MortonCompact(m >> 2)};
}

// Calls f with the leaf vector the holder holds; false when it holds none of the three kinds.
template <class Any, class F>
bool VisitOctreeLeaves(Any& holder, F&& f)
{
    using Base = std::conditional_t<std::is_const_v<Any>, const std::vector<OctreeLeafBaseType>,
                                    std::vector<OctreeLeafBaseType>>;
    using Segment = std::conditional_t<std::is_const_v<Any>, const std::vector<OctreeLeafSegmentType>,
                                       std::vector<OctreeLeafSegmentType>>;
    using Cell = std::conditional_t<std::is_const_v<Any>, const std::vector<OctreeLeafCellType>,
                                    std::vector<OctreeLeafCellType>>;
    if (auto* v = boost::any_cast<std::remove_const_t<Base>>(&holder)) {
        f(static_cast<Base&>(*v));
        return true;
    }
    if (auto* v = boost::any_cast<std::remove_const_t<Segment>>(&holder)) {
        f(static_cast<Segment&>(*v));
        return true;
    }
    if (auto* v = boost::any_cast<std::remove_const_t<Cell>>(&holder)) {
        f(static_cast<Cell&>(*v));
        return true;
    }
    return false;
}

}  // namespace Ky::detail
