/*
 * Widens picks on faces and meshes to whole BOM instances and mirrors the result in the tree.
 * Pick_impl drives a click: hit shapes grow to all shapes of their BOM instance, ChooseTarget
 * settles the level, m_selected is replaced, extended or reduced, and OnSelectionChange selects
 * the matching tree items. The common unit is MoveTarget, an instance with the path of instances
 * above it; FindShapeTarget recovers one from a shape and its path, and AppendShapeSelections
 * turns one back into shapes. GetMoveTargets condenses a selection by replacing complete sets of
 * children with their parent.
 */
#include "merovant/BOMTreeSyncTool.h"

#include <kymodel/KymBody.h>
#include <kymodel/KymShape.h>
#include <kyrender/KycPickFilter.h>
#include <kyrender/KyvView.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "ToolContext.h"
#include "merovant/BOMInstance.h"
#include "merovant/BOMInstanceTree.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/SelectPartsAssyDialog.h"

using ToolContext::AsBOMInstance;

namespace {

constexpr const wchar_t* kLevelDialogTitle = L"移動対象を選択してください";

// A sorted copy of a selection for membership tests.
std::vector<Ky::KyvSelectionInfo> SortedCopy(const std::vector<Ky::KyvSelectionInfo>& entries)
{
    std::vector<Ky::KyvSelectionInfo> copy = entries;
    ToolContext::SortUnique(copy);
    return copy;
}

// The vector has to be sorted, as SortedCopy leaves it, because the search is binary.
bool Contains(const std::vector<Ky::KyvSelectionInfo>& sorted, const Ky::KyvSelectionInfo& entry)
{
    return std::binary_search(sorted.begin(), sorted.end(), entry);
}

}  // namespace

// Climbs to the nearest BOM instance, the starting one included, and drops one path element per
// level, so the returned path holds just what lies above the instance found. From a geometry
// instance with path [A, P], where P is a BOM instance, the result is P with path [A]. The target
// is invalid when the path or the parents run out first.
MoveTarget FindEnclosingBOMInstance(Ky::KymInstance* instance, MoveTarget::Path path)
{
    while (instance) {
        if (BOMInstance* bom = AsBOMInstance(instance)) return MoveTarget(bom, std::move(path));
        const Ky::KymAssembly* assembly = instance->GetParentAssembly();
        if (!assembly || assembly->GetParentInstances().empty() || path.empty()) break;
        // An assembly shared by several instances (a part placed more than once) is climbed through the one the
        // path came down by, so that the occurrence that was picked is the one found.
        const auto& parents = assembly->GetParentInstances();
        // The first parent is the fallback for a path that names none of them. The path loses its
        // last element in that case too, which keeps its length in step with the climb.
        Ky::KymInstance* up = parents.front();
        if (std::find(parents.begin(), parents.end(), path.back().get()) != parents.end()) up = path.back().get();
        path.pop_back();
        instance = up;
    }
    return {};
}

// The path names the instances above the body's own instance, without that instance itself. A null
// shape, a shape without a body, or a body with no BOM instance above it gives an invalid target.
MoveTarget FindShapeTarget(boost::intrusive_ptr<Ky::KymShape> shape, MoveTarget::Path path)
{
    const Ky::KymBody* body = shape ? shape->GetParentBody() : nullptr;
    if (!body) return {};
    // A body held by several instances: the holder the path came down by goes first.
    if (!path.empty() && body->GetParentInstances().size() > 1)
        for (Ky::KymInstance* parent : body->GetParentInstances()) {
            const Ky::KymAssembly* assembly = parent->GetParentAssembly();
            if (!assembly) continue;
            const auto& holders = assembly->GetParentInstances();
            if (std::find(holders.begin(), holders.end(), path.back().get()) == holders.end()) continue;
            MoveTarget target = FindEnclosingBOMInstance(parent, path);
            if (target.IsValid()) return target;
        }
    // Reached with a single holder, with an empty path, or when no holder on the path led to a BOM
    // instance; the first holder that leads to one wins.
    for (Ky::KymInstance* parent : body->GetParentInstances()) {
        MoveTarget target = FindEnclosingBOMInstance(parent, path);
        if (target.IsValid()) return target;
    }
    return {};
}

Ky::KyvSelectionInfo MakeShapeSelection(const boost::intrusive_ptr<Ky::KymShape>& shape, const MoveTarget::Path& path)
{
    Ky::KyvSelectionInfo info;
    info.SetElement(shape,
                    [](boost::intrusive_ptr<Ky::KymShape> s) { return static_cast<int64_t>(s->GetChangedCount()); });
    info.SetInstancePath(path);
    return info;
}

// The path passed in must end just above the instance. It is taken by value, so each branch of the
// recursion extends its own copy. An assembly's instance joins the path before the descent and a
// body's instance does not, which is the form FindShapeTarget reads.
void AppendShapeSelections(Ky::KymInstance* instance, MoveTarget::Path path, std::vector<Ky::KyvSelectionInfo>& out)
{
    if (!instance) return;
    if (const auto body = instance->GetChildBody()) {
        for (const auto& shape : body->GetShapes()) out.push_back(MakeShapeSelection(shape, path));
    } else if (const auto assembly = instance->GetChildAssembly()) {
        path.emplace_back(instance);
        for (const auto& child : assembly->GetChildInstances()) AppendShapeSelections(child.get(), path, out);
    }
}

BOMTreeSyncTool::BOMTreeSyncTool()
{
    auto filter = std::make_shared<Ky::KycPickFilter>();
    filter->SetAll(false);
    filter->m_bFace = true;
    filter->m_bMesh = true;
    SetPickFilter(filter);
}

BOMTreeSyncTool::~BOMTreeSyncTool() = default;

// Rewrites the picks in place: a hit on one face becomes all shapes of its BOM instance, and a hit
// with no BOM instance above it disappears.
void BOMTreeSyncTool::OnVerifySelectedEelments(const CRect&, std::vector<Ky::KyvSelectionInfo>& picked)
{
    if (picked.empty()) return;
    std::vector<Ky::KyvSelectionInfo> result;
    for (const auto& entry : picked) {
        const MoveTarget target = FindShapeTarget(entry.GetElement(), entry.GetInstancePath());
        if (target.IsValid()) AppendShapeSelections(target.m_instance, target.m_path, result);
    }
    // Two hits on the same part append its shapes twice, and the search below needs sorted input.
    ToolContext::SortUnique(result);
    // The first picked entry leads, so that the highlight shows the element under the cursor.
    const auto first = std::lower_bound(result.begin(), result.end(), picked.front());
    // Moves one entry to the front and keeps the others in order: with c picked, [a, b, c, d]
    // becomes [c, a, b, d]. The list is no longer sorted after this, so later membership tests
    // need a sorted copy.
    if (first != result.end() && *first == picked.front()) std::rotate(result.begin(), first, first + 1);
    picked = std::move(result);
}

// Shift adds the chosen level, with or without Ctrl; Ctrl alone removes the picked shapes; a plain
// click replaces the selection. The modifiers are read from the keyboard, and the state of Ctrl
// goes back to the caller through the reference.
bool BOMTreeSyncTool::Pick_impl(UINT, CPoint point, bool& ctrl, bool allHits)
{
    Ky::KyvView* view = GetView();
    if (!view) return true;
    CRect rect(point, point);
    rect.InflateRect(m_nPickRegionSize, m_nPickRegionSize);
    std::vector<Ky::KyvSelectionInfo> picked;
    view->PickElements(rect, m_pFilter.get(), picked, !allHits,
                       allHits ? m_bUseGLSelectForRegion : m_bUseGLSelectForPoint);
    ToolContext::SortUnique(picked);
    OnVerifySelectedEelments(rect, picked);
    ctrl = ::GetKeyState(VK_CONTROL) < 0;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;

    // Shift: the chosen level's shapes join; those already selected are not taken twice, or a later Ctrl click
    // would leave one copy behind.
    const auto addLevel = [&] {
        // ChooseTarget may run a modal dialog, whose message loop lets other handlers work
        // meanwhile, so the selection is put back to what it was before the question.
        const std::vector<Ky::KyvSelectionInfo> kept = m_selected;
        const MoveTarget target = ChooseTarget(picked);
        m_selected = kept;
        if (!target.IsValid()) return;
        std::vector<Ky::KyvSelectionInfo> added;
        AppendShapeSelections(target.m_instance, target.m_path, added);
        const std::vector<Ky::KyvSelectionInfo> selected = SortedCopy(m_selected);
        for (auto& entry : added)
            if (!Contains(selected, entry)) m_selected.push_back(std::move(entry));
    };

    if (!ctrl) {
        if (picked.empty()) {
            m_selected.clear();
            return true;
        }
        const std::vector<Ky::KyvSelectionInfo> selected = SortedCopy(m_selected);
        // A click on something already selected in full keeps the whole selection, also the parts
        // around it. The test comes before the Shift case, so it holds there as well.
        if (std::all_of(picked.begin(), picked.end(), [&](const auto& e) { return Contains(selected, e); }))
            return true;
        if (shift) {
            addLevel();
        } else {
            // The question comes before the clearing. A cancelled dialog gives an invalid target,
            // and the selection then ends up empty.
            const MoveTarget target = ChooseTarget(picked);
            m_selected.clear();
            if (target.IsValid()) AppendShapeSelections(target.m_instance, target.m_path, m_selected);
        }
    } else if (shift) {
        addLevel();
    } else {
        // The first selected entry equal to each picked one goes.
        std::vector<Ky::KyvSelectionInfo> remove = SortedCopy(picked);
        // One mark per picked entry limits it to taking out a single copy: with a picked, [a, a,
        // b] becomes [a, b]. The entries that stay keep their order.
        std::vector<bool> removed(remove.size(), false);
        std::vector<Ky::KyvSelectionInfo> kept;
        kept.reserve(m_selected.size());
        for (auto& entry : m_selected) {
            const auto it = std::lower_bound(remove.begin(), remove.end(), entry);
            const std::size_t index = static_cast<std::size_t>(it - remove.begin());
            if (it != remove.end() && *it == entry && !removed[index]) {
                removed[index] = true;
                continue;
            }
            kept.push_back(std::move(entry));
        }
        m_selected = std::move(kept);
    }

    OnVerifySelectedEelments_afterCountAdjusted(rect, m_selected);
    if (m_pump && IsSelectedElementsCompletely()) m_pump->EndNormaly();
    OnSelectionChange();
    m_highlighted.Reset();
    view->InvalidateRect(nullptr, TRUE);
    return true;
}

// Collects the BOM instances from each pick up to the outermost and lets the user choose one when
// there are several and m_askTargetLevel is on. The result is invalid when nothing was found or
// the dialog was cancelled.
MoveTarget BOMTreeSyncTool::ChooseTarget(const std::vector<Ky::KyvSelectionInfo>& picked)
{
    std::vector<MoveTarget> candidates;
    std::set<MoveTarget, ToolContext::TargetLess> listed;
    for (const auto& entry : picked) {
        MoveTarget target = FindShapeTarget(entry.GetElement(), entry.GetInstancePath());
        // A level that is already listed ends the climb, because the levels above it were listed
        // along with it.
        while (target.IsValid() && listed.insert(target).second) {
            candidates.push_back(target);
            BOMInstance* above = target.m_path.empty() ? nullptr : AsBOMInstance(target.m_path.back().get());
            if (!above) break;
            target.m_path.pop_back();
            target.m_instance = above;
        }
    }
    // For a part P in B in A the list was P, B, A and becomes A, B, P. The last element is thus
    // the innermost level of the first pick, the one returned when no question is asked.
    std::reverse(candidates.begin(), candidates.end());
    if (candidates.empty()) return {};
    if (candidates.size() == 1) return candidates.front();
    if (!m_askTargetLevel) return candidates.back();

    SelectPartsAssyDialog dialog;
    dialog.m_title = kLevelDialogTitle;
    const CTarvikDoc* doc = ToolContext::DocumentOf(GetView());
    for (const MoveTarget& candidate : candidates) {
        PartsAssyCandidate row;
        row.m_instanceName = candidate.m_instance->GetName();
        if (doc) {
            row.m_partsId = ToolContext::IdOf(doc->GetPartsEntryOfInstance(), candidate.m_instance);
            row.m_instanceId = ToolContext::IdOf(doc->GetIdOfInstance(), candidate.m_instance);
        }
        row.m_instance = candidate.m_instance;
        row.m_parentPath = candidate.m_path;
        dialog.m_targets.push_back(std::move(row));
    }
    if (dialog.DoModal() != IDOK) return {};
    // The rows were added in the order of the candidates, so the dialog's index applies to them
    // directly; an index outside the list counts as a cancel.
    if (dialog.m_selectedIndex < 0 || static_cast<std::size_t>(dialog.m_selectedIndex) >= candidates.size()) return {};
    return candidates[static_cast<std::size_t>(dialog.m_selectedIndex)];
}

// Finds the distinct targets of a selection, then replaces a full set of siblings by the BOM
// instance around them, level by level. If A holds p and q, selecting both gives A, while
// selecting p alone gives p.
std::vector<MoveTarget> BOMTreeSyncTool::GetMoveTargets(const std::vector<Ky::KyvSelectionInfo>& selection)
{
    std::vector<MoveTarget> fresh;
    {
        std::set<MoveTarget, ToolContext::TargetLess> seen;
        for (const auto& entry : selection) {
            MoveTarget target = FindShapeTarget(entry.GetElement(), entry.GetInstancePath());
            if (target.IsValid() && seen.insert(target).second) fresh.push_back(std::move(target));
        }
    }
    // R in entry order with holes where entries left it; for each instance its entries' places in R, oldest first;
    // for each assembly how many of its children have an entry in R. So "are all children in R" costs one lookup.
    std::vector<MoveTarget> result;
    // Merged entries are marked here instead of being erased, since erasing would shift the places
    // stored in placesOf.
    std::vector<bool> alive;
    std::unordered_map<const Ky::KymInstance*, std::deque<std::size_t>> placesOf;
    std::unordered_map<const Ky::KymAssembly*, std::size_t> childrenIn;

    // Each round adds the parents that the round before completed, so a merge can complete the
    // next level in turn. With p and q under A, p brings the count to 1 of 2, q to 2 of 2, and A
    // goes into the next round.
    while (!fresh.empty()) {
        std::vector<MoveTarget> next;
        for (MoveTarget& target : fresh) {
            BOMInstance* instance = target.m_instance;
            const Ky::KymAssembly* assembly = instance->GetParentAssembly();
            auto& places = placesOf[instance];
            // Counted only for a child's first live entry; a second occurrence of the same child
            // must not make the set look complete.
            if (places.empty() && assembly) ++childrenIn[assembly];
            places.push_back(result.size());
            result.push_back(target);
            alive.push_back(true);
            if (!assembly || childrenIn[assembly] != assembly->GetChildInstances().size()) continue;
            BOMInstance* above = target.m_path.empty() ? nullptr : AsBOMInstance(target.m_path.back().get());
            // Without a BOM instance directly above there is nothing to merge into, and the
            // children stay as separate targets.
            if (!above) continue;
            for (const auto& child : assembly->GetChildInstances()) {
                auto& childPlaces = placesOf[child.get()];
                // The count equals the number of children, so each has at least one place, which
                // front() requires. The oldest goes; further occurrences stay for a later merge.
                alive[childPlaces.front()] = false;
                childPlaces.pop_front();
                if (childPlaces.empty()) --childrenIn[assembly];
            }
            MoveTarget up(above, target.m_path);
            up.m_path.pop_back();
            next.push_back(std::move(up));
        }
        fresh = std::move(next);
    }
    std::vector<MoveTarget> targets;
    for (std::size_t i = 0; i < result.size(); ++i)
        if (alive[i]) targets.push_back(std::move(result[i]));
    return targets;
}

void BOMTreeSyncTool::OnSelectionChange()
{
    if (ToolContext::IsViewerMode()) return;
    BOMInstanceTree* tree = GetBOMInstanceTree();
    if (!tree || !tree->m_syncEnabled) return;
    // Covers the deselection and the new selection below, so that these changes to the tree are
    // not carried back into the tool.
    TreeSyncPause pause(*tree);
    std::vector<MoveTarget> targets;
    std::set<MoveTarget, ToolContext::TargetLess> seen;
    for (const auto& entry : m_selected) {
        MoveTarget target = FindShapeTarget(entry.GetElement(), entry.GetInstancePath());
        if (target.IsValid() && seen.insert(target).second) targets.push_back(std::move(target));
    }
    tree->SelectAll(FALSE);
    for (const MoveTarget& target : targets) {
        MoveTarget::Path path = target.m_path;
        // A target's path stops above its instance, while ItemOfPath wants the instance as the
        // last element. A target without an item in the tree is skipped.
        path.emplace_back(target.m_instance);
        if (const HTREEITEM item = tree->ItemOfPath(path)) tree->SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
    }
}
