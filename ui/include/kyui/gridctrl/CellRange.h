/*
 * Addresses a cell or a block of cells by plain integers, with -1 standing for no cell. Both types
 * are cheap values that know nothing of the grid's size, so IsValid here tests signs and order
 * alone, and whether a cell exists is for the grid to say. Ranges include both of their ends.
 */
#pragma once
// Cell addresses of the grid control: one cell (row, column) and an inclusive rectangle of cells.
#include <afx.h>

namespace KyUI {

class CCellID {
public:
    explicit CCellID(int nRow = -1, int nCol = -1) : row(nRow), col(nCol) {}
    int IsValid() const { return row >= 0 && col >= 0; }
    int operator==(const CCellID& rhs) const { return row == rhs.row && col == rhs.col; }
    int operator!=(const CCellID& rhs) const { return !operator==(rhs); }

    int row;
    int col;
};

class CCellRange {
public:
    // Without arguments the range is invalid, yet its ends are equal: GetRowSpan and GetColSpan
    // give 1, Count gives 1 and InRange(-1, -1) holds. Test IsValid before trusting the other
    // answers.
    CCellRange(int nMinRow = -1, int nMinCol = -1, int nMaxRow = -1, int nMaxCol = -1)
    {
        Set(nMinRow, nMinCol, nMaxRow, nMaxCol);
    }
    void Set(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol)
    {
        m_nMinRow = nMinRow;
        m_nMinCol = nMinCol;
        m_nMaxRow = nMaxRow;
        m_nMaxCol = nMaxCol;
    }
    int IsValid() const
    {
        return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= 0 && m_nMaxCol >= 0 && m_nMinRow <= m_nMaxRow &&
               m_nMinCol <= m_nMaxCol;
    }
    int InRange(int row, int col) const
    {
        // An inverted range holds nothing, as no row can be at least 5 and at most 2.
        return row >= m_nMinRow && row <= m_nMaxRow && col >= m_nMinCol && col <= m_nMaxCol;
    }
    int InRange(const CCellID& cell) const { return InRange(cell.row, cell.col); }
    int operator==(const CCellRange& r) const
    {
        return m_nMinRow == r.m_nMinRow && m_nMinCol == r.m_nMinCol && m_nMaxRow == r.m_nMaxRow &&
               m_nMaxCol == r.m_nMaxCol;
    }
    int operator!=(const CCellRange& r) const { return !operator==(r); }

    CCellID GetTopLeft() const { return CCellID(m_nMinRow, m_nMinCol); }
    int GetMinRow() const { return m_nMinRow; }
    void SetMinRow(int minRow) { m_nMinRow = minRow; }
    int GetMinCol() const { return m_nMinCol; }
    void SetMinCol(int minCol) { m_nMinCol = minCol; }
    int GetMaxRow() const { return m_nMaxRow; }
    void SetMaxRow(int maxRow) { m_nMaxRow = maxRow; }
    int GetMaxCol() const { return m_nMaxCol; }
    void SetMaxCol(int maxCol) { m_nMaxCol = maxCol; }
    // Both ends count, hence the 1: rows 2 to 4 span 3.
    int GetRowSpan() const { return m_nMaxRow - m_nMinRow + 1; }
    int GetColSpan() const { return m_nMaxCol - m_nMinCol + 1; }
    int Count() const { return GetRowSpan() * GetColSpan(); }
    // Not tested for validity: ranges that do not overlap give an invalid range.
    CCellRange Intersect(const CCellRange& rhs) const
    {
        // Rows 0 to 2 against rows 5 to 6 give minimum 5 and maximum 2, which IsValid rejects.
        return CCellRange(std::max(m_nMinRow, rhs.m_nMinRow), std::max(m_nMinCol, rhs.m_nMinCol),
                          std::min(m_nMaxRow, rhs.m_nMaxRow), std::min(m_nMaxCol, rhs.m_nMaxCol));
    }

protected:
    int m_nMinRow;
    int m_nMinCol;
    int m_nMaxRow;
    int m_nMaxCol;
};

}  // namespace KyUI
