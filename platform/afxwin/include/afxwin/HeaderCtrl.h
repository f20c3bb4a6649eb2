#pragma once
// CHeaderCtrl: the column header of a list control over a Qt header view, with the common control's items
// (text, width, format with the sort arrows HDF_SORTUP and HDF_SORTDOWN); CMFCHeaderCtrl keeps a sort column.
#include <memory>

#include "afxwin/CommCtrl.h"
#include "afxwin/Wnd.h"

class KyHeaderState;

class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    CHeaderCtrl();
    ~CHeaderCtrl() override;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    int GetItemCount() const;
    int InsertItem(int nPos, HDITEM* phdi);
    BOOL DeleteItem(int nPos);
    BOOL GetItem(int nPos, HDITEM* pHeaderItem) const;
    BOOL SetItem(int nPos, HDITEM* pHeaderItem);
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
    // Column order: the column shown at each place.
    BOOL GetOrderArray(int* piArray, int iCount) const;

    // Internal: the list control reads and sets the columns through these.
    KyHeaderState& KyState() const { return *m_pKyHeader; }
    int KyHeight() const;

protected:
    QWidget* KyCreateWidget(CREATESTRUCT& cs, QWidget* parent) override;

private:
    std::unique_ptr<KyHeaderState> m_pKyHeader;
};

class CMFCHeaderCtrl : public CHeaderCtrl {
    DECLARE_DYNAMIC(CMFCHeaderCtrl)
public:
    // The sort arrow of a column: bAdd keeps the other sorted columns when multiple sort is on.
    void SetSortColumn(int iColumn, BOOL bAscending = TRUE, BOOL bAdd = FALSE);
    void RemoveSortColumn(int iColumn);
    void RemoveAllSortColumns();
    int GetSortColumn() const;
    BOOL IsAscending() const;
    // 0 unsorted, 1 ascending, -1 descending.
    int GetColumnState(int iColumn) const;
    void EnableMultipleSort(BOOL bEnable = TRUE) { m_bMultipleSort = bEnable; }
    BOOL IsMultipleSort() const { return m_bMultipleSort; }

protected:
    BOOL m_bMultipleSort = FALSE;
};
