#include "kyfoundation/Quaternion.h"

namespace Ky {

void Interpol(double s, const quaternion& from, const quaternion& to, quaternion& out)
{
    quaternion b = to;
    double d = 0.0;
    for (std::size_t i = 0; i < 4; ++i) d += from[i] * b[i];
    if (d < 0.0) {
        for (std::size_t i = 0; i < 4; ++i) b[i] = -b[i];
        d = -d;
    }
    quaternion r;
    if (d < 0.95) {
        const double theta = std::acos(d);
        const double sinTheta = std::sin(theta);
        const double wa = std::sin((1.0 - s) * theta), wb = std::sin(s * theta);
        for (std::size_t i = 0; i < 4; ++i) r[i] = (wa * from[i] + wb * b[i]) / sinTheta;
    } else {
        // Nearly equal: the normalised linear blend.
        for (std::size_t i = 0; i < 4; ++i) r[i] = from[i] + s * (b[i] - from[i]);
        r.normalize();
    }
    out = r;
}

}  // namespace Ky
