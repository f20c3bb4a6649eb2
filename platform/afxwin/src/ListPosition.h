#pragma once
// POSITION over a std::list: the 1-based index of the next element, null past the end.
#include <iterator>
#include <list>

#include "afx.h"

namespace KyWin {

template <class T>
POSITION FirstPosition(const std::list<T>& list)
{
    return list.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(1));
}

template <class T>
T NextAt(const std::list<T>& list, POSITION& pos)
{
    const size_t index = reinterpret_cast<std::uintptr_t>(pos) - 1;
    if (!pos || index >= list.size()) {
        pos = nullptr;
        return T{};
    }
    auto it = std::next(list.begin(), static_cast<std::ptrdiff_t>(index));
    pos = index + 1 < list.size() ? reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(index + 2)) : nullptr;
    return *it;
}

// MFC's default window class of frames and views, registered on first use.
LPCWSTR FrameOrViewClass();

}  // namespace KyWin
