/*
 * Collects geometry in a highlight tool of its own and shows it in a view on request, with a
 * caption, blocking until the user ends the pick. The geometry stays after a display, so later
 * calls add to it until Clear is called.
 */
#include "kyinteraction/KyuGraphicalDebugger.h"

#include "kyinteraction/KycHighlightTool.h"
#include "kyrender/KyvView.h"
#include "kyrender/WindowsHelpers.h"

namespace Ky {

// A null view selects the view that is active at construction. If there is none either, geometry
// can still be added, but DisplayCaption returns false at once.
KyuGraphicalDebugger::KyuGraphicalDebugger(KyvView* view)
    : m_view(view ? view : GetActiveKyView()), m_highlightTool(std::make_shared<KycHighlightTool>())
{
}

KyuGraphicalDebugger::~KyuGraphicalDebugger() = default;

void KyuGraphicalDebugger::AddCurve(const ON_Curve& curve, const ON_Color& color)
{
    m_highlightTool->AddCurve(curve, color);
}

void KyuGraphicalDebugger::AddPlane(const KyuLimitPlane& plane, const ON_Color& color)
{
    m_highlightTool->AddPlane(plane, color);
}

void KyuGraphicalDebugger::AddPoint(const ON_3dPoint& point, const ON_Color& color)
{
    m_highlightTool->AddPoint(point, color);
}

void KyuGraphicalDebugger::AddPolyline(const std::vector<ON_3dPoint>& polyline, const ON_Color& color)
{
    m_highlightTool->AddPolyline(polyline, color);
}

void KyuGraphicalDebugger::AddUVCurve(const ON_Curve& uvCurve, const ON_Surface& surface, const ON_Color& color)
{
    m_highlightTool->AddUVCurve(uvCurve, surface, color);
    m_highlightTool->AddPoint(uvCurve.PointAtStart(), ON_Color(255, 255, 255, 255));
}

void KyuGraphicalDebugger::AddUVPolyline(const std::vector<ON_2dPoint>& uv, const ON_Surface& surface,
                                         const ON_Color& color)
{
    m_highlightTool->AddUVPolyline(uv, surface, color);
}

void KyuGraphicalDebugger::Clear()
{
    m_highlightTool->Clear();
}

bool KyuGraphicalDebugger::DisplayCaption(const CString& caption)
{
    if (!m_view) return false;
    // The shared pointer keeps the previous tool alive while the view holds the highlight tool
    // instead.
    const std::shared_ptr<KycTool> previous = m_view->GetCurrentTool();
    m_view->SetCurrentTool(m_highlightTool);
    // The caller's tool comes back also when the pick throws.
    struct Restore {
        KyvView* view;
        std::shared_ptr<KycTool> tool;
        ~Restore() { view->SetCurrentTool(tool); }
    } restore{m_view, previous};
    // The result is true for a normal end and false for a cancelled pick. It is computed before
    // the previous tool is put back.
    return m_highlightTool->Highlight(caption);
}

}  // namespace Ky
