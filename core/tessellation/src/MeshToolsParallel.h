#pragma once
// Loops of the mesh tools run in parallel only above this many iterations: on a busy machine a parallel region
// costs more than the few hundred cheap iterations it would share.
#include <cstdint>

namespace Ky {
inline constexpr std::int64_t kMeshToolsParallelMinimum = 4096;
// A labelling wave does more per triangle.
inline constexpr std::int64_t kMeshToolsWaveParallelMinimum = 256;
}  // namespace Ky
