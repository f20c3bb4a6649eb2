#pragma once
// Loops of the mesh tools run in parallel only above this many iterations: on a busy machine a parallel region
// costs more than the few hundred cheap iterations it would share.
#include <cstdint>

namespace Ky {
inline constexpr std::int64_t kMeshToolsParallelMinimum = 4096;
// A labelling wave ends in a barrier, and a grouping takes thousands of waves: only wide fronts are shared.
inline constexpr std::int64_t kMeshToolsWaveParallelMinimum = 4096;
}  // namespace Ky
