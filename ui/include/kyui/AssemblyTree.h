#pragma once
// The assembly palette's tree: one model's instance hierarchy with the instances' visibility as three-state check
// boxes, and the target that adapts the model to it (title, labels, icons, tessellation, item maps).
#include <boost/intrusive_ptr.hpp>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kymodel/KymInstance.h"
#include "kymodel/KymModel.h"
#include "kyui/DragableTree.h"

namespace KyUI {

class AssemblyDialog;
class AssemblyTreeTarget;

class AssemblyTree : public DragableTree {
    DECLARE_DYNAMIC(AssemblyTree)
    friend class AssemblyDialog;

public:
    // The item's image and selected image.
    enum ItemType { ITEM_PART = 0, ITEM_PART_MARKED = 1, ITEM_GROUP = 2 };

    ~AssemblyTree() override;

    // Installs a target and rebuilds the items. Expansion carries over only when the same target is set again;
    // a new target is shown expanded (true) or collapsed (false).
    void SetTarget(std::shared_ptr<AssemblyTreeTarget> target, bool expandUnlessCollapsed);
    std::shared_ptr<AssemblyTreeTarget> GetTarget() const { return m_target; }
    // Rebuilds the items from the model when `rebuild` is set and a target is there.
    void Invalidate(bool rebuild, bool keepExpansion);
    using CWnd::Invalidate;

protected:
    explicit AssemblyTree(AssemblyDialog* owner);

    bool OnCanDrag(HTREEITEM item) const override;
    bool OnCanDrop(HTREEITEM drag, HTREEITEM parent, HTREEITEM after) const override;
    bool OnDrop(HTREEITEM drag, HTREEITEM parent, HTREEITEM after, bool shift, bool control) override;
    // Whether a child instance and its subtree get items.
    virtual bool IsAddTreeTarget(boost::intrusive_ptr<Ky::KymInstance> instance) const;
    // The tree's selection changed (through the owner dialog).
    virtual void OnSelectionChanged();
    // The instances whose visibility the user has just set.
    virtual void OnVisibleChanged(const std::vector<boost::intrusive_ptr<Ky::KymInstance>>& instances);
    // A check-box toggle of `item` (already toggled by the control when `alreadyToggled`) applied to the model.
    virtual void ChangeSelectItemVisible(HTREEITEM item, bool alreadyToggled);

    bool IsAllParentVisible(HTREEITEM item) const;

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()

private:
    virtual void Initialize();

    std::list<HTREEITEM> GetSelectedItems(HTREEITEM item) const;
    HTREEITEM GetCheckedItem() const;
    HTREEITEM InsertInstance(boost::intrusive_ptr<Ky::KymInstance> instance, HTREEITEM parent, HTREEITEM after);
    void AddInstanceWithChild(boost::intrusive_ptr<Ky::KymInstance> instance, HTREEITEM parent);
    void ChangeChildState(HTREEITEM item, int oldState, int newState);
    void InvalidateAllView();
    void ClearItems();

    AssemblyDialog* m_pOwner;
    std::shared_ptr<AssemblyTreeTarget> m_target;
    CImageList m_imageList;
    HTREEITEM m_hPressed = nullptr;
};

// Adapts one model to the assembly tree. Copies share the model and the option and duplicate the maps.
class AssemblyTreeTarget {
    friend class AssemblyTree;

public:
    // Handed to the visible-mesh collection as (tolerance, tolerance, angle, boundary step).
    struct TessellateOption {
        double tolerance;
        double angle;  // radians
        double boundaryStep;
    };

    explicit AssemblyTreeTarget(boost::intrusive_ptr<Ky::KymModel> model);
    virtual ~AssemblyTreeTarget();
    AssemblyTreeTarget(const AssemblyTreeTarget&) = default;
    AssemblyTreeTarget& operator=(const AssemblyTreeTarget&) = default;

    void SetTessellateOption(std::shared_ptr<const TessellateOption> option) { m_option = std::move(option); }
    // Null when the item is not in the tree.
    boost::intrusive_ptr<Ky::KymInstance> TreeItemToInstance(HTREEITEM item) const;
    // The items of an instance (several when it is placed more than once); empty when it has none.
    std::vector<HTREEITEM> InstanceToTreeItem(boost::intrusive_ptr<Ky::KymInstance> instance) const;

protected:
    virtual std::wstring OnGetTitleName();
    virtual std::wstring OnGetItemName(boost::intrusive_ptr<const Ky::KymInstance> instance);
    virtual AssemblyTree::ItemType OnGetItemType(boost::intrusive_ptr<const Ky::KymInstance> instance);
    // Tessellates the visible bodies after a visibility change when an option is set; a stop is ignored.
    virtual void OnTessellate();

private:
    boost::intrusive_ptr<Ky::KymModel> m_model;
    std::shared_ptr<const TessellateOption> m_option;
    std::map<HTREEITEM, boost::intrusive_ptr<Ky::KymInstance>> m_itemToInstance;
    std::map<boost::intrusive_ptr<Ky::KymInstance>, std::vector<HTREEITEM>> m_instanceToItems;
    std::set<boost::intrusive_ptr<Ky::KymInstance>> m_expanded;
    std::set<boost::intrusive_ptr<Ky::KymInstance>> m_collapsed;
};

}  // namespace KyUI
