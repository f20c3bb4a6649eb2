#pragma once
// The 48 voxel element types: three value types times one to sixteen channels.
#include <cstddef>
#include <type_traits>

#include "kyrender/KyArray.h"

namespace Ky {

// The cell type: the bare value for one channel, a fixed-size array for more.
template <class T, std::size_t N>
using VoxelElement = std::conditional_t<N == 1, T, array<T, N>>;

}  // namespace Ky

// X(T, N) for N = 1..16; the lists that explicit instantiations walk.
// clang-format off
#define KY_VOXEL_FOR_CHANNELS(X, T)                                                                      \
    X(T, 1) X(T, 2) X(T, 3) X(T, 4) X(T, 5) X(T, 6) X(T, 7) X(T, 8) X(T, 9) X(T, 10) X(T, 11) X(T, 12) \
        X(T, 13) X(T, 14) X(T, 15) X(T, 16)
#define KY_VOXEL_FOR_ALL(X)                  \
    KY_VOXEL_FOR_CHANNELS(X, unsigned char)  \
    KY_VOXEL_FOR_CHANNELS(X, unsigned short) \
    KY_VOXEL_FOR_CHANNELS(X, float)
// X(T, N, ModeX, ModeY, ModeZ) for the eight triples of modes 0 and 1.
#define KY_VOXEL_FOR_MODES(X, T, N)                                                                    \
    X(T, N, 0, 0, 0) X(T, N, 0, 0, 1) X(T, N, 0, 1, 0) X(T, N, 0, 1, 1) X(T, N, 1, 0, 0) X(T, N, 1, 0, 1) \
        X(T, N, 1, 1, 0) X(T, N, 1, 1, 1)
// clang-format on
