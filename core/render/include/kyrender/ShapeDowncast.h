#pragma once
// A shape as one of its kinds by its MFC run-time class: the class chain is walked from the object's own class
// toward the base B; null when B is met first or the pointer is null.
#include <afx.h>

#include <boost/intrusive_ptr.hpp>

namespace Ky {

template <class T, class B>
boost::intrusive_ptr<T> ShapeDowncast(const boost::intrusive_ptr<B>& p)
{
    if (!p) return nullptr;
    const CRuntimeClass* wanted = T::GetThisClass();
    const CRuntimeClass* stop = B::GetThisClass();
    for (const CRuntimeClass* c = p->GetRuntimeClass(); c; c = c->GetBaseClass()) {
        if (c == wanted) return boost::intrusive_ptr<T>(static_cast<T*>(p.get()));
        if (c == stop) break;
    }
    return nullptr;
}

}  // namespace Ky
