/*
 * Clears the balloon work from the document after the user confirms, by keeping only the instance
 * and move-line records of its place data. The menu entry is enabled as long as a work-plane
 * record exists, and since the reset drops that record too, the command disables itself until a
 * new one appears.
 */
#include "merovant/ResetBalloonCommand.h"

#include <afxwin.h>

#include <algorithm>

#include "merovant/BOMInstancePickTool.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"
#include "merovant/PlaceData.h"
#include "merovant/ToolCommandStrings.h"

namespace {

// Gives null for a null view and also for a document of another class, so callers need just one
// check.
CTarvikDoc* DocumentOf(CView* view)
{
    return view ? dynamic_cast<CTarvikDoc*>(view->GetDocument()) : nullptr;
}

}  // namespace

void ResetBalloonCommand::OnCommand()
{
    if (AfxMessageBox(IDS_CONFIRM_RESET_BALLOON, MB_OKCANCEL) != IDOK) return;
    CTarvikView* view = GetActiveTarvikView();
    if (!view) return;
    // Ends a running balloon tool first, which hands its records, new balloons included, to the document.
    SetDefaultPickTool(view);
    CTarvikDoc* doc = DocumentOf(view);
    if (!doc) return;
    CTarvikDoc::PlaceDataList kept;
    // The list is read only after the tool change above, so that records handed over by the ending
    // tool are filtered as well. Null records are dropped.
    for (const auto& record : doc->GetPlaceData())
        if (record &&
            (record->GetType() == C3DPlaceData::TYPE_INSTANCE || record->GetType() == C3DPlaceData::TYPE_MOVELINE))
            kept.push_back(record);
    doc->SetPlaceData(std::move(kept));
    view->InvalidateRect(nullptr, TRUE);
}

void ResetBalloonCommand::OnUpdateCommand(CCmdUI* pCmdUI)
{
    const CTarvikDoc* doc = DocumentOf(GetActiveKyvView());
    const bool hasWorkPlane =
        doc && std::any_of(doc->GetPlaceData().begin(), doc->GetPlaceData().end(), [](const auto& record) {
            return record && record->GetType() == C3DPlaceData::TYPE_WORKPLANE;
        });
    pCmdUI->Enable(hasWorkPlane ? TRUE : FALSE);
}
