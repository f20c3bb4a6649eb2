#pragma once
#include <compare>

namespace Ky {

// Two values kept as (smaller, larger), ordered by the first and then the second: an undirected edge
// of vertex indices.
template <class T>
struct PairSorted {
    T first{};
    T second{};

    PairSorted() = default;
    PairSorted(T a, T b) : first(a < b ? a : b), second(a < b ? b : a) {}

    friend auto operator<=>(const PairSorted&, const PairSorted&) = default;
};

}  // namespace Ky
