#pragma once
// Lists of a B-rep object whose entries know their position: the owned children of a face or a
// loop, and the raw back links of an edge (its trimming edges) or a vertex (its edges).
#include <list>

#include "kymodel/KymMemberWrapper.h"

namespace Ky {

// Appends `value`, counting the list before and after; returns the new entry's position.
template <class T>
typename std::list<T>::iterator AppendCounted(KymMemberWrapper<std::list<T>>& list, T value)
{
    auto& entries = list.GetModifiable();
    const auto position = entries.insert(entries.end(), std::move(value));
    list.CountChange();
    return position;
}

template <class T>
void EraseCounted(KymMemberWrapper<std::list<T>>& list, typename std::list<T>::iterator position)
{
    list.GetModifiable().erase(position);
}

}  // namespace Ky
