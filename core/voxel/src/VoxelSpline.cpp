// The natural cubic spline solver and evaluator, made once for the sample and result types
// of the mixed-mode kernels and the upsampling loops.
#include "kyvoxel/VoxelSpline.h"

#include <vector>

namespace Ky::detail {

namespace {
KY_VOXEL_INLINE std::int64_t LineStep(std::uint64_t strideY, std::uint64_t strideZ, std::size_t axis)
{
    return axis == 0 ? 1 : static_cast<std::int64_t>(axis == 1 ? strideY : strideZ);
}
}  // namespace

template <class T>
void CalcSplineSecondDerivatives(std::uint64_t strideY, std::uint64_t strideZ, const T* first, double* second,
                                 const std::array<std::size_t, 3>& extents, std::size_t axis)
{
    if (axis > 2) return;
    const std::size_t n = extents[axis];
    if (n == 0) return;
    const std::int64_t step = LineStep(strideY, strideZ, axis);
    const auto at = [&](std::size_t i) { return static_cast<double>(first[static_cast<std::int64_t>(i) * step]); };
    std::vector<double> u(n, 0.0);
    // The tridiagonal sweep of unit spacing: ratio 0.5, second difference over two spacings.
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0 || i == n - 1) {
            second[i] = 0.0;
            u[i] = 0.0;
            continue;
        }
        const double p = 0.5 * second[i - 1] + 2.0;
        second[i] = -0.5 / p;
        u[i] = (((at(i + 1) - 2.0 * at(i)) + at(i - 1)) * 6.0 * 0.5 - 0.5 * u[i - 1]) / p;
    }
    for (std::size_t k = n >= 2 ? n - 2 : 0; k >= 1; --k) second[k] = second[k] * second[k + 1] + u[k];
}

template <class T, class C>
C SplineInterpolateAxis(const OneAxisVoxelInterpolatorBase<T, C>& line, const double* second, double x,
                        std::size_t axis)
{
    // Fewer than two samples: the only sample everywhere, nothing for an empty line.
    if (!(line.limit >= 1.5) || axis > 2) {
        if (line.limit >= 0.5 && axis <= 2) return ConvertChannel<C>(static_cast<double>(line.data[0]));
        return C();
    }
    const std::int64_t step = LineStep(line.stride_y, line.stride_z, axis);
    const LinearTaps taps = OneAxisLinearTaps(x, line.limit);
    const double t = taps.t, b = 1.0 - t;
    const double yi = static_cast<double>(line.data[taps.base * step]);
    const double yj = static_cast<double>(line.data[taps.partner * step]);
    const double si = second[taps.base], sj = second[taps.partner];
    const double v = ((t * t * t - t) * sj + (b * b * b - b) * si) / 6.0 + (yj * t + yi * b);
    return ConvertChannel<C>(v);
}

#define KY_VOXEL_SPLINE_SOLVER_INSTANTIATE(T)                                                  \
    template void CalcSplineSecondDerivatives<T>(std::uint64_t, std::uint64_t, const T*, double*, \
                                                 const std::array<std::size_t, 3>&, std::size_t);
#define KY_VOXEL_SPLINE_INSTANTIATE(T, C)                                                                     \
    template class OneAxisVoxelInterpolator<T, C, 2>;                                                          \
    template C SplineInterpolateAxis<T, C>(const OneAxisVoxelInterpolatorBase<T, C>&, const double*, double, \
                                           std::size_t);
KY_VOXEL_SPLINE_SOLVER_INSTANTIATE(unsigned char)
KY_VOXEL_SPLINE_SOLVER_INSTANTIATE(unsigned short)
KY_VOXEL_SPLINE_SOLVER_INSTANTIATE(float)
KY_VOXEL_SPLINE_SOLVER_INSTANTIATE(double)
KY_VOXEL_SPLINE_INSTANTIATE(unsigned char, unsigned short)
KY_VOXEL_SPLINE_INSTANTIATE(unsigned char, double)
KY_VOXEL_SPLINE_INSTANTIATE(unsigned short, unsigned short)
KY_VOXEL_SPLINE_INSTANTIATE(unsigned short, double)
KY_VOXEL_SPLINE_INSTANTIATE(float, unsigned short)
KY_VOXEL_SPLINE_INSTANTIATE(float, double)
KY_VOXEL_SPLINE_INSTANTIATE(double, double)

}  // namespace Ky::detail
