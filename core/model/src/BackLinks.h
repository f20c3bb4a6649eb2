#pragma once
// The raw back-link lists of the B-rep (the trimming edges of an edge, the edges of a vertex):
// one entry per holder, whose position the holder keeps.
#include <list>

#include "kymodel/KymMemberWrapper.h"

namespace Ky {

template <class T>
typename std::list<T*>::iterator AddBackLink(KymMemberWrapper<std::list<T*>>& links, T* pHolder)
{
    auto& list = links.GetModifiable();
    const auto position = list.insert(list.end(), pHolder);
    links.CountChange();
    return position;
}

template <class T>
void EraseBackLink(KymMemberWrapper<std::list<T*>>& links, typename std::list<T*>::iterator position)
{
    links.GetModifiable().erase(position);
}

}  // namespace Ky
