#pragma once
// BOMInstanceTree: the assembly palette's tree. It leaves out the parts' own geometry holders and the move lines'
// work instance, mirrors its selection into the view's pick tool, opens the tree menu for one selected item and
// finds items by instance path for the tree sync tool.
#include <kyui/AssemblyTree.h>

#include <boost/intrusive_ptr.hpp>

#include <vector>

#include "merovant/BOMInstance.h"

class BOMInstanceTree : public KyUI::AssemblyTree {
public:
    using Path = std::vector<boost::intrusive_ptr<Ky::KymInstance>>;

    explicit BOMInstanceTree(KyUI::AssemblyDialog* owner);
    ~BOMInstanceTree() override;

    // From the top item's instance (the root instance) down to the item's parent's; the item's own one left out.
    Path PathOfTreeItem(HTREEITEM item) const;
    // The item reached from the top item through the children of each instance of `path` in turn; the top item for
    // an empty path, null when an instance has no item there.
    HTREEITEM ItemOfPath(const Path& path) const;

    // Selection mirroring between the tree and the view is allowed; cleared by whichever side writes the other.
    bool m_syncEnabled = true;
    // The part or assembly the tree menu was last opened on; null when it was no BOMInstance.
    boost::intrusive_ptr<BOMInstance> m_popupInstance;

    // Writes the selected items' visible shapes into the active view's pick tool. The tree calls it after each
    // change; a batch of item changes made with m_syncEnabled off may run it once at its end.
    void OnSelectionChanged() override;

protected:
    bool IsAddTreeTarget(boost::intrusive_ptr<Ky::KymInstance> instance) const override;

    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// Clears the tree's m_syncEnabled while it lives (set back also when an exception ends its scope).
class TreeSyncPause {
public:
    explicit TreeSyncPause(BOMInstanceTree& tree) : m_tree(tree) { m_tree.m_syncEnabled = false; }
    ~TreeSyncPause() { m_tree.m_syncEnabled = true; }
    TreeSyncPause(const TreeSyncPause&) = delete;
    TreeSyncPause& operator=(const TreeSyncPause&) = delete;

private:
    BOMInstanceTree& m_tree;
};

// The palette's factory: a new tree for the dialog.
KyUI::AssemblyTree* CreateBOMInstanceTree(KyUI::AssemblyDialog* owner);
// The main frame palette's tree when it is a BOMInstanceTree; null otherwise.
BOMInstanceTree* GetBOMInstanceTree();
