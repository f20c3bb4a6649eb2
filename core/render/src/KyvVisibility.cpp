/*
 * Fades a visibility value along a queue of keys, each a time and a value. AddChange appends a
 * target, GetCurrent interpolates between the two keys around the present time and drops those
 * already passed, and Steady stops the fade at the value reached. With the queue empty, m_current
 * alone holds the value.
 */
#include "kyrender/KyvVisibility.h"

#include <algorithm>
#include <iterator>

#include "kywin32/Timing.h"

namespace Ky {

void KyvVisibility::AddChange(float value, DWORD milliseconds)
{
    value = std::clamp(value, 0.0f, 1.0f);
    // A starting key pins the present value to the present time; later changes begin where the
    // last one ends.
    if (m_keys.empty()) m_keys.emplace_back(timeGetTime(), m_current);
    m_keys.emplace_back(m_keys.back().first + milliseconds, value);
}

void KyvVisibility::GetCurrent(float& value, bool& changing)
{
    if (m_keys.empty()) {
        value = m_current;
        changing = false;
        return;
    }
    changing = true;
    const DWORD now = timeGetTime();
    auto a = m_keys.begin();
    auto b = std::next(a);
    while (b != m_keys.end() && now >= b->first) {
        a = b;
        ++b;
    }
    if (b == m_keys.end()) {
        m_current = a->second;
        value = m_current;
        // `changing` stays true for this call and turns false from the next one on.
        m_keys.clear();
        return;
    }
    m_keys.erase(m_keys.begin(), a);
    const float t =
        b->first == a->first ? 0.0f : static_cast<float>(now - a->first) / static_cast<float>(b->first - a->first);
    // 50 ms into a 200 ms change from 0 to 1, t is 0.25 and so is the value.
    m_current = static_cast<float>((1.0 - t) * a->second + static_cast<double>(t) * b->second);
    value = m_current;
}

void KyvVisibility::Steady(float& value, bool& changing)
{
    GetCurrent(value, changing);
    m_keys.clear();
}

}  // namespace Ky
