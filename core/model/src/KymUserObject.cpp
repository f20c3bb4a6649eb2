#include "kymodel/KymUserObject.h"

#include "ModelSerialize.h"

namespace Ky {

IMPLEMENT_SERIAL(KymUserObject, KymModelObject, KymSchema)

void KymUserObject::OnSetParent(KymModel* pModel, KymModel::UserObjectList::iterator position)
{
    if (KymModel* pOld = m_pParentModel.Get()) {
        // The old list's entry may hold the last reference.
        boost::intrusive_ptr<KymUserObject> self(this);
        pOld->EraseUserObject(self);
    }
    m_itInParentModel = position;
    m_pParentModel = pModel;
}

bool KymUserObject::DeepCopy(boost::intrusive_ptr<KymUserObject> copy, KyuDuplicateMap& map) const
{
    return KymModelObject::DeepCopy(copy, map);
}

boost::intrusive_ptr<KymModelObject> KymUserObject::OnDuplicate(KyuDuplicateMap& map,
                                                                boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymUserObject>(map, std::move(model));
}

void KymUserObject::Serialize(CArchive& ar)
{
    KymModelObject::Serialize(ar);
    SerializeReference(ar, m_pParentModel.GetUncounted());
}

}  // namespace Ky
