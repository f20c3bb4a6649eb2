/*
 * Walks a model and finishes deserializing each object it visits once, keeping a set of addresses
 * to skip repeats.
 */
#include "kyrender/KywBackIteratorResolver.h"

#include <kymodel/KymModel.h>

namespace Ky {

bool KywBackIteratorResolver::Visit(boost::intrusive_ptr<KymObject> object)
{
    if (!m_finished.insert(object.get()).second) return false;
    FinishDeserialize(object.get());
    return true;
}

void KywBackIteratorResolver::Resolve(KymModel& model)
{
    KywBackIteratorResolver resolver;
    model.Traverse(resolver);
}

}  // namespace Ky
