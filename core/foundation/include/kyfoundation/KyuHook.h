#pragma once
// A call from a lower layer of core into an upper one. The lower layer owns the hook and calls it; the upper layer
// installs its function when the library loads (an initialiser at namespace scope in one of its sources), so that no
// lower layer includes an upper layer's headers. Define hooks constinit: they are ready before any initialiser runs,
// and a call that comes before the installation throws instead of calling through null.
#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>

namespace Ky {

template <class Signature>
class KyuHook;

template <class R, class... Args>
class KyuHook<R(Args...)> {
public:
    using Function = R (*)(Args...);

    constexpr explicit KyuHook(const char* name) : m_name(name) {}
    KyuHook(const KyuHook&) = delete;
    KyuHook& operator=(const KyuHook&) = delete;

    void Install(Function function) { m_function.store(function, std::memory_order_release); }
    bool IsInstalled() const { return m_function.load(std::memory_order_acquire) != nullptr; }

    // Throws std::logic_error naming the hook when nothing is installed.
    R operator()(Args... args) const
    {
        const Function function = m_function.load(std::memory_order_acquire);
        if (!function) throw std::logic_error(std::string(m_name) + " is not installed");
        return function(std::forward<Args>(args)...);
    }

private:
    std::atomic<Function> m_function{nullptr};
    const char* m_name;
};

}  // namespace Ky
