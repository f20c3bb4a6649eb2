/*
 * Carries a selection made in the assembly tree over to the view and decides which instances get a
 * tree item. Each selected item gives a path of instances, the bodies below it give shapes, and
 * these become the selection of the current pick tool. ItemOfPath serves the opposite direction,
 * in which BOMTreeSyncTool looks up items for picked instances. m_syncEnabled gates both
 * directions, and a TreeSyncPause is held while either side writes to the other.
 */
#include "merovant/BOMInstanceTree.h"

#include <kyinteraction/KycPickTool.h>
#include <kymodel/KyaVisitors.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymModel.h>
#include <kyrender/KyvView.h>
#include <kyui/AssemblyDialog.h>

#include <algorithm>

#include "ToolContext.h"
#include "merovant/BOMTreeSyncTool.h"
#include "merovant/CMainFrame.h"
#include "merovant/CTarvikView.h"
#include "merovant/MoveLines.h"
#include "merovant/Resource.h"

BEGIN_MESSAGE_MAP(BOMInstanceTree, KyUI::AssemblyTree)
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

BOMInstanceTree::BOMInstanceTree(KyUI::AssemblyDialog* owner) : KyUI::AssemblyTree(owner) {}

BOMInstanceTree::~BOMInstanceTree()
{
    m_popupInstance.reset();
}

KyUI::AssemblyTree* CreateBOMInstanceTree(KyUI::AssemblyDialog* owner)
{
    return new BOMInstanceTree(owner);
}

BOMInstanceTree* GetBOMInstanceTree()
{
    const auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    const KyUI::AssemblyDialog* palette = frame ? frame->GetAssemblyDialog() : nullptr;
    return palette ? dynamic_cast<BOMInstanceTree*>(palette->GetTreeCtrl()) : nullptr;
}

// The order of the tests matters: the work instance is refused before the BOM test can accept it.
// A plain instance depends on the first parent of its assembly: under a BOM instance of type Part
// it gets no item, in every other case it does.
bool BOMInstanceTree::IsAddTreeTarget(boost::intrusive_ptr<Ky::KymInstance> instance) const
{
    if (!instance) return false;
    if (Ky::KymModel* model = instance->GetModel(); model && instance == GetWorkInstance(model, false)) return false;
    if (ToolContext::AsBOMInstance(instance.get())) return true;
    // The plain instances that hold a part's geometry get no item; those inside an assembly do.
    const Ky::KymAssembly* assembly = instance->GetParentAssembly();
    if (assembly && !assembly->GetParentInstances().empty())
        if (const BOMInstance* owner = ToolContext::AsBOMInstance(assembly->GetParentInstances().front()))
            return owner->GetType() != BOMInstance::Part;
    return true;
}

// Gives the ancestors only, outermost first; the item's own instance is not in the path. For C
// below B below A the result is [A, B].
BOMInstanceTree::Path BOMInstanceTree::PathOfTreeItem(HTREEITEM item) const
{
    Path path;
    const auto target = GetTarget();
    if (!item || !target) return path;
    for (HTREEITEM up = GetNextItem(item, TVGN_PARENT); up; up = GetNextItem(up, TVGN_PARENT))
        if (auto instance = target->TreeItemToInstance(up)) path.push_back(std::move(instance));
    std::reverse(path.begin(), path.end());
    return path;
}

// The root item itself is not compared with the path: an empty path gives the root, and the first
// element is looked for among its children. One element without a matching item makes the whole
// result null.
HTREEITEM BOMInstanceTree::ItemOfPath(const Path& path) const
{
    HTREEITEM current = GetNextItem(nullptr, TVGN_ROOT);
    if (!current) return nullptr;
    const auto target = GetTarget();
    if (!target) return path.empty() ? current : nullptr;
    // The target's table gives each instance's items in tree order; the one under the current item is the first
    // child with that instance, without walking the siblings.
    for (const auto& instance : path) {
        HTREEITEM found = nullptr;
        for (HTREEITEM item : target->InstanceToTreeItem(instance))
            if (GetNextItem(item, TVGN_PARENT) == current) {
                found = item;
                break;
            }
        if (!found) return nullptr;
        current = found;
    }
    return current;
}

void BOMInstanceTree::OnSelectionChanged()
{
    if (!m_syncEnabled) return;
    Ky::KyvView* view = GetActiveKyvView();
    if (!view) return;
    auto* tool = dynamic_cast<Ky::KycPickTool*>(view->GetCurrentTool().get());
    const auto target = GetTarget();
    if (!tool || !target) return;
    std::vector<Ky::KyvSelectionInfo> entries;
    for (HTREEITEM item = GetFirstSelectedItem(); item; item = GetNextSelectedItem(item)) {
        const Path prefix = PathOfTreeItem(item);
        const auto instance = target->TreeItemToInstance(item);
        if (!instance) continue;
        Ky::KyaBodyCollectVisitor::Result bodies;
        Ky::KyaBodyCollectVisitor visitor(true, &bodies);
        instance->Traverse(visitor);
        for (const auto& [body, below] : bodies) {
            Path path = prefix;
            path.insert(path.end(), below.begin(), below.end());
            // FindShapeTarget compares a path's last instance with the holders of the assembly
            // around the body's instance, so the path is cut by one to end there.
            if (!path.empty()) path.pop_back();
            for (const auto& shape : body->GetShapes()) entries.push_back(MakeShapeSelection(shape, path));
        }
    }
    // An assembly selected together with a part inside it yields that part's shapes twice.
    ToolContext::SortUnique(entries);
    {
        TreeSyncPause pause(*this);
        tool->SetSelectedElements(entries);
    }
    view->InvalidateRect(nullptr, TRUE);
}

void BOMInstanceTree::OnRButtonDown(UINT nFlags, CPoint point)
{
    KyUI::CMultiTree::OnRButtonDown(nFlags, point);
    // The equality is exact, so a right click with Ctrl, Shift or another button held goes no
    // further.
    if (nFlags != MK_RBUTTON) return;
    m_popupInstance.reset();
    UINT hit = 0;
    const HTREEITEM item = HitTest(point, &hit);
    if (!item || !(hit & TVHT_ONITEMLABEL) || !(GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) ||
        GetSelectedCount() != 1)
        return;
    // The menu opens for a plain instance too; m_popupInstance then stays null.
    if (const auto target = GetTarget())
        if (BOMInstance* bom = ToolContext::AsBOMInstance(target->TreeItemToInstance(item).get()))
            m_popupInstance = bom;
    CPoint screen = point;
    ClientToScreen(&screen);
    CMenu menu;
    if (!menu.LoadMenu(IDR_POPUP_MENU)) return;
    if (CMenu* tree = menu.GetSubMenu(0)) tree->TrackPopupMenu(0, screen.x, screen.y, AfxGetMainWnd());
    menu.DestroyMenu();
}
