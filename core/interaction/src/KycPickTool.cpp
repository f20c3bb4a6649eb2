// The pick tool's input, selection and modal picks; its drawing is in KycPickToolDraw.cpp.
#include "kyinteraction/KycPickTool.h"

#include <ppl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

#include "kyfoundation/ScopeExit.h"
#include "kyinteraction/KyvSelectionSet.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvView.h"

namespace Ky {

namespace {

// RDW_UPDATENOW paints before RedrawWindow returns, so the band and the highlight keep up with the
// cursor and do not wait for a later paint message.
constexpr UINT kRedrawNow = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;
constexpr std::ptrdiff_t kSortChunk = 2048;

// Puts the records into the form that the selection set functions need: ascending and without
// equal neighbours. Their binary searches and merges give wrong results on anything else.
void SortUnique(std::vector<KyvSelectionInfo>& elements)
{
    concurrency::parallel_buffered_sort(elements.begin(), elements.end(), std::less<>(), kSortChunk);
    elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
}

}  // namespace

KycPickTool::KycPickTool() : m_pFilter(std::make_shared<KycPickFilter>()) {}

KycPickTool::~KycPickTool() = default;

void KycPickTool::SetPickFilter(std::shared_ptr<KycPickFilter> filter)
{
    // The filter is dereferenced without a test throughout the tool, so a null one must not get
    // in.
    if (!filter) throw std::invalid_argument("null pick filter");
    m_pFilter = std::move(filter);
}

bool KycPickTool::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_ptDown = point;
    if (!m_bRegionalPick) {
        bool ctrl = false;
        Pick_impl(nFlags, point, ctrl, false);
        return true;
    }
    // Capture keeps the mouse messages coming when the drag leaves the window, so the release is
    // still seen and the drag can end.
    if (KyvView* view = GetView()) view->SetCapture();
    m_bDragging = true;
    return true;
}

bool KycPickTool::OnMouseMove(UINT, CPoint point)
{
    // Windows may send a move message although the cursor has not moved. Skipping it saves a pick
    // and a redraw.
    if (point == m_ptLast) return true;
    m_ptLast = point;
    if (m_bDragging) {
        if (KyvView* view = GetView()) view->RedrawWindow(nullptr, nullptr, kRedrawNow);
    } else if (m_bPreSelectionHighlight) {
        OnPreSelectionHighlight(point, true);
    }
    return true;
}

bool KycPickTool::OnMouseLeave()
{
    // Coming back to the same point highlights again.
    m_ptLast = CPoint(-1, -1);
    if (m_bDragging || !m_highlighted.GetElement()) return false;
    m_highlighted.Reset();
    OnHighlightChange();
    if (KyvView* view = GetView()) view->RedrawWindow(nullptr, nullptr, kRedrawNow);
    return true;
}

bool KycPickTool::OnLButtonUp(UINT nFlags, CPoint point)
{
    // A release without a drag begun by this tool is ignored. That is also the case without
    // regional picking, where the press has already picked.
    if (!m_bDragging) return false;
    ::ReleaseCapture();
    // Cleared before the pick, so that the next frame shows the selection and no longer the band.
    m_bDragging = false;
    bool ctrl = false;
    Pick_impl(nFlags, point, ctrl, false);
    return false;
}

bool KycPickTool::OnKeyDown(UINT nChar, UINT, UINT)
{
    // Keys matter only once a modal pick has been begun. The key that cancels is recorded before
    // the pump ends, so it is already in place when the modal loop returns.
    if (!m_pump) return false;
    if (nChar == VK_ESCAPE || (m_nAdditionalCancelKey != 0 && nChar == m_nAdditionalCancelKey)) {
        m_nKeyByCancel = nChar;
        m_pump->EndByCancel();
    } else if (nChar == VK_RETURN && m_bMultiElementPick) {
        m_pump->EndNormaly();
    }
    return false;
}

// Turns a click or a band into a new selection: builds the rectangle, picks, sorts the hits, then
// replaces, joins or toggles. The result is false only without a view, so true does not mean that
// something was hit. The state of the Ctrl key is handed back through ctrl.
bool KycPickTool::Pick_impl(UINT, CPoint point, bool& ctrl, bool allHits)
{
    KyvView* view = GetView();
    if (!view) return false;
    CRect rect(point, point);
    if (m_bRegionalPick) {
        rect = CRect(m_ptDown, point);
        // A drag may run up or to the left: from (50, 40) to (10, 20) it becomes left 10, top 20,
        // right 50, bottom 40.
        rect.NormalizeRect();
    }
    CRect client;
    view->GetClientRect(&client);
    // A captured drag can end outside the window, so the band is cut to the client area before its
    // size is judged.
    rect.left = std::max(rect.left, client.left);
    rect.top = std::max(rect.top, client.top);
    rect.right = std::min(rect.right, client.right);
    rect.bottom = std::min(rect.bottom, client.bottom);
    m_bLastPickWasRegion = true;
    // Both sides must be small. With a region size of 5, a band of 3 by 4 becomes a point pick in
    // a square reaching 5 pixels to each side, while one of 3 by 40 stays a region.
    if (rect.Width() < m_nPickRegionSize && rect.Height() < m_nPickRegionSize) {
        // A click, or a band too small to mean one: a point pick at the release position.
        rect = CRect(point, point);
        rect.InflateRect(m_nPickRegionSize, m_nPickRegionSize);
        m_bLastPickWasRegion = false;
    }
    const bool frontOnly = !m_bLastPickWasRegion && !allHits;
    const bool glSelect = frontOnly ? m_bUseGLSelectForPoint : m_bUseGLSelectForRegion;
    std::vector<KyvSelectionInfo> hits;
    view->PickElements(rect, m_pFilter.get(), hits, frontOnly, glSelect);
    SortUnique(hits);
    OnVerifySelectedEelments(rect, hits);
    // GetKeyState sets the high bit while the key is down, which makes the SHORT negative.
    ctrl = ::GetKeyState(VK_CONTROL) < 0;
    // A plain pick replaces the selection even when it hit nothing, so a click on empty space
    // clears it.
    if (!ctrl && !m_bDontClearSelectedElementsWhenPick) {
        m_selected = std::move(hits);
    } else if (m_bLastPickWasRegion) {
        // A band never toggles: what it covers joins.
        if (hits.size() == 1) {
            AddUnion(hits.front(), m_selected);
        } else {
            std::vector<KyvSelectionInfo> result;
            SetUnion(m_selected, hits, result);
            m_selected = std::move(result);
        }
    } else if (hits.size() == 1) {
        // A point pick toggles. With the whole elements A and B selected, picking B leaves A, and
        // picking C gives A, B and C.
        AddSymmetricDifference(hits.front(), m_selected);
    } else {
        // The result is built aside, so the old selection survives if combining the portions
        // throws.
        std::vector<KyvSelectionInfo> result;
        SetSymmetricDifference(m_selected, hits, result);
        m_selected = std::move(result);
    }
    OnVerifySelectedEelments_afterCountAdjusted(rect, m_selected);
    if (m_pump && IsSelectedElementsCompletely()) m_pump->EndNormaly();
    OnSelectionChange();
    m_highlighted.Reset();
    view->Invalidate(TRUE);
    return true;
}

bool KycPickTool::IsSelectedElementsCompletely()
{
    // Without multi-element picking, the first pick that leaves something selected ends a modal
    // pick. A miss keeps it running.
    return !m_bMultiElementPick && !m_selected.empty();
}

// Uses the same square, filter and verification hooks as a point pick, so the highlight announces
// what a click would select. Only the first hit is highlighted, and nothing is redrawn while the
// cursor stays on the same portion.
void KycPickTool::OnPreSelectionHighlight(CPoint point, bool frontOnly)
{
    KyvView* view = GetView();
    if (!view) return;
    CRect rect(point, point);
    rect.InflateRect(m_nPickRegionSize, m_nPickRegionSize);
    std::vector<KyvSelectionInfo> hits;
    view->PickElements(rect, m_pFilter.get(), hits, frontOnly, m_bUseGLSelectForPoint);
    OnVerifySelectedEelments(rect, hits);
    OnVerifySelectedEelments_afterCountAdjusted(rect, hits);
    if (!hits.empty()) {
        if (hits.front().IsSamePortion(m_highlighted)) return;
        m_highlighted = hits.front();
        OnHighlightChange();
        double nearValue = 0.0, farValue = 0.0;
        // The matrices must be stored before the redraw. OnDraw compares them with the current
        // ones and would otherwise drop the new highlight at once.
        view->GetProjector(m_highlightModelView, m_highlightProjection, nearValue, farValue, nullptr);
        view->RedrawWindow(nullptr, nullptr, kRedrawNow);
    } else if (m_highlighted.GetElement()) {
        m_highlighted.Reset();
        OnHighlightChange();
        view->RedrawWindow(nullptr, nullptr, kRedrawNow);
    }
}

// Tells whether the view has changed since the highlight was found, by exact comparison of both
// matrices. The near and far values are not compared. Without a view the answer is true.
bool KycPickTool::OnIsNeedInvalidateHighlited() const
{
    KyvView* view = GetView();
    if (!view) return true;
    ON_Xform modelView, projection;
    double nearValue = 0.0, farValue = 0.0;
    view->GetProjector(modelView, projection, nearValue, farValue, nullptr);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Written so that a NaN on either side counts as a change.
            if (!(modelView.m_xform[r][c] == m_highlightModelView.m_xform[r][c])) return true;
            if (!(projection.m_xform[r][c] == m_highlightProjection.m_xform[r][c])) return true;
        }
    return false;
}

void KycPickTool::ClearSelectedElements()
{
    m_highlighted.Reset();
    m_selected.clear();
    OnSelectionChange();
}

std::wstring KycPickTool::GetGuideMessage() const
{
    return m_guideMessage;
}

void KycPickTool::SetSelectedElements(const std::vector<KyvSelectionInfo>& elements)
{
    // The copy lets callers pass records in any order, with duplicates, or even this tool's own
    // selection. The member changes only after sorting has succeeded.
    std::vector<KyvSelectionInfo> copy = elements;
    SortUnique(copy);
    m_selected = std::move(copy);
    OnSelectionChange();
    m_highlighted.Reset();
}

void KycPickTool::OnInitializedDocument()
{
    m_selected.clear();
    OnSelectionChange();
    m_highlighted.Reset();
}

void KycPickTool::PickCancel()
{
    if (m_pump) m_pump->EndByCancel();
}

void KycPickTool::BeginSyncModalPick(std::shared_ptr<KywModalMessagePump> pump)
{
    // A key left from an earlier pick must not be taken for the one that cancelled this pick.
    m_nKeyByCancel = 0;
    m_pump = std::move(pump);
    OnBeginModalPick();
}

// Second half of a pick whose pump the caller runs, to be called after BeginSyncModalPick. The
// status is read before the hook runs, so the result does not depend on what the hook does.
bool KycPickTool::EndSyncModalPick()
{
    if (!m_pump) throw std::logic_error("no modal pick was begun");
    const KywModalMessagePump::MESSAGE_PUMP_END_STATUS status = m_pump->GetEndStatus();
    OnEndModalPick(status);
    if (KyvView* view = GetView()) view->Invalidate(TRUE);
    return status == KywModalMessagePump::MESSAGE_PUMP_END_NORMAL;
}

// Runs a complete pick and blocks until the pump ends. True means a normal end, which does not
// prove that something is selected: Return can end a multi-element pick with nothing chosen.
bool KycPickTool::DoModalPick(std::shared_ptr<KywModalMessagePump> pump)
{
    KyvView* view = GetView();
    KyvModelDrawer* drawer = view ? view->GetModelDrawer() : nullptr;
    // Show what the filter can pick; whatever was shown before comes back on every way out.
    struct Previous {
        bool showVertex = false;
        double facetVertexSize = 0.0;
        bool showFacetEdges = false;
    } previous;
    if (drawer) {
        previous = {drawer->IsShowVertex(), drawer->GetFacetVertexSize(), drawer->IsShowFacetEdges()};
        if (m_pFilter->m_bVertex) drawer->SetShowVertex(true);
        // Mesh vertices are drawn slightly smaller than the pick distance: a region size of 5
        // gives 4, and a size of 1 is raised from 0 to 1.
        if (m_pFilter->m_bMesh && m_pFilter->m_bMeshVertex)
            drawer->SetFacetVertexSize(std::max(1.0, static_cast<double>(m_nPickRegionSize - 1)));
        if (m_pFilter->m_bMesh && m_pFilter->m_bMeshEdge) drawer->SetShowFacetEdges(true);
    }
    Ky::ScopeExit restore([&] {
        if (!drawer) return;
        if (m_pFilter->m_bVertex) drawer->SetShowVertex(previous.showVertex);
        if (m_pFilter->m_bMesh && m_pFilter->m_bMeshVertex) drawer->SetFacetVertexSize(previous.facetVertexSize);
        if (m_pFilter->m_bMesh && m_pFilter->m_bMeshEdge) drawer->SetShowFacetEdges(previous.showFacetEdges);
    });
    if (view) view->Invalidate(TRUE);
    if (!pump) pump = std::make_shared<KywModalMessagePump>();
    // The tool shares the pump, so its key and mouse handlers can end the loop. The local pointer
    // keeps the pump alive until its status has been used.
    BeginSyncModalPick(pump);
    const KywModalMessagePump::MESSAGE_PUMP_END_STATUS status = pump->DoModal();
    OnEndModalPick(status);
    if (view) view->Invalidate(TRUE);
    return status == KywModalMessagePump::MESSAGE_PUMP_END_NORMAL;
}

// Without a view or drawer both colours keep the caller's values, so the caller must initialise
// them.
void KycPickTool::GetHighlightedElementTextColor(const KyvSelectionInfo& info, std::array<float, 4>& backColor,
                                                 std::array<float, 4>& textColor) const
{
    KyvView* view = GetView();
    if (KyvModelDrawer* drawer = view ? view->GetModelDrawer() : nullptr)
        drawer->GetHighlightedElementTextColor(info, backColor, textColor);
}

std::wstring KycPickTool::OnCreateHighlightedElementText(const KyvSelectionInfo& info, int& fontHeight)
{
    KyvView* view = GetView();
    KyvModelDrawer* drawer = view ? view->GetModelDrawer() : nullptr;
    // The label drawing takes an empty text to mean that there is nothing to draw.
    if (!drawer) return {};
    const boost::intrusive_ptr<KymShape> element = info.GetElement();
    // A body is described only when the filter picks bodies and the element belongs to one.
    // Otherwise the text is about the element itself.
    const bool bodyMode = m_pFilter->m_bBody && element && element->GetBodyBelongTo();
    return drawer->CreateHighligtedElementText(info, bodyMode, fontHeight);
}

}  // namespace Ky
