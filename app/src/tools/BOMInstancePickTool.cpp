/*
 * Publishes what a click has picked: when viewer mode is on and the click changed the selection,
 * the parts id and instance id of each picked instance go to shared memory as one text.
 * SetDefaultPickTool installs this tool in a view.
 */
#include "merovant/BOMInstancePickTool.h"

#include <kyrender/KyvView.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolContext.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/SharedMemory.h"

BOMInstancePickTool::BOMInstancePickTool()
{
    // With this off, ChooseTarget takes the innermost level without opening the level dialog.
    m_askTargetLevel = false;
}

bool BOMInstancePickTool::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Copied before the base handler runs, so that a click which leaves the selection unchanged
    // writes nothing.
    const std::vector<Ky::KyvSelectionInfo> before = m_selected;
    const bool result = Ky::KycPickTool::OnLButtonDown(nFlags, point);
    if (m_selected == before || !ToolContext::IsViewerMode()) return result;
    const CTarvikDoc* doc = ToolContext::DocumentOf(GetActiveKyvView());
    std::vector<std::wstring> partsIds, instanceIds;
    for (const auto& entry : m_selected) {
        const auto& path = entry.GetInstancePath();
        if (path.empty()) continue;
        Ky::KymInstance* instance = path.back().get();
        // Both lists grow together, so the same index means the same instance in each.
        partsIds.push_back(doc ? ToolContext::IdOf(doc->GetPartsEntryOfInstance(), instance) : std::wstring());
        instanceIds.push_back(doc ? ToolContext::IdOf(doc->GetIdOfInstance(), instance) : std::wstring());
    }
    // The one writer of the block: a text too long for it ends at a whole character, with its NUL.
    WriteSharedMemoryText(FormatPickedIds(partsIds, instanceIds));
    return result;
}

void SetDefaultPickTool(Ky::KyvView* view)
{
    if (view) view->SetCurrentTool(std::make_shared<BOMInstancePickTool>());
}
