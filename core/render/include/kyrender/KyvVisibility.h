#pragma once
// Ky::KyvVisibility: a value in [0, 1] that fades between timed keys on the multimedia clock.
#include <windows.h>

#include <list>
#include <utility>

namespace Ky {

class KyvVisibility {
public:
    KyvVisibility() = default;
    virtual ~KyvVisibility() = default;
    KyvVisibility(const KyvVisibility&) = delete;
    KyvVisibility& operator=(const KyvVisibility&) = delete;

    // Queued after the changes still running: the change starts when they end.
    void AddChange(float value, DWORD milliseconds);
    // The value now; changing stays true on the call that reaches the last key.
    void GetCurrent(float& value, bool& changing);
    // The value now, kept from here on.
    void Steady(float& value, bool& changing);

private:
    float m_current = 1.0f;
    std::list<std::pair<DWORD, float>> m_keys;
};

}  // namespace Ky
