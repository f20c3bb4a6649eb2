#pragma once
// A multi-selection tree whose items move by dragging onto a parent or between items (insertion line, drop
// highlight, cursors), with the decisions left to three hooks, and a third, grey check-box state.
#include <set>

#include "kyui/CMultiTree.h"

namespace KyUI {

class DragableTree : public CMultiTree {
    DECLARE_DYNAMIC(DragableTree)
public:
    DragableTree();
    ~DragableTree() override;

    // Three-state check boxes: 2 (grey) is drawn over the control's own box, which keeps its state.
    void Use3StateCheck(bool use) { m_b3State = use; }
    int GetCheck3(HTREEITEM item) const;
    void SetCheck3(HTREEITEM item, int check);
    BOOL GetCheck(HTREEITEM item) const { return CTreeCtrl::GetCheck(item); }
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE) { return CTreeCtrl::SetCheck(item, check); }

    // Children before their parents; with `only`, the items outside it are left alone.
    void ExpandAll(bool expand, const std::set<HTREEITEM>* only = nullptr);
    int GetIndentCount(HTREEITEM item) const;

    bool CanDrag(HTREEITEM item) const { return OnCanDrag(item); }
    // `parent` is an item or TVI_ROOT, `after` an item, TVI_FIRST or TVI_LAST.
    bool CanDrop(HTREEITEM drag, HTREEITEM parent, HTREEITEM after) const;
    // Where a drop at `point` (client coordinates) puts the drag item; parent null when nowhere.
    void GetDropTarget(CPoint point, HTREEITEM& parent, HTREEITEM& after, bool& lineMode, int& row, int& indent) const;
    void SetDrawLinePoints(int row, int indent);
    bool DropProcess(CPoint point, bool control, bool shift, HTREEITEM drag);

protected:
    virtual bool OnCanDrag(HTREEITEM item) const = 0;
    virtual bool OnCanDrop(HTREEITEM drag, HTREEITEM parent, HTREEITEM after) const = 0;
    virtual bool OnDrop(HTREEITEM drag, HTREEITEM parent, HTREEITEM after, bool shift, bool control) = 0;
    virtual void OnNMCustomdraw(NMHDR* pNMHDR, LRESULT* pResult);

    afx_msg void OnTvnBegindrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) { OnNMCustomdraw(pNMHDR, pResult); }
    afx_msg void OnTvnDeleteitem(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

    HTREEITEM m_hDrag = nullptr;
    bool m_bLineMode = false;
    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    int m_prevX1 = 0, m_prevY1 = 0, m_prevX2 = 0, m_prevY2 = 0;
    HTREEITEM m_hPrevParent = nullptr;
    bool m_b3State = false;
    std::set<HTREEITEM> m_grey;

private:
    void ExpandSub(HTREEITEM first, bool expand, const std::set<HTREEITEM>* only);
};

}  // namespace KyUI
