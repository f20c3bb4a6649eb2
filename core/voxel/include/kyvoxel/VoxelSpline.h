#pragma once
// The natural cubic spline along one voxel line, unit spacing between cell centres: the
// second-derivative solver, the evaluator and the spline kind of the one-axis interpolator.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kyvoxel/VoxelInterpolator.h"

namespace Ky::detail {

// Fills the extents[axis] second derivatives of the line that starts at `first`, stepping by
// the strides of `line` along y and z; both ends stay 0.
template <class T>
void CalcSplineSecondDerivatives(std::uint64_t strideY, std::uint64_t strideZ, const T* first, double* second,
                                 const std::array<std::size_t, 3>& extents, std::size_t axis);
template <class T, class C>
void CalcSplineSecondDerivatives(const OneAxisVoxelInterpolatorBase<T, C>& line, const T* first, double* second,
                                 const std::array<std::size_t, 3>& extents, std::size_t axis)
{
    CalcSplineSecondDerivatives<T>(line.stride_y, line.stride_z, first, second, extents, axis);
}

// The spline of `line` at x, with the base, neighbour and weight of the linear rule; the end
// pieces continue beyond the outer centres. 16-bit results saturate, then round half away.
template <class T, class C>
C SplineInterpolateAxis(const OneAxisVoxelInterpolatorBase<T, C>& line, const double* second, double x,
                        std::size_t axis);

template <class In, class Out>
class OneAxisVoxelInterpolator<In, Out, 2> final : public OneAxisVoxelInterpolatorBase<In, Out> {
public:
    // Solves the line at once: the samples must not change while the object is sampled.
    OneAxisVoxelInterpolator(const In* data_, std::uint64_t axis_, const std::array<std::size_t, 3>& extents)
        : OneAxisVoxelInterpolatorBase<In, Out>(data_, axis_, extents),
          second_derivatives(axis_ <= 2 ? extents[axis_] : 0)
    {
        if (!second_derivatives.empty())
            CalcSplineSecondDerivatives<In>(*this, data_, second_derivatives.data(), extents, axis_);
    }

    Out Sample(double x) const override
    {
        return SplineInterpolateAxis<In, Out>(*this, second_derivatives.data(), x, this->axis);
    }

    std::vector<double> second_derivatives;
};

#define KY_VOXEL_SPLINE_SOLVER_EXTERN(T)                                                             \
    extern template void CalcSplineSecondDerivatives<T>(std::uint64_t, std::uint64_t, const T*, double*, \
                                                        const std::array<std::size_t, 3>&, std::size_t);
#define KY_VOXEL_SPLINE_EXTERN(T, C)                                                                       \
    extern template class OneAxisVoxelInterpolator<T, C, 2>;                                               \
    extern template C SplineInterpolateAxis<T, C>(const OneAxisVoxelInterpolatorBase<T, C>&, const double*, \
                                                  double, std::size_t);
KY_VOXEL_SPLINE_SOLVER_EXTERN(unsigned char)
KY_VOXEL_SPLINE_SOLVER_EXTERN(unsigned short)
KY_VOXEL_SPLINE_SOLVER_EXTERN(float)
KY_VOXEL_SPLINE_SOLVER_EXTERN(double)
KY_VOXEL_SPLINE_EXTERN(unsigned char, unsigned short)
KY_VOXEL_SPLINE_EXTERN(unsigned char, double)
KY_VOXEL_SPLINE_EXTERN(unsigned short, unsigned short)
KY_VOXEL_SPLINE_EXTERN(unsigned short, double)
KY_VOXEL_SPLINE_EXTERN(float, unsigned short)
KY_VOXEL_SPLINE_EXTERN(float, double)
KY_VOXEL_SPLINE_EXTERN(double, double)
#undef KY_VOXEL_SPLINE_EXTERN
#undef KY_VOXEL_SPLINE_SOLVER_EXTERN

}  // namespace Ky::detail
