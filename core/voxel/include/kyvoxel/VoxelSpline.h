#pragma once
// The natural cubic spline along one voxel line, unit spacing between cell centres: the
// second-derivative solver, the evaluator and the spline kind of the one-axis interpolator.
// Both work channel by channel on any element; a bare value is one channel.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kyrender/VoxelTypes.h"
#include "kyvoxel/VoxelInterpolator.h"

namespace Ky::detail {

// One second derivative per channel of an element: a double for a bare value.
template <class E>
using SplineCoefficient =
    std::conditional_t<VoxelElementTraits<E>::N == 1, double, array<double, VoxelElementTraits<E>::N>>;

KY_VOXEL_INLINE std::int64_t SplineLineStep(std::uint64_t strideY, std::uint64_t strideZ, std::size_t axis)
{
    return axis == 0 ? 1 : static_cast<std::int64_t>(axis == 1 ? strideY : strideZ);
}

// Fills the extents[axis] second derivatives of the line that starts at `first`, stepping by
// the strides along y and z; both ends stay 0. Every channel runs the same tridiagonal sweep.
template <class E>
void CalcSplineSecondDerivatives(std::uint64_t strideY, std::uint64_t strideZ, const E* first,
                                 SplineCoefficient<E>* second, const std::array<std::size_t, 3>& extents,
                                 std::size_t axis)
{
    using Traits = VoxelElementTraits<E>;
    using Coefficient = SplineCoefficient<E>;
    using CoefficientTraits = VoxelElementTraits<Coefficient>;
    constexpr std::size_t N = Traits::N;
    if (axis > 2) return;
    const std::size_t n = extents[axis];
    if (n == 0) return;
    const std::int64_t step = SplineLineStep(strideY, strideZ, axis);
    const auto sample = [&](std::size_t i) { return Traits::Channels(first[static_cast<std::int64_t>(i) * step]); };
    std::vector<Coefficient> u(n, Coefficient());
    // The sweep of unit spacing: ratio 0.5, second difference over two spacings.
    for (std::size_t i = 0; i < n; ++i) {
        double* m = CoefficientTraits::Channels(second[i]);
        double* ui = CoefficientTraits::Channels(u[i]);
        if (i == 0 || i == n - 1) {
            for (std::size_t c = 0; c < N; ++c) m[c] = ui[c] = 0.0;
            continue;
        }
        const double* mLow = CoefficientTraits::Channels(second[i - 1]);
        const double* uLow = CoefficientTraits::Channels(u[i - 1]);
        const auto* yLow = sample(i - 1);
        const auto* y = sample(i);
        const auto* yHigh = sample(i + 1);
        for (std::size_t c = 0; c < N; ++c) {
            const double p = 0.5 * mLow[c] + 2.0;
            m[c] = -0.5 / p;
            const double d =
                (static_cast<double>(yHigh[c]) - 2.0 * static_cast<double>(y[c])) + static_cast<double>(yLow[c]);
            ui[c] = (d * 6.0 * 0.5 - 0.5 * uLow[c]) / p;
        }
    }
    for (std::size_t k = n >= 2 ? n - 2 : 0; k >= 1; --k) {
        double* m = CoefficientTraits::Channels(second[k]);
        const double* mHigh = CoefficientTraits::Channels(second[k + 1]);
        const double* uk = CoefficientTraits::Channels(u[k]);
        for (std::size_t c = 0; c < N; ++c) m[c] = m[c] * mHigh[c] + uk[c];
    }
}

template <class T, class C>
void CalcSplineSecondDerivatives(const OneAxisVoxelInterpolatorBase<T, C>& line, const T* first,
                                 SplineCoefficient<T>* second, const std::array<std::size_t, 3>& extents,
                                 std::size_t axis)
{
    CalcSplineSecondDerivatives<T>(line.stride_y, line.stride_z, first, second, extents, axis);
}

}  // namespace Ky::detail

namespace Ky {

// The solver's name for multi-channel lines.
template <class E, class C>
void BuildSplineCoefficients(const detail::OneAxisVoxelInterpolatorBase<E, C>& line, const E* first,
                             detail::SplineCoefficient<E>* second, const std::array<std::size_t, 3>& extents,
                             std::size_t axis)
{
    static_assert(detail::VoxelElementTraits<E>::N >= 2, "single-channel lines: CalcSplineSecondDerivatives");
    detail::CalcSplineSecondDerivatives<E>(line.stride_y, line.stride_z, first, second, extents, axis);
}

// The spline of `line` at x, with the base, neighbour and weight of the linear rule; the end
// pieces continue beyond the outer centres. Integer results saturate, then round half away.
// A line of one sample gives that sample everywhere, an empty line a zero element.
template <class In, class Out, int Kind>
KY_VOXEL_INLINE Out SplineSampleKernel(const detail::OneAxisVoxelInterpolatorBase<In, Out>& line,
                                       const detail::SplineCoefficient<In>* second, double x, std::size_t axis)
{
    using InTraits = detail::VoxelElementTraits<In>;
    using OutTraits = detail::VoxelElementTraits<Out>;
    using CoefficientTraits = detail::VoxelElementTraits<detail::SplineCoefficient<In>>;
    static_assert(InTraits::N == OutTraits::N && Kind == 2);
    if (!(line.limit >= 1.5) || axis > 2) {
        if (line.limit >= 0.5 && axis <= 2) return detail::ConvertElement<Out>(line.data[0]);
        return Out();
    }
    const std::int64_t step = detail::SplineLineStep(line.stride_y, line.stride_z, axis);
    const detail::LinearTaps taps = detail::OneAxisLinearTaps(x, line.limit);
    const double t = taps.t, a = 1.0 - t;
    const double wb = (a * a * a - a), wn = (t * t * t - t);
    const auto* yb = InTraits::Channels(line.data[taps.base * step]);
    const auto* yn = InTraits::Channels(line.data[taps.partner * step]);
    const double* cb = CoefficientTraits::Channels(second[taps.base]);
    const double* cn = CoefficientTraits::Channels(second[taps.partner]);
    Out result;
    auto* out = OutTraits::Channels(result);
    for (std::size_t c = 0; c < InTraits::N; ++c) {
        const double v =
            (static_cast<double>(yn[c]) * t + static_cast<double>(yb[c]) * a) + (wb * cb[c] + wn * cn[c]) / 6.0;
        out[c] = detail::ConvertChannel<typename OutTraits::Channel>(v);
    }
    return result;
}

}  // namespace Ky

namespace Ky::detail {

// The evaluator as the scalar kernels name it.
template <class T, class C>
C SplineInterpolateAxis(const OneAxisVoxelInterpolatorBase<T, C>& line, const double* second, double x,
                        std::size_t axis);

template <class In, class Out>
class OneAxisVoxelInterpolator<In, Out, 2> final : public OneAxisVoxelInterpolatorBase<In, Out> {
public:
    // Solves the line at once: the samples must not change while the object is sampled.
    OneAxisVoxelInterpolator(const In* data_, std::uint64_t axis_, const std::array<std::size_t, 3>& extents)
        : OneAxisVoxelInterpolatorBase<In, Out>(data_, axis_, extents),
          second_derivatives(axis_ <= 2 ? extents[axis_] : 0, SplineCoefficient<In>())
    {
        if (!second_derivatives.empty())
            CalcSplineSecondDerivatives<In>(*this, data_, second_derivatives.data(), extents, axis_);
    }

    Out Sample(double x) const override
    {
        return SplineSampleKernel<In, Out, 2>(*this, second_derivatives.data(), x, this->axis);
    }

    std::vector<SplineCoefficient<In>> second_derivatives;
};

#define KY_VOXEL_SPLINE_SOLVER_EXTERN(E)                                                                               \
    extern template void CalcSplineSecondDerivatives<E>(std::uint64_t, std::uint64_t, const E*, SplineCoefficient<E>*, \
                                                        const std::array<std::size_t, 3>&, std::size_t);
#define KY_VOXEL_SPLINE_EXTERN(T, C)                                                                                \
    extern template class OneAxisVoxelInterpolator<T, C, 2>;                                                        \
    extern template C SplineInterpolateAxis<T, C>(const OneAxisVoxelInterpolatorBase<T, C>&, const double*, double, \
                                                  std::size_t);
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
// The element kinds of the upsampling: a volume's own element in and out. Unsigned short is
// above; for arrays the solver is BuildSplineCoefficients.
#define KY_VOXEL_SPLINE_ELEMENT_EXTERN(T, N) \
    extern template class OneAxisVoxelInterpolator<VoxelElement<T, N>, VoxelElement<T, N>, 2>;
#define KY_VOXEL_SPLINE_ARRAY_EXTERN(T, N)                                                                          \
    extern template void CalcSplineSecondDerivatives<array<T, N>>(std::uint64_t, std::uint64_t, const array<T, N>*, \
                                                                  SplineCoefficient<array<T, N>>*,                  \
                                                                  const std::array<std::size_t, 3>&, std::size_t);  \
    KY_VOXEL_SPLINE_ELEMENT_EXTERN(T, N)
KY_VOXEL_SPLINE_ELEMENT_EXTERN(unsigned char, 1)
KY_VOXEL_SPLINE_ELEMENT_EXTERN(float, 1)
// clang-format off
#define KY_VOXEL_SPLINE_ARRAYS_OF(X, T) \
    X(T, 2) X(T, 3) X(T, 4) X(T, 5) X(T, 6) X(T, 7) X(T, 8) X(T, 9) X(T, 10) X(T, 11) X(T, 12) X(T, 13) X(T, 14) \
    X(T, 15) X(T, 16)
// clang-format on
KY_VOXEL_SPLINE_ARRAYS_OF(KY_VOXEL_SPLINE_ARRAY_EXTERN, unsigned char)
KY_VOXEL_SPLINE_ARRAYS_OF(KY_VOXEL_SPLINE_ARRAY_EXTERN, unsigned short)
KY_VOXEL_SPLINE_ARRAYS_OF(KY_VOXEL_SPLINE_ARRAY_EXTERN, float)
#undef KY_VOXEL_SPLINE_ARRAY_EXTERN
#undef KY_VOXEL_SPLINE_ELEMENT_EXTERN
#undef KY_VOXEL_SPLINE_EXTERN
#undef KY_VOXEL_SPLINE_SOLVER_EXTERN

}  // namespace Ky::detail
