#pragma once
// The separable three-axis kernel: x stage on whole rows, then y, then z on lines of two stage
// results, each linear stage converted back to the element type (single-channel mixed modes aside).
// Included only where the interpolators are instantiated.
#include "kyvoxel/VoxelInterpolator.h"

namespace Ky::detail {

// Kernels with a spline axis or a result wider than the element: single-channel only, with
// windows of 1, 2 or 4 taps on y and z (defined where those kernels are instantiated).
template <class In, class Out, int ModeX, int ModeY, int ModeZ>
Out SampleScalarVoxel(const VoxelInterpolatorImplBase<In, Out>& kernel, const ON_3dPoint& point);

// The row of the trilinear kernel of float volumes of four to sixteen channels, point for point
// SamplePoint's results, where the processor has AVX2 (LinearFloatRowsAvailable()).
bool LinearFloatRowsAvailable();
template <std::size_t N>
void SampleLinearFloatRow(const array<float, N>* data, const std::array<std::size_t, 3>& extents,
                          const ON_3dPoint& start, const ON_3dVector& step, std::size_t count, const double* limit,
                          array<float, N>* out);

// The same for unsigned char and unsigned short volumes of four to sixteen channels.
template <class T, std::size_t N>
void SampleLinearIntegerRow(const array<T, N>* data, const std::array<std::size_t, 3>& extents, const ON_3dPoint& start,
                            const ON_3dVector& step, std::size_t count, const double* limit, array<T, N>* out);

// The row of the trilinear kernel of single-channel volumes (unsigned char, unsigned short, float),
// point for point SamplePoint's results, where the processor has AVX2 (LinearFloatRowsAvailable()).
template <class T>
void SampleLinearScalarRow(const T* data, const std::array<std::size_t, 3>& extents, const ON_3dPoint& start,
                           const ON_3dVector& step, std::size_t count, const double* limit, T* out);

template <class In, class Out, int ModeX, int ModeY, int ModeZ>
Out VoxelInterpolatorImpl<In, Out, ModeX, ModeY, ModeZ>::SamplePoint(const ON_3dPoint& point) const
{
    if constexpr (!std::is_same_v<In, Out> || ModeX == 2 || ModeY == 2 || ModeZ == 2) {
        return SampleScalarVoxel<In, Out, ModeX, ModeY, ModeZ>(*this, point);
    } else {
        static_assert(ModeX >= 0 && ModeX <= 1 && ModeY >= 0 && ModeY <= 1 && ModeZ >= 0 && ModeZ <= 1);
        constexpr int tapsY = ModeY == 1 ? 2 : 1;
        constexpr int tapsZ = ModeZ == 1 ? 2 : 1;
        const std::size_t nx = this->extents[0], ny = this->extents[1], nz = this->extents[2];

        std::int32_t ky[2] = {0, 1}, kz[2] = {0, 1};
        double uy = 0.0, uz = 0.0;
        if constexpr (ModeY == 1) {
            ky[0] = LinearAxisBase(point.y, ny, uy);
            ky[1] = ky[0] + 1;
        } else {
            ky[0] = NearestVoxelIndex(point.y, ny);
        }
        if constexpr (ModeZ == 1) {
            kz[0] = LinearAxisBase(point.z, nz, uz);
            kz[1] = kz[0] + 1;
        } else {
            kz[0] = NearestVoxelIndex(point.z, nz);
        }

        // The x taps and weight are the same for every row.
        LinearTaps tx{0, 0, 0.0};
        std::int32_t ix = 0;
        if constexpr (ModeX == 1)
            tx = OneAxisLinearTaps(point.x, static_cast<double>(nx) - 0.5);
        else
            ix = NearestVoxelIndex(point.x, nx);

        const auto rowStride = static_cast<std::int64_t>(nx);
        const auto layerStride = static_cast<std::int64_t>(nx * ny);
        // A single channel blends its two rows of a layer, then its two layers, side by side.
#if defined(__SSE2__)
        constexpr bool kPaired = std::is_arithmetic_v<In> && ModeY == 1;
#else
        constexpr bool kPaired = false;
#endif
        In stageX[tapsZ][tapsY];
        if constexpr (kPaired && ModeX == 1) {
#if defined(__SSE2__)
            const __m128d s = _mm_set1_pd(1.0 - tx.t), t = _mm_set1_pd(tx.t);
            for (int a = 0; a < tapsZ; ++a) {
                const In* row0 = this->data + ky[0] * rowStride + kz[a] * layerStride;
                const In* row1 = this->data + ky[1] * rowStride + kz[a] * layerStride;
                BlendScalarPair<In>(row0[tx.base], row1[tx.base], row0[tx.partner], row1[tx.partner], s, t, stageX[a]);
            }
#endif
        } else {
            for (int a = 0; a < tapsZ; ++a)
                for (int b = 0; b < tapsY; ++b) {
                    const In* row = this->data + ky[b] * rowStride + kz[a] * layerStride;
                    if constexpr (ModeX == 1)
                        stageX[a][b] = BlendLinear<In, In>(row[tx.base], row[tx.partner], tx.t);
                    else
                        stageX[a][b] = row[ix];
                }
        }

        In stageY[tapsZ];
        if constexpr (kPaired && tapsZ == 2) {
#if defined(__SSE2__)
            const LinearTaps ty = OneAxisLinearTaps(uy, 1.5);
            BlendScalarPair<In>(stageX[0][ty.base], stageX[1][ty.base], stageX[0][ty.partner], stageX[1][ty.partner],
                                _mm_set1_pd(1.0 - ty.t), _mm_set1_pd(ty.t), stageY);
#endif
        } else if constexpr (ModeY == 1) {
            const LinearTaps ty = OneAxisLinearTaps(uy, 1.5);
            for (int a = 0; a < tapsZ; ++a)
                stageY[a] = BlendLinear<In, In>(stageX[a][ty.base], stageX[a][ty.partner], ty.t);
        } else {
            for (int a = 0; a < tapsZ; ++a) stageY[a] = stageX[a][0];
        }

        if constexpr (ModeZ == 1) {
            const OneAxisVoxelInterpolator<In, Out, 1> line(stageY, 2, {1, 1, 2});
            return line.OneAxisVoxelInterpolator<In, Out, 1>::Sample(uz);
        } else {
            return ConvertElement<Out>(stageY[0]);
        }
    }
}

template <class In, class Out, int ModeX, int ModeY, int ModeZ>
Out VoxelInterpolatorImpl<In, Out, ModeX, ModeY, ModeZ>::Sample(const ON_3dPoint& point) const
{
    return SamplePoint(point);
}

template <class In, class Out, int ModeX, int ModeY, int ModeZ>
void VoxelInterpolatorImpl<In, Out, ModeX, ModeY, ModeZ>::SampleRow(ON_3dPoint start, const ON_3dVector& step,
                                                                    std::size_t count, const double* limit,
                                                                    Out* out) const
{
    using Traits = VoxelElementTraits<In>;
    if constexpr (std::is_same_v<In, Out> && std::is_same_v<typename Traits::Channel, float> && Traits::N >= 4 &&
                  ModeX == 1 && ModeY == 1 && ModeZ == 1) {
        if (LinearFloatRowsAvailable()) {
            SampleLinearFloatRow<Traits::N>(this->data, this->extents, start, step, count, limit, out);
            return;
        }
    }
    if constexpr (std::is_same_v<In, Out> && Traits::N >= 4 &&
                  (std::is_same_v<typename Traits::Channel, unsigned char> ||
                   std::is_same_v<typename Traits::Channel, unsigned short>)&&ModeX == 1 &&
                  ModeY == 1 && ModeZ == 1) {
        if (LinearFloatRowsAvailable()) {
            SampleLinearIntegerRow<typename Traits::Channel, Traits::N>(this->data, this->extents, start, step, count,
                                                                        limit, out);
            return;
        }
    }
    if constexpr (std::is_same_v<In, Out> &&
                  (std::is_same_v<In, unsigned char> || std::is_same_v<In, unsigned short> ||
                   std::is_same_v<In, float>)&&ModeX == 1 &&
                  ModeY == 1 && ModeZ == 1) {
        if (LinearFloatRowsAvailable()) {
            SampleLinearScalarRow<In>(this->data, this->extents, start, step, count, limit, out);
            return;
        }
    }
    this->SampleRowBy([this](const ON_3dPoint& q) { return SamplePoint(q); }, start, step, count, limit, out);
}

}  // namespace Ky::detail
