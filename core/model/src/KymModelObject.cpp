/*
 * Ties an object to its model through a plain pointer: it reports changes, unregisters on deletion
 * and registers again when read from an archive. Duplication goes through a map from source to
 * copy, so an object reached by several routes is copied once.
 */
#include "kymodel/KymModelObject.h"

#include "ModelSerialize.h"
#include "kymodel/KymModel.h"

namespace Ky {

KY_IMPLEMENT_SERIAL_ABSTRACT(KymModelObject, KymObject, KymSchema)

boost::intrusive_ptr<KymModelObject> KymModelObject::Duplicate(KyuDuplicateMap& map,
                                                               boost::intrusive_ptr<KymModel> model) const
{
    boost::intrusive_ptr<KymModelObject> copy;
    if (map.Find(this, copy)) return copy;
    copy = OnDuplicate(map, std::move(model));
    // A null result is not recorded, so a later request for the same object tries again.
    if (copy) map.Insert(this, copy.get());
    return copy;
}

boost::intrusive_ptr<KymModelObject> KymModelObject::Duplicate(boost::intrusive_ptr<KymModel> model) const
{
    // The map lasts for this call only, so two calls give two independent copies.
    KyuDuplicateMap map;
    return Duplicate(map, std::move(model));
}

bool KymModelObject::DeepCopy(boost::intrusive_ptr<KymModelObject>, KyuDuplicateMap&) const
{
    return true;
}

boost::intrusive_ptr<KymModelObject> KymModelObject::CreateForDuplicate(boost::intrusive_ptr<KymModel> model) const
{
    // A given model wins over the object's own; without one the copy joins the source's model.
    KymModel* pTarget = model ? model.get() : m_pModel;
    if (!pTarget) throw std::logic_error("no model to duplicate into");
    return pTarget->Create(this);
}

void KymModelObject::OnPreModify()
{
    if (m_pModel) m_pModel->OnPreModifyModelObject(this);
}

KymModelObject::~KymModelObject()
{
    // Deleted without a release: its model must not keep it.
    if (m_pModel) m_pModel->OnDeleteModelObject(this);
}

void KymModelObject::OnDeleteObject()
{
    // Even while still being read (a damaged document leaves objects unfinished): the model must not keep it.
    if (m_pModel) m_pModel->OnDeleteModelObject(this);
}

void KymModelObject::Serialize(CArchive& ar)
{
    KymObject::Serialize(ar);
    SerializeReference(ar, m_pModel);
    if (m_pModel) m_pModel->OnCreateModelObject(this);
}

}  // namespace Ky
