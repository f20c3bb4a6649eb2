/*
 * Shows a model's instances as a tree whose check boxes control visibility. The target holds the
 * model and two maps between tree items and instances, which the tree fills as it inserts items
 * and empties whenever it is rebuilt. A click on a box or a release of the space bar changes the
 * instances, then the boxes that depend on them, then tessellates and redraws the views. The
 * target also carries the expansion state from one showing to the next, so switching targets and
 * back can restore the tree.
 */
#include "kyui/AssemblyTree.h"

#include "ControlResourceIds.h"
#include "kyfoundation/CoreModule.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymMesh.h"
#include "kyrender/KyvView.h"
#include "kytessellation/KyaTessellateObserver.h"
#include "kyui/AssemblyDialog.h"
#include "kyui/TessellateUtil.h"
#include "kyui/UIModule.h"
#include "kyui/ViewUtil.h"

namespace KyUI {

// ---- AssemblyTreeTarget ----

AssemblyTreeTarget::AssemblyTreeTarget(boost::intrusive_ptr<Ky::KymModel> model) : m_model(std::move(model)) {}

AssemblyTreeTarget::~AssemblyTreeTarget() = default;

// Gives null for an item that is not in the map, for example one from before a rebuild.
boost::intrusive_ptr<Ky::KymInstance> AssemblyTreeTarget::TreeItemToInstance(HTREEITEM item) const
{
    const auto it = m_itemToInstance.find(item);
    return it == m_itemToInstance.end() ? nullptr : it->second;
}

// One instance can have several items: when an assembly is placed twice, each of its children
// appears under both placements.
std::vector<HTREEITEM> AssemblyTreeTarget::InstanceToTreeItem(boost::intrusive_ptr<Ky::KymInstance> instance) const
{
    const auto it = m_instanceToItems.find(instance);
    return it == m_instanceToItems.end() ? std::vector<HTREEITEM>() : it->second;
}

std::wstring AssemblyTreeTarget::OnGetTitleName()
{
    return m_model ? m_model->GetName() : std::wstring();
}

std::wstring AssemblyTreeTarget::OnGetItemName(boost::intrusive_ptr<const Ky::KymInstance> instance)
{
    return instance->GetName();
}

AssemblyTree::ItemType AssemblyTreeTarget::OnGetItemType(boost::intrusive_ptr<const Ky::KymInstance>)
{
    return AssemblyTree::ITEM_PART;
}

void AssemblyTreeTarget::OnTessellate()
{
    // Without options there are no tolerances to work with, so visibility changes but nothing is
    // tessellated ahead.
    if (!m_model || !m_option) return;
    try {
        // Leaves each visible body with a cached tessellation for the next drawing.
        std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshes;
        TessellateUtil::CollectVisibleMeshes(m_option->tolerance, m_option->tolerance, m_option->angle,
                                             m_option->boundaryStep, m_model, meshes);
    } catch (const Ky::KymTessellationAbortException&) {
        // Stopped by the user: the visibility change stays, and so do the meshes made so far.
    }
}

// ---- AssemblyTree ----

IMPLEMENT_DYNAMIC(AssemblyTree, DragableTree)

BEGIN_MESSAGE_MAP(AssemblyTree, DragableTree)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
END_MESSAGE_MAP()

AssemblyTree::AssemblyTree(AssemblyDialog* owner) : m_pOwner(owner)
{
    // The three check states are 0 for hidden, 1 for visible with visible parents, and 2 for
    // visible in itself but below a hidden ancestor.
    Use3StateCheck(true);
    SetMultiSelect(TRUE);
}

AssemblyTree::~AssemblyTree() = default;

bool AssemblyTree::OnCanDrag(HTREEITEM) const
{
    return false;
}

bool AssemblyTree::OnCanDrop(HTREEITEM, HTREEITEM, HTREEITEM) const
{
    return false;
}

bool AssemblyTree::OnDrop(HTREEITEM, HTREEITEM, HTREEITEM, bool, bool)
{
    return true;
}

bool AssemblyTree::IsAddTreeTarget(boost::intrusive_ptr<Ky::KymInstance>) const
{
    return true;
}

void AssemblyTree::OnSelectionChanged() {}

void AssemblyTree::OnVisibleChanged(const std::vector<boost::intrusive_ptr<Ky::KymInstance>>&) {}

// Needs a target. The maps are emptied before the items are deleted, so a lookup made during the
// deletion finds nothing. The pressed item is forgotten because its handle dies too.
void AssemblyTree::ClearItems()
{
    m_target->m_instanceToItems.clear();
    m_target->m_itemToInstance.clear();
    m_hPressed = nullptr;
    if (m_hWnd) DeleteAllItems();
}

void AssemblyTree::SetTarget(std::shared_ptr<AssemblyTreeTarget> target, bool expandUnlessCollapsed)
{
    // The outgoing target takes its expansion state with it, keyed by instance because the item
    // handles end with ClearItems. The states must be read while the items still exist.
    if (m_target) {
        for (const auto& [item, instance] : m_target->m_itemToInstance) {
            const bool expanded = (CTreeCtrl::GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
            (expanded ? m_target->m_expanded : m_target->m_collapsed).insert(instance);
        }
        ClearItems();
    }
    m_target = std::move(target);
    // A null target leaves an empty tree and the former title.
    if (!m_target) return;
    if (m_pOwner) m_pOwner->SetTitile(m_target->OnGetTitleName());
    ClearItems();
    if (m_target->m_model) AddInstanceWithChild(m_target->m_model->GetRootInstance(), TVI_ROOT);
    CWnd::Invalidate();
    std::set<HTREEITEM> expand;
    // An instance with two items, one open and one closed, is in both sets. It then stays closed
    // when expandUnlessCollapsed is set and opens at both places when it is not. A target shown
    // for the first time has empty sets, so the flag selects everything or nothing.
    for (const auto& [instance, items] : m_target->m_instanceToItems) {
        const bool take =
            expandUnlessCollapsed ? !m_target->m_collapsed.count(instance) : m_target->m_expanded.count(instance) != 0;
        if (take) expand.insert(items.begin(), items.end());
    }
    // The sets only bridge the time between two showings; old entries would otherwise mix with the
    // states saved at the next switch.
    m_target->m_expanded.clear();
    m_target->m_collapsed.clear();
    ExpandAll(true, &expand);
}

// Rebuilds the items from the model and does nothing at all when rebuild is false. The name hides
// the window's own Invalidate, so a plain repaint has to be written CWnd::Invalidate.
void AssemblyTree::Invalidate(bool rebuild, bool keepExpansion)
{
    if (!rebuild || !m_target) return;
    // Instances outlive the rebuild while item handles do not, so the open items are remembered by
    // instance.
    std::set<boost::intrusive_ptr<Ky::KymInstance>> expanded;
    if (keepExpansion)
        for (const auto& [item, instance] : m_target->m_itemToInstance)
            if (CTreeCtrl::GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) expanded.insert(instance);
    ClearItems();
    if (!m_target->m_model) return;
    AddInstanceWithChild(m_target->m_model->GetRootInstance(), TVI_ROOT);
    if (keepExpansion) {
        std::set<HTREEITEM> expand;
        for (const auto& instance : expanded) {
            // An instance that left the model since the last build has no items now and is
            // skipped.
            const auto it = m_target->m_instanceToItems.find(instance);
            if (it != m_target->m_instanceToItems.end()) expand.insert(it->second.begin(), it->second.end());
        }
        ExpandAll(true, &expand);
    }
    CWnd::Invalidate();
}

// Adds an instance and then its children, depth first. A parent has to be in the tree before its
// children because their check state is worked out from the boxes above them. IsAddTreeTarget is
// asked for children only, not for the root.
void AssemblyTree::AddInstanceWithChild(boost::intrusive_ptr<Ky::KymInstance> instance, HTREEITEM parent)
{
    if (!instance) return;
    const auto body = instance->GetChildBody();
    // The model's work body gets no item.
    if (body && body.get() == m_target->m_model->GetWorkBody()) return;
    const HTREEITEM item = InsertInstance(instance, parent, TVI_LAST);
    if (const auto assembly = instance->GetChildAssembly())
        for (const auto& child : assembly->GetChildInstances())
            if (IsAddTreeTarget(child)) AddInstanceWithChild(child, item);
}

HTREEITEM AssemblyTree::InsertInstance(boost::intrusive_ptr<Ky::KymInstance> instance, HTREEITEM parent,
                                       HTREEITEM after)
{
    // The item type doubles as the index of its icon in the image list, for both the normal and
    // the selected image.
    const int type = m_target->OnGetItemType(instance);
    const std::wstring name = m_target->OnGetItemName(instance);
    const HTREEITEM item =
        InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, name.c_str(), type, type, 0, 0, 0, parent, after);
    if (!item) return nullptr;
    m_target->m_itemToInstance[item] = instance;
    m_target->m_instanceToItems[instance].push_back(item);
    // A visible part below a parent in state 0 or 2 starts with 2; once each box above it is 1, it
    // starts with 1. The item must be inserted first, as its parents are found through the
    // control.
    SetCheck3(item, !instance->IsVisible() ? 0 : IsAllParentVisible(item) ? 1 : 2);
    return item;
}

// A parent in state 2 counts as not visible, since something above it is hidden. An item at the
// top has no parents and gives true.
bool AssemblyTree::IsAllParentVisible(HTREEITEM item) const
{
    for (HTREEITEM p = GetParentItem(item); p; p = GetParentItem(p))
        if (GetCheck3(p) != 1) return false;
    return true;
}

std::list<HTREEITEM> AssemblyTree::GetSelectedItems(HTREEITEM item) const
{
    std::list<HTREEITEM> items;
    bool found = false;
    for (HTREEITEM h = GetFirstSelectedItem(); h; h = GetNextSelectedItem(h)) {
        items.push_back(h);
        found = found || h == item;
    }
    // An item outside the selection is acted on alone and the selection is ignored. With a null
    // item the selection is returned as it is.
    if (item && !found) items.assign(1, item);
    return items;
}

HTREEITEM AssemblyTree::GetCheckedItem() const
{
    // Uses the cursor's present position in screen coordinates, which HitTest needs converted to
    // the client area.
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    UINT flags = 0;
    const HTREEITEM item = HitTest(point, &flags);
    return item && (flags & TVHT_ONITEMSTATEICON) ? item : nullptr;
}

// Shows or hides the given item, together with the rest of the selection when it is part of it.
// The one item decides the direction, so a mixed selection ends up uniformly shown or hidden.
void AssemblyTree::ChangeSelectItemVisible(HTREEITEM item, bool alreadyToggled)
{
    if (!m_target || !item) return;
    const std::list<HTREEITEM> items = GetSelectedItems(item);
    const int state = GetCheck3(item);
    // After a click the box still has its old state, so only 0 means show; a box in state 2 is
    // therefore hidden. After a key the box already has its new state, so anything but 0 means
    // show.
    const bool visible = alreadyToggled ? state != 0 : state == 0;
    std::vector<boost::intrusive_ptr<Ky::KymInstance>> changed;
    for (HTREEITEM h : items) {
        // Read before the boxes are written, because the update of the children depends on the
        // state that is being left.
        const int oldState = GetCheck3(h);
        const int newState = !visible ? 0 : IsAllParentVisible(h) ? 1 : 2;
        const auto found = m_target->m_itemToInstance.find(h);
        if (found == m_target->m_itemToInstance.end()) continue;
        const boost::intrusive_ptr<Ky::KymInstance> instance = found->second;
        instance->SetVisible(visible);
        changed.push_back(instance);
        // The instance has one visibility for its several places in the tree, so each of its items
        // is updated.
        for (HTREEITEM other : m_target->m_instanceToItems[instance]) {
            SetCheck3(other, newState);
            if (oldState != newState) ChangeChildState(other, oldState, newState);
        }
    }
    OnVisibleChanged(changed);
    // Runs after the new visibility is set, since only visible bodies are collected, and before
    // the views are asked to redraw.
    m_target->OnTessellate();
    InvalidateAllView();
}

// Carries a change down through states 1 and 2; a child in state 0 keeps its own setting. Take A,
// B and C nested, each at 1: hiding A turns B and C to 2, and showing A turns them back to 1. Had
// B been hidden itself, C would already be 2, so the walk can stop at B.
void AssemblyTree::ChangeChildState(HTREEITEM item, int oldState, int newState)
{
    if (oldState == newState) return;
    for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c)) {
        const int check = GetCheck3(c);
        if (oldState == 0 || oldState == 2) {
            // A change from 0 to 2 needs no work below: the item is still not shown, so its
            // visible children stay at 2.
            if (newState == 1 && check == 2) {
                SetCheck3(c, 1);
                ChangeChildState(c, 2, 1);
            }
        } else if (oldState == 1) {
            if (check == 1) {
                SetCheck3(c, 2);
                ChangeChildState(c, 1, 2);
            }
        } else {
            return;
        }
    }
}

void AssemblyTree::InvalidateAllView()
{
    if (!m_target || !m_target->m_model) return;
    std::vector<Ky::KyvView*> views;
    ViewUtil::CollectModelViews(m_target->m_model, views);
    for (Ky::KyvView* view : views) view->InvalidateRect(nullptr, TRUE);
}

void AssemblyTree::Initialize()
{
    {
        // The icon strip is in the library's resources. The image list copies the bitmap's pixels,
        // so the bitmap may go at the end of the block.
        Ky::ResourceHandleSwapper swap(GetKyrandelUIInstanceHandle());
        CBitmap icons;
        // Black is the mask colour: the icons stand on the tree's background.
        if (icons.LoadBitmap(IDB_KYUI_ASSEMBLY_ICONS) && m_imageList.Create(16, 16, ILC_COLOR8 | ILC_MASK, 0, 1))
            m_imageList.Add(&icons, RGB(0, 0, 0));
    }
    // If the strip could not be loaded there is no list to set, and the tree goes on without
    // icons.
    if (m_imageList.GetSafeHandle()) SetImageList(&m_imageList, TVSIL_NORMAL);
    SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))), TRUE);
}

void AssemblyTree::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_target) return;
    UINT flags = 0;
    const HTREEITEM item = HitTest(point, &flags);
    // Only a hit on the check box is held back; a press on the text or the expand button reaches
    // the control.
    if (item && (flags & TVHT_ONITEMSTATEICON)) {
        // The control does not see the press: it neither toggles the box nor changes the selection.
        m_hPressed = item;
        return;
    }
    m_hPressed = nullptr;
    // Calls CMultiTree directly, so whatever DragableTree does on a press is passed over.
    CMultiTree::OnLButtonDown(nFlags, point);
}

void AssemblyTree::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_target) return;
    DragableTree::OnLButtonUp(nFlags, point);
    const HTREEITEM item = GetCheckedItem();
    // Press and release must meet on the same box; moving off it before letting go cancels the
    // change.
    if (item && item == m_hPressed) {
        ChangeSelectItemVisible(item, false);
        CWnd::Invalidate();
    }
}

void AssemblyTree::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CMultiTree::OnKeyDown(nChar, nRepCnt, nFlags);
}

void AssemblyTree::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Handled on release, when the control has already toggled the box on the key press, hence the
    // true.
    if (nChar == VK_SPACE && m_target)
        if (const HTREEITEM caret = GetSelectedItem()) ChangeSelectItemVisible(caret, true);
    DragableTree::OnKeyUp(nChar, nRepCnt, nFlags);
}

}  // namespace KyUI
