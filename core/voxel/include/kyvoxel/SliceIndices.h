#pragma once
// The index generator that views one layer of a volume array as a two-dimensional array.
#include <boost/multi_array.hpp>

namespace Ky {

// K = 0: [index][all][all], K = 1: [all][index][all], K = 2: [all][all][index]; the index is not checked.
template <int K>
auto MakeSliceIndices(int index)
{
    static_assert(K >= 0 && K <= 2);
    using Range = boost::multi_array_types::index_range;
    const boost::multi_array_types::index layer = index;
    if constexpr (K == 0)
        return boost::indices[layer][Range()][Range()];
    else if constexpr (K == 1)
        return boost::indices[Range()][layer][Range()];
    else
        return boost::indices[Range()][Range()][layer];
}

}  // namespace Ky
