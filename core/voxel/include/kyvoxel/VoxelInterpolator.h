#pragma once
// The interpolator family: three-axis interpolators with one mode per axis (0 nearest, 1 linear)
// and the one-axis interpolator of their last stage. Points are in voxel units, cell-centred:
// the value of voxel i belongs to i + 0.5.
#include <opennurbs_point.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "kyrender/KyArray.h"
#include "kyvoxel/InterpolationType.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The per-sample helpers are expanded into every kernel: out-of-line copies in a shared library
// would be called through the PLT on every stage.
#define KY_VOXEL_INLINE [[gnu::always_inline]] inline

namespace Ky::detail {

// Channel type and count of an element: a bare value is one channel.
template <class E>
struct VoxelElementTraits {
    using Channel = E;
    static constexpr std::size_t N = 1;
    static Channel* Channels(E& e) { return &e; }
    static const Channel* Channels(const E& e) { return &e; }
};
template <class T, std::size_t M>
struct VoxelElementTraits<array<T, M>> {
    using Channel = T;
    static constexpr std::size_t N = M;
    static Channel* Channels(array<T, M>& e) { return e.elems; }
    static const Channel* Channels(const array<T, M>& e) { return e.elems; }
};

// A double back to a channel: integers saturate, then round half away from zero (NaN gives 0);
// float takes the nearest float; double stays.
template <class C>
KY_VOXEL_INLINE C ConvertChannel(double v)
{
    if constexpr (std::is_same_v<C, double>) {
        return v;
    } else if constexpr (std::is_floating_point_v<C>) {
        return static_cast<C>(v);
    } else {
        constexpr double top = std::numeric_limits<C>::max();
        // Selects rather than branches, so that channel loops stay straight: NaN and negative
        // values give 0, values above the top the top.
#if defined(__SSE2__)
        // maxsd gives its second operand for NaN; the compiler would branch on the selects below.
        const double clamped = _mm_cvtsd_f64(_mm_min_sd(_mm_max_sd(_mm_set_sd(v), _mm_setzero_pd()), _mm_set_sd(top)));
#else
        const double low = v >= 0.0 ? v : 0.0;
        const double clamped = low > top ? top : low;
#endif
        // lround on [0, top]: the fraction after truncation is exact.
        const auto whole = static_cast<std::int32_t>(clamped);
        return static_cast<C>(whole + (clamped - static_cast<double>(whole) >= 0.5 ? 1 : 0));
    }
}

// The taps of the one-axis linear rule on a line with limit L = n - 0.5: the value is
// (1 - t) * w[base] + t * w[partner].
struct LinearTaps {
    std::int32_t base;
    std::int32_t partner;
    double t;
};

KY_VOXEL_INLINE LinearTaps OneAxisLinearTaps(double x, double limit)
{
    // Written so that NaN takes the first case and reads taps 0 and 1.
    if (!(x >= 0.5)) return {0, 1, x - 0.5};
    if (x >= limit) {
        const auto last = static_cast<std::int32_t>(limit);  // floor: limit > 0
        return {last, last - 1, limit - x};
    }
    // floor and round half away from zero for 0.5 <= x < limit < 2^31, exactly.
    const auto whole = static_cast<std::int32_t>(x);
    const double fraction = x - static_cast<double>(whole);
    const double d = fraction >= 0.5 ? fraction - 1.0 : fraction;  // x - round(x)
    return {whole, d < 0.0 ? whole + 1 : whole - 1, 0.5 - std::fabs(d)};
}

#if defined(__SSE2__)
// Two integer channels of a linear stage at once, lane for lane the scalar formula and
// ConvertChannel: the compiler does not vectorize the selects of the saturation itself.
// maxpd gives its second operand for NaN, so NaN and negative values become 0.
template <class C>
KY_VOXEL_INLINE void BlendIntegerPair(const C* a, const C* b, __m128d s, __m128d t, C* r)
{
    const __m128d va = _mm_cvtepi32_pd(_mm_setr_epi32(a[0], a[1], 0, 0));
    const __m128d vb = _mm_cvtepi32_pd(_mm_setr_epi32(b[0], b[1], 0, 0));
    const __m128d v = _mm_add_pd(_mm_mul_pd(s, va), _mm_mul_pd(t, vb));
    const __m128d top = _mm_set1_pd(static_cast<double>(std::numeric_limits<C>::max()));
    const __m128d clamped = _mm_min_pd(_mm_max_pd(v, _mm_setzero_pd()), top);
    const __m128i whole = _mm_cvttpd_epi32(clamped);
    const __m128d up = _mm_cmpge_pd(_mm_sub_pd(clamped, _mm_cvtepi32_pd(whole)), _mm_set1_pd(0.5));
    // The all-ones lanes of `up` are -1 as integers: subtracting them adds the rounding step.
    const __m128i rounded = _mm_sub_epi32(whole, _mm_shuffle_epi32(_mm_castpd_si128(up), _MM_SHUFFLE(3, 3, 2, 0)));
    r[0] = static_cast<C>(_mm_cvtsi128_si32(rounded));
    r[1] = static_cast<C>(_mm_cvtsi128_si32(_mm_srli_si128(rounded, 4)));
}
#endif

#if defined(__SSE2__)
// BlendLinear of two single-channel pairs (a0, b0) and (a1, b1) with the same weight, lane for lane
// its formula: r[0] from the first pair, r[1] from the second.
template <class C>
KY_VOXEL_INLINE void BlendScalarPair(C a0, C a1, C b0, C b1, __m128d s, __m128d t, C* r)
{
    if constexpr (std::is_integral_v<C>) {
        const C a[2] = {a0, a1}, b[2] = {b0, b1};
        BlendIntegerPair(a, b, s, t, r);
    } else {
        const __m128d va = _mm_setr_pd(static_cast<double>(a0), static_cast<double>(a1));
        const __m128d vb = _mm_setr_pd(static_cast<double>(b0), static_cast<double>(b1));
        const __m128d v = _mm_add_pd(_mm_mul_pd(s, va), _mm_mul_pd(t, vb));
        r[0] = static_cast<C>(_mm_cvtsd_f64(v));
        r[1] = static_cast<C>(_mm_cvtsd_f64(_mm_unpackhi_pd(v, v)));
    }
}
#endif

// (1 - t) * a + t * b per channel in double, two rounded products and one sum, then converted.
template <class In, class Out>
KY_VOXEL_INLINE Out BlendLinear(const In& a, const In& b, double t)
{
    using InTraits = VoxelElementTraits<In>;
    using OutTraits = VoxelElementTraits<Out>;
    static_assert(InTraits::N == OutTraits::N);
    Out result;
    const auto* ca = InTraits::Channels(a);
    const auto* cb = InTraits::Channels(b);
    auto* cr = OutTraits::Channels(result);
    const double s = 1.0 - t;
    std::size_t first = 0;
#if defined(__SSE2__)
    using Channel = typename InTraits::Channel;
    if constexpr (std::is_integral_v<Channel> && std::is_same_v<In, Out> && InTraits::N >= 2) {
        const __m128d vs = _mm_set1_pd(s), vt = _mm_set1_pd(t);
        for (; first + 2 <= InTraits::N; first += 2) BlendIntegerPair(ca + first, cb + first, vs, vt, cr + first);
    }
#endif
    // One lane per channel: each lane keeps the order of the scalar formula.
#pragma omp simd
    for (std::size_t k = first; k < InTraits::N; ++k) {
        const double lower = s * static_cast<double>(ca[k]);
        const double upper = t * static_cast<double>(cb[k]);
        cr[k] = ConvertChannel<typename OutTraits::Channel>(lower + upper);
    }
    return result;
}

// An element of one type as another of the same channel count (a copy when they are equal).
template <class Out, class In>
KY_VOXEL_INLINE Out ConvertElement(const In& value)
{
    if constexpr (std::is_same_v<In, Out>) {
        return value;
    } else {
        using InTraits = VoxelElementTraits<In>;
        using OutTraits = VoxelElementTraits<Out>;
        Out result;
        for (std::size_t k = 0; k < InTraits::N; ++k)
            OutTraits::Channels(result)[k] =
                ConvertChannel<typename OutTraits::Channel>(static_cast<double>(InTraits::Channels(value)[k]));
        return result;
    }
}

// Nearest voxel of an axis of n voxels, held to 0..n-1; a cell boundary belongs to the upper voxel.
KY_VOXEL_INLINE std::int32_t NearestVoxelIndex(double c, std::size_t n)
{
    if (!(c >= 0.5)) return 0;
    if (c >= static_cast<double>(n) - 0.5) return static_cast<std::int32_t>(n - 1);
    return static_cast<std::int32_t>(c);
}

// The lower of the two taps of a linear axis, and the coordinate on the line of those two taps.
KY_VOXEL_INLINE std::int32_t LinearAxisBase(double c, std::size_t n, double& local)
{
    std::int32_t base;
    if (!(c >= 0.5)) {
        base = 0;
    } else if (c >= static_cast<double>(n) - 0.5) {
        base = static_cast<std::int32_t>(n - 2);
    } else {
        const auto whole = static_cast<std::int32_t>(c);
        base = c - static_cast<double>(whole) < 0.5 ? whole - 1 : whole;
    }
    local = c - static_cast<double>(base);
    return base;
}

template <class In, class Out>
class VoxelInterpolatorImplBase {
public:
    VoxelInterpolatorImplBase(const In* data_, const std::array<std::size_t, 3>& extents_)
        : data(data_), extents(extents_)
    {
    }
    virtual ~VoxelInterpolatorImplBase() = default;
    VoxelInterpolatorImplBase(const VoxelInterpolatorImplBase&) = delete;
    VoxelInterpolatorImplBase& operator=(const VoxelInterpolatorImplBase&) = delete;

    virtual Out Sample(const ON_3dPoint& point) const = 0;

    // out[i] = Sample(q) at q = start, then q += step for each next i; a point outside
    // [0, limit[a]) on any axis (NaN fails every test) gives a zero element. One call per row of a
    // resampling pass: the classes with fixed modes sample without a virtual call per point.
    virtual void SampleRow(ON_3dPoint start, const ON_3dVector& step, std::size_t count, const double* limit,
                           Out* out) const
    {
        SampleRowBy([this](const ON_3dPoint& q) { return Sample(q); }, start, step, count, limit, out);
    }

    // Voxel (0, 0, 0), borrowed: the volume outlives the interpolator and keeps its cells.
    const In* const data;
    const std::array<std::size_t, 3> extents;

protected:
    template <class F>
    KY_VOXEL_INLINE static void SampleRowBy(F&& sample, ON_3dPoint q, const ON_3dVector& step, std::size_t count,
                                            const double* limit, Out* out)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const bool inside =
                q.x >= 0.0 && q.x < limit[0] && q.y >= 0.0 && q.y < limit[1] && q.z >= 0.0 && q.z < limit[2];
            out[i] = inside ? sample(q) : Out{};
            // As ON_3dPoint's += (an out-of-line call into openNURBS), component by component.
            q.x += step.x;
            q.y += step.y;
            q.z += step.z;
        }
    }
};

// Samples every thread may share: the object never changes after construction.
template <class In, class Out, int ModeX, int ModeY, int ModeZ>
class VoxelInterpolatorImpl final : public VoxelInterpolatorImplBase<In, Out> {
public:
    using VoxelInterpolatorImplBase<In, Out>::VoxelInterpolatorImplBase;
    Out Sample(const ON_3dPoint& point) const override;
    void SampleRow(ON_3dPoint start, const ON_3dVector& step, std::size_t count, const double* limit,
                   Out* out) const override;

private:
    // The kernel itself, expanded into both entries.
    KY_VOXEL_INLINE Out SamplePoint(const ON_3dPoint& point) const;
};

template <class In, class Out>
class OneAxisVoxelInterpolatorBase {
public:
    // `extents` are those of the volume the line lies in (x, y, z); a buffer of m values sampled
    // along z is a volume of 1 x 1 x m.
    OneAxisVoxelInterpolatorBase(const In* data_, std::uint64_t axis_, const std::array<std::size_t, 3>& extents)
        : data(data_),
          axis(axis_),
          limit(axis_ <= 2 ? static_cast<double>(extents[axis_]) - 0.5 : -0.5),
          stride_y(extents[0]),
          stride_z(extents[0] * extents[1])
    {
    }
    virtual ~OneAxisVoxelInterpolatorBase() = default;
    virtual Out Sample(double x) const = 0;

    const In* data;
    std::uint64_t axis;
    double limit;
    std::uint64_t stride_y;
    std::uint64_t stride_z;
};

template <class In, class Out, int Mode>
class OneAxisVoxelInterpolator;

template <class In, class Out>
class OneAxisVoxelInterpolator<In, Out, 1> final : public OneAxisVoxelInterpolatorBase<In, Out> {
public:
    using OneAxisVoxelInterpolatorBase<In, Out>::OneAxisVoxelInterpolatorBase;

    // Linear between the two nearest centres, continued linearly beyond the outer ones. A line
    // of one sample gives it, an empty line or an axis above 2 a zero element.
    [[gnu::always_inline]] Out Sample(double x) const override
    {
        if (!(this->limit >= 1.5) || this->axis > 2) {
            if (this->limit >= 0.5 && this->axis <= 2) return ConvertElement<Out>(this->data[0]);
            return Out();
        }
        const std::int64_t step = this->axis == 0   ? 1
                                  : this->axis == 1 ? static_cast<std::int64_t>(this->stride_y)
                                                    : static_cast<std::int64_t>(this->stride_z);
        const LinearTaps taps = OneAxisLinearTaps(x, this->limit);
        return BlendLinear<In, Out>(this->data[taps.base * step], this->data[taps.partner * step], taps.t);
    }
};

}  // namespace Ky::detail

// The instances, made once in the library.
#include "kyvoxel/VoxelInterpolatorInstances.h"
