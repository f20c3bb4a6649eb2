#pragma once
// The list of instances whose child is an assembly or a body; both keep it the same way.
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

inline void EraseParentInstance(KymMemberWrapper<KymParentInstanceList>& parents,
                                KymParentInstanceList::iterator position)
{
    parents.GetModifiable().erase(position);
}

}  // namespace Ky
