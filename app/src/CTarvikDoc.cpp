#include "merovant/CTarvikDoc.h"

#include <kymodel/KymInstance.h>

IMPLEMENT_DYNCREATE(CTarvikDoc, Ky::KywDocument)

// 32798 and 32823 (saving the parts data) join the message map with the load and save command; until then MFC
// greys them.

CTarvikDoc::CTarvikDoc() = default;

CTarvikDoc::~CTarvikDoc() = default;

void CTarvikDoc::ResetLookups()
{
    m_instancesByPartsEntry.clear();
    m_instancesById.clear();
    m_partsEntryOfInstance.clear();
    m_idOfInstance.clear();
}

void CTarvikDoc::SetInstancesByPartsEntry(const InstancesByPartsEntry& map)
{
    m_instancesByPartsEntry = map;
    for (const auto& [entry, instances] : m_instancesByPartsEntry)
        for (const auto& instance : instances) m_partsEntryOfInstance[instance.get()] = entry;
}

void CTarvikDoc::SetInstancesById(const InstancesById& map)
{
    m_instancesById = map;
    for (const auto& [id, instance] : m_instancesById) m_idOfInstance[instance.get()] = id;
}
