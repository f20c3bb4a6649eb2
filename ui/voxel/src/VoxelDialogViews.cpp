// How the voxel dialog brings its settings to the open views (one updater per model drawer) and who hears of it.
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvView.h"
#include "kyui/CollectViews.h"
#include "kyui/SegmentDataDialog.h"
#include "kyui/VoxelDialog.h"

namespace KyUI {

namespace {

// RDW_UPDATENOW paints before the call returns, so a view shows its new table before UpdateView
// goes on to the next updater.
void RedrawNow(CWnd& window)
{
    window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace

// Works in three steps: matches the updaters to the open views, runs them for the kinds asked for,
// then repaints the dialog windows. When CollectViews fails, nothing changes.
void VoxelDialog::UpdateView(bool volume, bool segment, bool border)
{
    std::vector<Ky::KyvView*> views;
    if (!CollectViews(views)) return;
    // Sorted by address for the binary_search that prunes closed views below.
    std::sort(views.begin(), views.end());
    for (Ky::KyvView* view : views) {
        Ky::KyvModelDrawer* drawer = view->GetModelDrawer();
        const auto served =
            std::find_if(m_viewUpdaters.begin(), m_viewUpdaters.end(),
                         [drawer](const std::shared_ptr<ViewUpdater>& u) { return u->m_pDrawer == drawer; });
        // Views that share a drawer share one updater: if A and B both show drawer D, A creates or
        // finds the updater and B is added to its m_views once.
        if (served == m_viewUpdaters.end()) {
            auto updater = std::make_shared<ViewUpdater>(view);
            updater->m_pDialog = this;
            m_viewUpdaters.push_back(std::move(updater));
        } else if (std::find((*served)->m_views.begin(), (*served)->m_views.end(), view) == (*served)->m_views.end()) {
            (*served)->m_views.push_back(view);
        }
    }
    // Views that have closed are dropped by comparing addresses, without dereferencing them. This
    // has to come before the redraw loop, which does dereference m_views.
    for (const auto& updater : m_viewUpdaters)
        std::erase_if(updater->m_views,
                      [&views](Ky::KyvView* v) { return !std::binary_search(views.begin(), views.end(), v); });
    std::erase_if(m_viewUpdaters, [](const std::shared_ptr<ViewUpdater>& u) { return u->m_views.empty(); });

    // Listeners may change the updaters while they hear of a table: the walk goes over the ones of now.
    const std::vector<std::shared_ptr<ViewUpdater>> updaters = m_viewUpdaters;
    for (const std::shared_ptr<ViewUpdater>& updater : updaters) {
        bool changed = false;
        if (volume && updater->OnUpdateVolumeColor()) {
            // Listeners get the drawer's table after the updater has run and before the views are
            // repainted.
            const auto& table = updater->m_pDrawer->GetVolumeColorTable();
            Notify([&table](EventListener& listener) { listener.OnUpdateVolumeColorTable(table); });
            changed = true;
        }
        // The call stands left of || so that it runs even when an earlier step has already set
        // `changed`.
        if (segment) changed = updater->OnUpdateSegmentColor() || changed;
        if (border) changed = updater->OnUpdateSegmentBorder() || changed;
        if (changed)
            for (Ky::KyvView* view : updater->m_views) RedrawNow(*view);
    }
    if (m_hWnd) RedrawNow(*this);
    if (m_pSegmentDataDialog && m_pSegmentDataDialog->m_hWnd) RedrawNow(*m_pSegmentDataDialog);
}

void VoxelDialog::OnEdited(bool volume, bool segment, bool border)
{
    ClearPresetSelection();
    UpdateEnablePreset();
    UpdateView(volume, segment, border);
}

// Keeps one updater per drawer. If the drawer is already served, the existing updater stays and
// takes over the given one's views; the given object itself is not stored.
void VoxelDialog::SetViewUpdater(std::shared_ptr<ViewUpdater> updater)
{
    if (!updater) return;
    const auto served =
        std::find_if(m_viewUpdaters.begin(), m_viewUpdaters.end(),
                     [&updater](const std::shared_ptr<ViewUpdater>& u) { return u->m_pDrawer == updater->m_pDrawer; });
    if (served == m_viewUpdaters.end()) {
        updater->m_pDialog = this;
        m_viewUpdaters.push_back(std::move(updater));
        return;
    }
    std::vector<Ky::KyvView*> given = updater->m_views;
    std::vector<Ky::KyvView*> kept = (*served)->m_views;
    std::sort(given.begin(), given.end());
    std::sort(kept.begin(), kept.end());
    std::vector<Ky::KyvView*> merged;
    std::set_union(given.begin(), given.end(), kept.begin(), kept.end(), std::back_inserter(merged));
    // set_union keeps repeats found within one input: {A, A} with {A, B} gives A, A, B, which
    // unique cuts to A, B.
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    (*served)->m_views = std::move(merged);
}

// The view is ignored and every updater goes; the next UpdateView builds new ones for the views
// then open.
void VoxelDialog::ClearViewUpdater(Ky::KyvView*)
{
    m_viewUpdaters.clear();
}

void VoxelDialog::AddListener(std::shared_ptr<EventListener> listener)
{
    Guard::Add(m_listeners, m_guard, std::move(listener));
}

void VoxelDialog::RemoveListener(const EventListener* listener)
{
    Guard::Remove(m_listeners, m_guard, listener);
}

}  // namespace KyUI
