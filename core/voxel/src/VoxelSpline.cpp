// The natural cubic spline solver and evaluator, made once for the sample and result types
// of the mixed-mode kernels and the upsampling loops.
#include "kyvoxel/VoxelSpline.h"

namespace Ky::detail {

// Evaluates only: `second` has to hold the coefficients already solved for this same line and
// axis, as ReduceWindow passes them from the line object.
template <class T, class C>
C SplineInterpolateAxis(const OneAxisVoxelInterpolatorBase<T, C>& line, const double* second, double x,
                        std::size_t axis)
{
    return SplineSampleKernel<T, C, 2>(line, second, x, axis);
}

// The solver depends on the sample type alone and writes double coefficients, so one instance
// serves every result type.
#define KY_VOXEL_SPLINE_SOLVER_INSTANTIATE(T)                                                     \
    template void CalcSplineSecondDerivatives<T>(std::uint64_t, std::uint64_t, const T*, double*, \
                                                 const std::array<std::size_t, 3>&, std::size_t);
#define KY_VOXEL_SPLINE_INSTANTIATE(T, C)                                                                    \
    template class OneAxisVoxelInterpolator<T, C, 2>;                                                        \
    template C SplineInterpolateAxis<T, C>(const OneAxisVoxelInterpolatorBase<T, C>&, const double*, double, \
                                           std::size_t);
// The pairs with equal types also serve the later stages: ReduceWindow runs y and z splines on
// values already converted to the result type. A float grid with double results therefore needs
// (float, double) for x and (double, double) for y and z.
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
