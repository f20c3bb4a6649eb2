#pragma once
#include <cstdint>

namespace Ky {

// Per-axis interpolation modes; the numbers are the mode parameters of the interpolators.
enum class InterpolationType : std::int32_t {
    Nearest = 0,
    Linear = 1,
    CubicSpline = 2,
};

}  // namespace Ky
