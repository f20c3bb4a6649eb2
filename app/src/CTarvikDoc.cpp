#include "merovant/CTarvikDoc.h"

#include <kymodel/KymInstance.h>

#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/Resource.h"

IMPLEMENT_DYNCREATE(CTarvikDoc, Ky::KywDocument)

BEGIN_MESSAGE_MAP(CTarvikDoc, Ky::KywDocument)
ON_COMMAND(ID_FILE_SAVE_PARTS, &CTarvikDoc::OnSavePartsData)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_PARTS, &CTarvikDoc::OnUpdateSavePartsData)
ON_COMMAND(ID_FILE_SAVE_PARTS_AS, &CTarvikDoc::OnSavePartsDataAs)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_PARTS_AS, &CTarvikDoc::OnUpdateSavePartsDataAs)
END_MESSAGE_MAP()

// An empty path makes the command ask for it.
void CTarvikDoc::OnSavePartsData()
{
    LoadSavePartsListCommand(false, m_strPartsListPath, m_strPlaceInfoPath).DoCommand();
}

void CTarvikDoc::OnUpdateSavePartsData(CCmdUI* pCmdUI)
{
    LoadSavePartsListCommand(false, m_strPartsListPath, m_strPlaceInfoPath).DoUpdateCommand(pCmdUI);
}

void CTarvikDoc::OnSavePartsDataAs()
{
    LoadSavePartsListCommand(false, L"", L"").DoCommand();
}

void CTarvikDoc::OnUpdateSavePartsDataAs(CCmdUI* pCmdUI)
{
    LoadSavePartsListCommand(false, L"", L"").DoUpdateCommand(pCmdUI);
}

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
