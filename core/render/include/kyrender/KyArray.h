#pragma once
// The cell of a multi-channel volume, and the double accumulator of the interpolators.
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace Ky {

// N values of T side by side, nothing before, between or after them: volumes store their cells
// as one block of these and kernels address channels by pointer arithmetic.
template <class T, std::size_t N>
struct array {
    T elems[N];

    array() : elems{} {}
    explicit array(T value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        bool allZero = true;
        for (unsigned char b : bytes) allZero = allZero && b == 0;
        if (allZero) {
            std::memset(elems, 0, sizeof(elems));
        } else {
            for (std::size_t i = 0; i < N; ++i) elems[i] = value;
        }
    }
    // Exact widening of a cell to the double accumulator.
    template <class U>
    requires(std::is_same_v<T, double> && !std::is_same_v<U, double>) explicit array(const array<U, N>& source)
        : elems{}
    {
        for (std::size_t i = 0; i < N; ++i) elems[i] = static_cast<double>(source.elems[i]);
    }

    T& operator[](std::size_t i) { return elems[i]; }
    const T& operator[](std::size_t i) const { return elems[i]; }
    T* data() { return elems; }
    const T* data() const { return elems; }
    T* begin() { return elems; }
    T* end() { return elems + N; }
    const T* begin() const { return elems; }
    const T* end() const { return elems + N; }
    static constexpr std::size_t size() { return N; }
};

// Element-wise sum of two accumulators, no conversion back and no clamping.
template <class T, std::size_t N>
requires std::is_same_v<T, double> array<T, N>
operator+(const array<T, N>& a, const array<T, N>& b)
{
    array<T, N> sum = a;
    for (std::size_t i = 0; i < N; ++i) sum.elems[i] += b.elems[i];
    return sum;
}

}  // namespace Ky
