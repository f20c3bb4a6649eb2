/*
 * Edits the attributes of the parts entry behind one instance and keeps the attribute maps from
 * before and after the dialog, so undo and redo just put one of the two back. The entry is looked
 * up through the document's placement records when the command runs, and Undo and Redo reuse what
 * that run found.
 */
#include "merovant/PropertyCommand.h"

#include <afxwin.h>
#include <kyrender/KyvView.h>

#include "merovant/AttrSettingDialog.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/PartsAssy.h"
#include "merovant/PlaceData.h"

PartsAssy* FindPartsAssyOfInstance(const CTarvikDoc& doc, const Ky::KymInstance* instance)
{
    std::wstring id;
    const auto& ids = doc.GetIdOfInstance();
    // The map is keyed by non-const pointers; the cast serves the lookup, and nothing is changed
    // through it.
    if (const auto found = ids.find(const_cast<Ky::KymInstance*>(instance)); found != ids.end()) id = found->second;
    const CTarvikDoc::PlaceDataList& records = doc.GetPlaceData();
    for (const auto& record : records) {
        // The type test must come before the downcast below, which is valid for instance records
        // only.
        if (!record || record->GetType() != C3DPlaceData::TYPE_INSTANCE) continue;
        const auto& placed = static_cast<const C3DPlaceData_Instance&>(*record);
        if (placed.m_instanceId == id) return placed.m_pPartsAssy.get();
    }
    return nullptr;
}

PropertyCommand::PropertyCommand(Ky::KyvView* view, boost::intrusive_ptr<Ky::KymInstance> target)
    : UndoableCommand(view), m_pTarget(std::move(target))
{
}

void PropertyCommand::OnCommand()
{
    // Each early return below leaves this false; it turns true only after OK.
    m_bDone = false;
    if (!m_pTarget) return;
    Ky::KyvView* view = GetActiveKyvView();
    auto* doc = view ? dynamic_cast<CTarvikDoc*>(view->GetDocument()) : nullptr;
    if (!doc) return;
    m_pPartsAssy = FindPartsAssyOfInstance(*doc, m_pTarget.get());
    if (!m_pPartsAssy) return;
    // Copied before the dialog gets the entry, since the dialog changes the attributes in place.
    m_before = m_pPartsAssy->m_attrs;
    AttrSettingDialog dialog(m_pPartsAssy);
    if (dialog.DoModal() != IDOK) return;
    m_bDone = true;
    m_after = m_pPartsAssy->m_attrs;
    // The attributes go into the parts list: without the flag a close would drop them unasked.
    doc->SetModifiedFlag(TRUE);
}

void PropertyCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pTarget != nullptr);
}

void PropertyCommand::Undo()
{
    Apply(m_before);
}

void PropertyCommand::Redo()
{
    Apply(m_after);
}

void PropertyCommand::Apply(const std::map<std::wstring, std::wstring>& attrs)
{
    if (!m_pPartsAssy) return;
    m_pPartsAssy->m_attrs = attrs;
    if (CDocument* doc = m_pView ? m_pView->GetDocument() : nullptr) doc->SetModifiedFlag(TRUE);
}
