#pragma once
// From the common volume interface to the typed class: channel count, then value size.
#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "kyvoxel/KyaVoxel.h"

namespace Ky::detail {

// `Any` is KyaAnyVoxel or const KyaAnyVoxel; the typed volume keeps its constness.
template <class Any, class T, std::size_t N>
using TypedVoxelOf = std::conditional_t<std::is_const_v<Any>, const KyaVoxel<T, N>, KyaVoxel<T, N>>;

// The value-size step for a volume of N channels: the visitor gets KyaVoxel<T,N>& (a wrong class
// throws std::bad_cast).
template <std::size_t N, class Any, class Visitor>
requires std::is_same_v<std::remove_const_t<Any>, KyaAnyVoxel>
decltype(auto) DispatchVoxelType(Any& voxel, Visitor&& visitor)
{
    switch (voxel.GetValueSize()) {
        case 1:
            return visitor(dynamic_cast<TypedVoxelOf<Any, unsigned char, N>&>(voxel));
        case 2:
            return visitor(dynamic_cast<TypedVoxelOf<Any, unsigned short, N>&>(voxel));
        case 4:
            return visitor(dynamic_cast<TypedVoxelOf<Any, float, N>&>(voxel));
        default:
            throw std::runtime_error("unsupported voxel type");
    }
}

// Walks N up to the volume's channel count, checked to lie in 1..16 beforehand.
template <std::size_t N, class Any, class Visitor>
decltype(auto) DispatchVoxelChannelFrom(Any& voxel, std::size_t channel, Visitor& visitor)
{
    if constexpr (N < 16) {
        if (channel != N) return DispatchVoxelChannelFrom<N + 1>(voxel, channel, visitor);
    }
    return DispatchVoxelType<N>(voxel, visitor);
}

// The whole dispatch: "unsupported voxel channel" outside 1..16, then DispatchVoxelType<N>.
template <class Any, class Visitor>
requires std::is_same_v<std::remove_const_t<Any>, KyaAnyVoxel>
decltype(auto) DispatchVoxel(Any& voxel, Visitor&& visitor)
{
    const std::size_t channel = voxel.GetChannel();
    if (channel < 1 || channel > 16) throw std::runtime_error("unsupported voxel channel");
    return DispatchVoxelChannelFrom<1>(voxel, channel, visitor);
}

}  // namespace Ky::detail
