#pragma once
// The list of instances whose child is an assembly or a body; both keep it the same way.
#include <algorithm>
#include <unordered_set>

#include "kymodel/KymInstance.h"

namespace Ky {

inline KymParentInstanceList::iterator AddParentInstance(KymMemberWrapper<KymParentInstanceList>& parents,
                                                         KymInstance* pInstance)
{
    auto& list = parents.GetModifiable();
    const auto position = list.insert(list.end(), pInstance);
    parents.CountChange();
    return position;
}

// By the instance, not by its stored position: a damaged document may have left the instance out of the list.
inline void EraseParentInstance(KymMemberWrapper<KymParentInstanceList>& parents, KymInstance* pInstance)
{
    auto& list = parents.GetModifiable();
    const auto position = std::find(list.begin(), list.end(), pInstance);
    if (position != list.end()) list.erase(position);
}

// After reading: a list keeps each of its entries once, and only those that `link` accepts (an entry that names this
// object back; a damaged document may say otherwise); `link` also stores the entry's position.
template <class List, class Link>
void LinkReadList(List& list, Link&& link)
{
    std::unordered_set<const void*> seen;
    for (auto it = list.begin(); it != list.end();) {
        if (!*it || !seen.insert(&**it).second || !link(it)) {
            it = list.erase(it);
            continue;
        }
        ++it;
    }
}

}  // namespace Ky
