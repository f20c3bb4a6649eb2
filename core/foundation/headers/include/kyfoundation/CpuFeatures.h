#pragma once
// Whether the wide (AVX2) loops may run: the processor is asked once per process. Tests force the narrow loops
// on a machine that has AVX2 through ForceNarrowLoops, so that both forms are checked against each other.
#include <atomic>

namespace Ky {

namespace detail {
inline std::atomic<int>& Avx2Override()
{
    static std::atomic<int> value{-1};  // -1: as the processor says; 0: narrow loops; 1: wide loops if possible
    return value;
}
}  // namespace detail

inline bool HasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool available = __builtin_cpu_supports("avx2");
#else
    static const bool available = false;
#endif
    return available && detail::Avx2Override().load(std::memory_order_relaxed) != 0;
}

// While alive, HasAvx2() answers false (narrow = true) or the processor's answer (narrow = false).
class ForceNarrowLoops {
public:
    explicit ForceNarrowLoops(bool narrow = true) : m_saved(detail::Avx2Override().exchange(narrow ? 0 : -1)) {}
    ~ForceNarrowLoops() { detail::Avx2Override().store(m_saved); }
    ForceNarrowLoops(const ForceNarrowLoops&) = delete;
    ForceNarrowLoops& operator=(const ForceNarrowLoops&) = delete;

private:
    int m_saved;
};

}  // namespace Ky
