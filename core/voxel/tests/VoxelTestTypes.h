#pragma once
// Walks the 48 voxel element types for the typed tests.
#include <kyrender/VoxelTypes.h>

#include <cstddef>
#include <string>
#include <typeinfo>
#include <utility>

namespace KyVoxelTest {

template <class T, std::size_t N>
struct VoxelKind {
    using value_type = T;
    static constexpr std::size_t channels = N;
    using element_type = Ky::VoxelElement<T, N>;
};

template <class T>
const char* ValueName()
{
    if constexpr (std::is_same_v<T, unsigned char>)
        return "unsigned char";
    else if constexpr (std::is_same_v<T, unsigned short>)
        return "unsigned short";
    else
        return "float";
}

template <class T, std::size_t N>
std::string KindName()
{
    // Appended in place: GCC 12 warns falsely (-Warray-bounds) on a temporary string plus a literal.
    std::string name = ValueName<T>();
    name.append(" x ").append(std::to_string(N));
    return name;
}

template <class T, class F, std::size_t... N>
void ForEachChannelCount(F& f, std::index_sequence<N...>)
{
    (f(VoxelKind<T, N + 1>{}), ...);
}

// f(VoxelKind<T, N>) for the three value types and N = 1..16.
template <class F>
void ForEachVoxelKind(F&& f)
{
    ForEachChannelCount<unsigned char>(f, std::make_index_sequence<16>{});
    ForEachChannelCount<unsigned short>(f, std::make_index_sequence<16>{});
    ForEachChannelCount<float>(f, std::make_index_sequence<16>{});
}

}  // namespace KyVoxelTest
