/*
 * Presents the MFC tree view interface while the tree's own state sits behind a pointer to
 * KyTreeState. Creation goes through CWnd, which calls the two protected overrides to make and
 * attach the widget, so items can be inserted once the window exists. Callers hold items as
 * HTREEITEM handles; the inline navigation getters all funnel into GetNextItem and the inline
 * selection calls into Select, told apart by a TVGN code. Changing either function therefore
 * changes every wrapper over it.
 */
#pragma once
// CTreeCtrl: the tree view control over a Qt tree view whose items, selection, check boxes and notifications
// behave as the common control's.
#include <memory>

#include "afxwin/CommCtrl.h"
#include "afxwin/Wnd.h"

class CImageList;
class CEdit;
class KyTreeState;

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl();
    // Defined out of line because unique_ptr must see the complete KyTreeState to delete it, and
    // includers of this header get just the forward declaration.
    ~CTreeCtrl() override;

    // These parameter lists differ from CWnd's, so they are new virtuals that would hide the
    // inherited overloads without the using declarations below.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;
    using CWnd::CreateEx;

    HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct);
    HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                         LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
    HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    // InsertItem(L"A", 0, 0) picks this overload, since a literal 0 matches int better than a
    // handle: it asks for image 0 in both states, last at the top level.
    HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    // TVI_ROOT (or null) deletes every item. Each deleted item is reported with TVN_DELETEITEM, children first.
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();

    BOOL GetItem(TVITEM* pItem) const;
    BOOL SetItem(TVITEM* pItem);
    BOOL SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                 UINT nStateMask, LPARAM lParam);
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    // The state image index occupies bits 12 to 15, so a checked box (image 2) reads as 0x2000
    // under the mask 0xF000.
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    // nStateMask names the bits to change: nState 0 with mask TVIS_BOLD clears bold and leaves the
    // rest.
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
    // Check boxes are state images 1 (unchecked) and 2 (checked).
    BOOL GetCheck(HTREEITEM hItem) const;
    BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE);
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    UINT GetCount() const;
    UINT GetVisibleCount() const;

    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE); }
    HTREEITEM GetLastVisibleItem() const { return GetNextItem(nullptr, TVGN_LASTVISIBLE); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }

    // TVGN_CARET (with TVN_SELCHANGING/TVN_SELCHANGED), TVGN_DROPHILITE or TVGN_FIRSTVISIBLE.
    BOOL Select(HTREEITEM hItem, UINT nCode);
    BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
    BOOL SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
    BOOL SelectSetFirstVisible(HTREEITEM hItem) { return Select(hItem, TVGN_FIRSTVISIBLE); }
    BOOL Expand(HTREEITEM hItem, UINT nCode);
    BOOL EnsureVisible(HTREEITEM hItem);
    BOOL SortChildren(HTREEITEM hItem);
    // The callback is handed the two items' lParam values, not their handles, so item data must be
    // set before sorting.
    BOOL SortChildrenCB(LPTVSORTCB pSort);

    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const;
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    UINT GetIndent() const;
    void SetIndent(UINT nIndent);
    SHORT GetItemHeight() const;
    SHORT SetItemHeight(SHORT cyHeight);
    COLORREF GetBkColor() const;
    COLORREF SetBkColor(COLORREF clr);
    COLORREF GetTextColor() const;
    COLORREF SetTextColor(COLORREF clr);

    CImageList* GetImageList(int nImageList) const;
    CImageList* SetImageList(CImageList* pImageList, int nImageList);

    // Label editing in an edit control over the label: TVN_BEGINLABELEDIT may refuse it (null); Enter, leaving
    // the edit or EndEditLabelNow(FALSE) ends it with TVN_ENDLABELEDIT, whose non-zero answer takes the new text.
    CEdit* EditLabel(HTREEITEM hItem);
    CEdit* GetEditControl() const;
    BOOL EndEditLabelNow(BOOL fCancelWithoutSave);

    // The control's own handling of input and of the TVM_* messages.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;
    // Runs before WM_CREATE, so what is hooked up here is in place when an OnCreate handler starts
    // adding items.
    void KyAttachWidget(QWidget* widget) override;

private:
    friend class KyTreeState;
    // Sole owner of the state, which makes the control non-copyable. It is destroyed before the
    // CWnd base, so nothing run from ~CWnd may still use it.
    std::unique_ptr<KyTreeState> m_pKyTree;
};
