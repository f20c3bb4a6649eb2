#pragma once
// The taps and weights of four points of a trilinear row at once, one point per lane, lane for lane
// the scalar rules, and the rounding of a stage's results to the channel type. Included only inside an AVX2 region, by
// a file that has included <immintrin.h> and kyvoxel/VoxelInterpolator.h (with <limits> and <type_traits>) before it;
// file-local to each includer, so that no copy built for AVX2 is shared with other code.

namespace Ky::detail {
namespace {

// The taps of four points along one axis, lane for lane the scalar rules: the voxel of the
// line that takes 1 - t, that of the line that takes t (both as doubles, exact), and t.
struct AxisTaps {
    __m256d first;
    __m256d second;
    __m256d t;
};

KY_VOXEL_INLINE __m256d Select(__m256d no, __m256d yes, __m256d mask)
{
    return _mm256_blendv_pd(no, yes, mask);
}

// The next four points of a row, one point per lane, as one point after another reaches them by
// repeated steps (set in registers: a vector load of four scalar stores would wait for them to
// retire); q moves on past them.
KY_VOXEL_INLINE void NextFourPoints(ON_3dPoint& q, const ON_3dVector& step, __m256d p[3])
{
    const double x0 = q.x, x1 = x0 + step.x, x2 = x1 + step.x, x3 = x2 + step.x;
    const double y0 = q.y, y1 = y0 + step.y, y2 = y1 + step.y, y3 = y2 + step.y;
    const double z0 = q.z, z1 = z0 + step.z, z2 = z1 + step.z, z3 = z2 + step.z;
    p[0] = _mm256_setr_pd(x0, x1, x2, x3);
    p[1] = _mm256_setr_pd(y0, y1, y2, y3);
    p[2] = _mm256_setr_pd(z0, z1, z2, z3);
    q.x = x3 + step.x;
    q.y = y3 + step.y;
    q.z = z3 + step.z;
}

// All-ones lanes for the points inside the volume: 0 <= p < high on every axis (NaN is outside).
KY_VOXEL_INLINE __m256d InsideLanes(const __m256d p[3], const __m256d high[3])
{
    __m256d inside = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    for (int a = 0; a < 3; ++a) {
        inside = _mm256_and_pd(inside, _mm256_cmp_pd(p[a], _mm256_setzero_pd(), _CMP_GE_OQ));
        inside = _mm256_and_pd(inside, _mm256_cmp_pd(p[a], high[a], _CMP_LT_OQ));
    }
    return inside;
}

// OneAxisLinearTaps on four points.
KY_VOXEL_INLINE AxisTaps LineTaps(__m256d x, __m256d limit)
{
    const __m256d half = _mm256_set1_pd(0.5), one = _mm256_set1_pd(1.0);
    const __m256d whole = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(x));
    const __m256d fraction = _mm256_sub_pd(x, whole);
    const __m256d d = Select(fraction, _mm256_sub_pd(fraction, one), _mm256_cmp_pd(fraction, half, _CMP_GE_OQ));
    const __m256d below = _mm256_cmp_pd(d, _mm256_setzero_pd(), _CMP_LT_OQ);
    AxisTaps taps{whole, _mm256_add_pd(whole, Select(_mm256_set1_pd(-1.0), one, below)),
                  _mm256_sub_pd(half, _mm256_andnot_pd(_mm256_set1_pd(-0.0), d))};
    // At or past the last centre; before the first (NaN too) last, so that it wins.
    const __m256d high = _mm256_cmp_pd(x, limit, _CMP_GE_OQ);
    const __m256d last = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(limit));
    taps.first = Select(taps.first, last, high);
    taps.second = Select(taps.second, _mm256_sub_pd(last, one), high);
    taps.t = Select(taps.t, _mm256_sub_pd(limit, x), high);
    const __m256d low = _mm256_cmp_pd(x, half, _CMP_NGE_UQ);
    taps.first = Select(taps.first, _mm256_setzero_pd(), low);
    taps.second = Select(taps.second, one, low);
    taps.t = Select(taps.t, _mm256_sub_pd(x, half), low);
    return taps;
}

// LinearAxisBase, then the rule on the line of its two taps, on four points of an axis of n.
KY_VOXEL_INLINE AxisTaps OuterTaps(__m256d c, double n)
{
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d whole = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(c));
    const __m256d lowerHalf = _mm256_cmp_pd(_mm256_sub_pd(c, whole), half, _CMP_LT_OQ);
    __m256d base = Select(whole, _mm256_sub_pd(whole, _mm256_set1_pd(1.0)), lowerHalf);
    base = Select(base, _mm256_set1_pd(n - 2.0), _mm256_cmp_pd(c, _mm256_set1_pd(n - 0.5), _CMP_GE_OQ));
    base = Select(base, _mm256_setzero_pd(), _mm256_cmp_pd(c, half, _CMP_NGE_UQ));
    AxisTaps taps = LineTaps(_mm256_sub_pd(c, base), _mm256_set1_pd(1.5));
    taps.first = _mm256_add_pd(base, taps.first);
    taps.second = _mm256_add_pd(base, taps.second);
    return taps;
}

// The stage result in the channel type, as a double again: for integers ConvertChannel lane by lane
// (maxpd gives its second operand for NaN, so NaN and negative values become 0; the fraction
// after truncation of a value in [0, top] is exact); for float the nearest float.
template <class T>
KY_VOXEL_INLINE __m256d Round(__m256d v)
{
    if constexpr (std::is_same_v<T, float>) {
        return _mm256_cvtps_pd(_mm256_cvtpd_ps(v));
    } else {
        const __m256d top = _mm256_set1_pd(static_cast<double>(std::numeric_limits<T>::max()));
        const __m256d clamped = _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), top);
        const __m256d whole = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(clamped));
        const __m256d up = _mm256_cmp_pd(_mm256_sub_pd(clamped, whole), _mm256_set1_pd(0.5), _CMP_GE_OQ);
        return _mm256_add_pd(whole, _mm256_and_pd(up, _mm256_set1_pd(1.0)));
    }
}

}  // namespace
}  // namespace Ky::detail
