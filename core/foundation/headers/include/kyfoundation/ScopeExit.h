#pragma once
// Runs a callable on every way out of a scope, unless released first.
#include <utility>

namespace Ky {

template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : m_f(std::move(f)) {}
    ~ScopeExit()
    {
        if (m_active) m_f();
    }
    // The scope succeeded: nothing to undo.
    void Release() { m_active = false; }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F m_f;
    bool m_active = true;
};

}  // namespace Ky
