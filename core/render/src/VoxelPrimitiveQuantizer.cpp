/*
 * Maps floats to 16-bit codes and back over a linear range. SetRange checks everything before it
 * stores anything, so a refused range leaves the former one and the change counter as they were.
 * Quantize clamps to the range, and DeQuantize returns the middle of a code's step.
 */
#include "kyrender/VoxelPrimitiveQuantizer.h"

#include <opennurbs_interval.h>

#include <cmath>
#include <stdexcept>

namespace Ky {

void VoxelPrimitiveQuantizerLinear::SetRange(const ON_Interval& range, bool halfStep)
{
    // A NaN or infinite end or width would make later Quantize calls turn NaN into an integer
    // ((value - minimum) * 0 with an infinite term), so such a range is refused whole.
    const double lo = range.Min(), hi = range.Max();
    if (lo > hi) throw std::runtime_error("invalid range");
    float minimum = static_cast<float>(lo);
    float maximum = static_cast<float>(hi);
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) throw std::runtime_error("invalid range");
    float width = maximum - minimum;
    if (halfStep) {
        // For 0 to 65535 the pad is 0.5 and the scale becomes 1, so 3 gets code 3 and decodes to
        // exactly 3.
        const float pad = (width / 65535.0f) * 0.5f;
        minimum = minimum - pad;
        maximum = pad + maximum;
        width = maximum - minimum;
    }
    // Two finite ends can still have an infinite width, such as -3e38 to 3e38.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(width))
        throw std::runtime_error("invalid range");
    m_min = minimum;
    m_max = maximum;
    m_width = width;
    m_scale = width == 0.0f ? 0.0f : 65536.0f / width;
    ++m_nChangedCount;
}

ON_Interval VoxelPrimitiveQuantizerLinear::GetRange() const
{
    return ON_Interval(m_min, m_max);
}

unsigned short VoxelPrimitiveQuantizerLinear::Quantize(float value) const
{
    if (std::isnan(value)) return 0;
    if (m_min >= value) return 0;
    if (value >= m_max) return 65535;
    const float code = (value - m_min) * m_scale;
    // Rounding just below m_max can reach 65536, which does not fit the code.
    return code >= 65536.0f ? 65535 : static_cast<unsigned short>(code);
}

float VoxelPrimitiveQuantizerLinear::DeQuantize(unsigned short code) const
{
    if (m_scale == 0.0f) return m_min;
    return ((static_cast<float>(code) + 0.5f) / m_scale) + m_min;
}

}  // namespace Ky
