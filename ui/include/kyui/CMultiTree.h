#pragma once
// A tree view with multiple selection: the items' TVIS_SELECTED bits hold the selection and the caret is the focus.
// Ctrl and Shift clicks, arrows and a rubber band select; selection changes reach the parent as emulated
// tree-view notifications.
#include <afxcoll.h>
#include <afxwin.h>

#include <utility>

namespace KyUI {

class CMultiTree : public CTreeCtrl {
    DECLARE_DYNAMIC(CMultiTree)
public:
    // Called with each item of a walk: (descend into its children, continue with its next sibling).
    class Visitor {
    public:
        virtual std::pair<bool, bool> Visit(HTREEITEM item) = 0;

    protected:
        ~Visitor() = default;
    };

    CMultiTree();
    ~CMultiTree() override;

    BOOL SetMultiSelect(BOOL multi);
    BOOL IsMultiSelect() const { return m_bMulti; }
    BOOL IsEmulatedNotify() const { return m_bEmulated; }
    int SetBandingHit(int mode);
    BOOL IsSelected(HTREEITEM item) const
    {
        return (CTreeCtrl::GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0;
    }
    BOOL IsExpanded(HTREEITEM item) const
    {
        return (CTreeCtrl::GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    }
    HTREEITEM GetFocusedItem() const { return CTreeCtrl::GetSelectedItem(); }
    BOOL SelectItem(HTREEITEM item) { return CTreeCtrl::Select(item, TVGN_CARET); }

    // Over the visible items only.
    UINT GetSelectedCount() const;
    HTREEITEM GetFirstSelectedItem() const;
    HTREEITEM GetNextSelectedItem(HTREEITEM item) const;
    void GetSelectedList(CTypedPtrList<CPtrList, HTREEITEM>& list) const;

    void SelectAll(BOOL select = TRUE);
    void SelectRange(HTREEITEM first, HTREEITEM last, BOOL only = TRUE);
    // Non-zero when the caret item, or one with TVIS_FOCUSED, was among the visited children.
    BOOL SelectChildren(HTREEITEM parent, BOOL select = TRUE, BOOL recurse = TRUE);

    // As CTreeCtrl's, with TVIS_FOCUSED standing for being the caret item.
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL FocusItem(HTREEITEM item);

    void Traverse(HTREEITEM item, Visitor& visitor) const;
    // Position in depth-first order from the first root item, collapsed items included; -1 when absent.
    int GetItemIndex(HTREEITEM item) const;
    HTREEITEM GetItemByIndex(int index) const;

    // Sends WM_NOTIFY to the parent with the emulated-notify flag set meanwhile; the parent's answer.
    LRESULT _SendNotify(NMHDR* hdr);

protected:
    void SelectAllIgnore(BOOL select, HTREEITEM ignore);

    // Return after the button was released (or a drag began, or the capture was lost).
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    // While a click or a band is tracked, the input it waits for goes to it instead of the handlers, as the
    // message loop of the tracking took it from the queue.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    struct Tracking;

    void OnButtonDown(bool left, UINT nFlags, CPoint point);
    void DoPreSelection(HTREEITEM item, bool left, UINT nFlags);
    void DoAction(HTREEITEM item, bool left, UINT nFlags, CPoint point);
    void DoBanding(bool left, UINT nFlags, CPoint point);
    void UpdateSelectionForRect(const CRect& band, UINT nFlags, CTypedPtrList<CPtrList, HTREEITEM>& list);
    void BandMove(Tracking& t, CPoint point);
    bool Track(Tracking& t);
    void InvalidateSelected();
    BOOL SendItemNotify(UINT code, HTREEITEM item, bool left, const CPoint* drag);

    BOOL m_bMulti = TRUE;
    HTREEITEM m_hSelect = nullptr;  // the anchor of Shift ranges
    BOOL m_bEmulated = FALSE;
    int m_nBandingHit = 0;
    Tracking* m_pTracking = nullptr;
};

}  // namespace KyUI
