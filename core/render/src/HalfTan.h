#pragma once
#include <opennurbs.h>

#include <cmath>

namespace Ky::detail {

// tan(angle / 2) of an angle in degrees: the half height of a view at distance 1.
inline double HalfTan(double degrees)
{
    return std::tan(degrees * ON_PI / 180.0 * 0.5);
}

}  // namespace Ky::detail
