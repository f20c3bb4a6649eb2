#include "merovant/BOMInstance.h"

// Serialize stays the framework instance's: type and moves are not part of the document archive.
IMPLEMENT_SERIAL(BOMInstance, Ky::KymInstance, VERSIONABLE_SCHEMA | 16)

BOMInstance::BOMInstance() = default;

BOMInstance::~BOMInstance() = default;

boost::intrusive_ptr<Ky::KymModelObject> BOMInstance::OnDuplicate(Ky::KyuDuplicateMap& map,
                                                                  boost::intrusive_ptr<Ky::KymModel> model) const
{
    const boost::intrusive_ptr<BOMInstance> copy(static_cast<BOMInstance*>(CreateForDuplicate(std::move(model)).get()));
    if (!copy || !KymInstance::DeepCopy(copy, map)) return nullptr;
    copy->SetType(GetType());
    return copy;
}
