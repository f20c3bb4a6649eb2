/*
 * Checks the edges of the bodies in the view's model and shows the user what was found. The
 * command collects the bodies and has their edges classified, then either reports in a message box
 * that there is no fault or steps through the non-empty edge lists, highlighting each one in the
 * view.
 */
#include "kybrep/KyxCheckBrepTopologyCommand.h"

#include <afxwin.h>

#include <kymodel/KymBody.h>
#include <kymodel/KymCurve.h>
#include <kymodel/KymEdge.h>

#include <stdexcept>
#include <string>

#include "kybrep/EdgeMultiplicity.h"
#include "kyinteraction/KycHighlightTool.h"
#include "kyinteraction/KyuGraphicalDebugger.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvView.h"

namespace Ky {

KyxCheckBrepTopologyCommand::KyxCheckBrepTopologyCommand(KyvView* view) : m_pView(view) {}

KyxCheckBrepTopologyCommand::~KyxCheckBrepTopologyCommand() = default;

void KyxCheckBrepTopologyCommand::OnCommand()
{
    // A missing view and a view without a model both end as a null model, so one test covers them.
    const boost::intrusive_ptr<KymModel> model = m_pView ? m_pView->GetModel() : nullptr;
    // Nothing checked must not read as "no faults found".
    if (!model) throw std::runtime_error("no model to check");
    CheckEdgeMultiplicity(CollectBodiesToCheck(model));
}

void KyxCheckBrepTopologyCommand::CheckEdgeMultiplicity(const std::vector<boost::intrusive_ptr<KymBody>>& bodies)
{
    const KyaEdgeMultiplicity found = ClassifyEdgeMultiplicity(bodies);
    if (found.IsEmpty()) {
        AfxMessageBox(LoadTopologyCheckString(IDS_KYX_NO_TOPOLOGY_FAULT).c_str(), 0, 0);
        return;
    }
    struct List {
        const std::vector<boost::intrusive_ptr<KymEdge>>& edges;
        unsigned int text;
        // ESC here skips the later lists.
        bool stopsOnEsc;
    };
    // The lists refer to the vectors inside found, which must outlive them. With 3 free edges,
    // none in the same direction and 2 multiple ones, two displays follow, and ESC at the first
    // skips the second.
    const List lists[] = {{found.freeEdges, IDS_KYX_FREE_EDGES_FOUND, true},
                          {found.sameDirectionEdges, IDS_KYX_SAME_DIRECTION_EDGES_FOUND, true},
                          {found.multipleEdges, IDS_KYX_MULTIPLE_EDGES_FOUND, false}};
    for (const List& list : lists) {
        if (list.edges.empty()) continue;
        // A new debugger for each list keeps the curves added for one list apart from those of the
        // next.
        KyuGraphicalDebugger debugger(m_pView);
        const std::shared_ptr<KycHighlightTool> tool = debugger.GetHighlightTool();
        tool->GetPickFilter()->SetAll(false);
        tool->EnabledRegionalPick(false);
        for (const auto& edge : list.edges) {
            const boost::intrusive_ptr<KymCurve> curve = edge->GetCurve();
            const std::shared_ptr<const ON_Curve> geometry = curve ? curve->GetPrimitive() : nullptr;
            if (geometry) debugger.AddCurve(*geometry, ON_Color(255, 0, 0, 255));
        }
        // The format comes from the library's own string table.
        const std::wstring format = EdgeListMessageFormat(list.text);
        // The number shown is the size of the list, so it includes edges that had no curve
        // geometry to draw.
        const bool goOn = debugger.Display(format.c_str(), static_cast<int>(list.edges.size()));
        if (!goOn && list.stopsOnEsc) return;
    }
}

}  // namespace Ky
