/*
 * Keeps the string items of list-like controls: sorted position, text search, and index-checked
 * access to text and data. KyStringItemList wraps the item vector and also answers messages whose
 * numbers the caller supplies, so controls with different message sets can share it.
 */
#include <cwctype>

#include "afxwin/Controls.h"

namespace {

int CompareNoCase(const CString& a, LPCTSTR b)
{
    return a.CompareNoCase(b);
}

// Compares one character at a time in lower case; an empty prefix matches any item.
bool StartsWithNoCase(const CString& text, LPCTSTR prefix)
{
    const int n = static_cast<int>(std::wcslen(prefix));
    if (text.GetLength() < n) return false;
    for (int i = 0; i < n; ++i)
        if (std::towlower(static_cast<wint_t>(text[i])) != std::towlower(static_cast<wint_t>(prefix[i]))) return false;
    return true;
}

}  // namespace

// Gives the place after equal texts: for "a", "b", "b", "c" a new "B" gets 3. The items must
// already be in this order.
int KyStringItems::SortedIndex(LPCTSTR text) const
{
    int i = 0;
    while (i < Count() && CompareNoCase(m_items[static_cast<size_t>(i)].text, text) <= 0) ++i;
    return i;
}

int KyStringItems::Find(int nStartAfter, LPCTSTR text, bool exact) const
{
    if (!text || Count() == 0) return -1;
    // The search starts after nStartAfter (-1: from the top) and wraps round to it.
    const int start = nStartAfter < 0 || nStartAfter >= Count() ? -1 : nStartAfter;
    for (int k = 1; k <= Count(); ++k) {
        // With 4 items and start 2 the order is 3, 0, 1, 2, so the start item is tried last; with
        // start -1 it is 0, 1, 2, 3.
        const int i = (start + k) % Count();
        const CString& item = m_items[static_cast<size_t>(i)].text;
        if (exact ? item.CompareNoCase(text) == 0 : StartsWithNoCase(item, text)) return i;
    }
    return -1;
}

DWORD_PTR KyStringItemList::GetItemData(int nIndex) const
{
    return m_items.Valid(nIndex) ? m_items.m_items[static_cast<size_t>(nIndex)].data : static_cast<DWORD_PTR>(-1);
}

int KyStringItemList::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    if (!m_items.Valid(nIndex)) return -1;
    m_items.m_items[static_cast<size_t>(nIndex)].data = dwItemData;
    return 0;
}

// The buffer needs room for KyTextLength() + 1 characters, as the closing zero is copied too.
int KyStringItemList::KyCopyText(int nIndex, LPTSTR lpszBuffer) const
{
    if (!m_items.Valid(nIndex) || !lpszBuffer) return -1;
    const CString& s = m_items.m_items[static_cast<size_t>(nIndex)].text;
    std::wmemcpy(lpszBuffer, s.GetString(), static_cast<size_t>(s.GetLength()) + 1);
    return s.GetLength();
}

CString KyStringItemList::KyText(int nIndex) const
{
    return m_items.Valid(nIndex) ? m_items.m_items[static_cast<size_t>(nIndex)].text : CString();
}

int KyStringItemList::KyTextLength(int nIndex) const
{
    return m_items.Valid(nIndex) ? m_items.m_items[static_cast<size_t>(nIndex)].text.GetLength() : -1;
}

// The message numbers are parameters, so they are compared in turn instead of in a switch. On
// FALSE the result is left untouched.
BOOL KyStringItemList::KyItemMessage(UINT message, UINT findMsg, UINT findExactMsg, UINT getDataMsg, UINT setDataMsg,
                                     UINT countMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) const
{
    const int i = static_cast<int>(wParam);
    const auto text = reinterpret_cast<LPCWSTR>(lParam);
    if (message == findMsg)
        result = FindString(i, text);
    else if (message == findExactMsg)
        result = FindStringExact(i, text);
    else if (message == getDataMsg)
        result = static_cast<LRESULT>(GetItemData(i));
    else if (message == setDataMsg)
        result = const_cast<KyStringItemList*>(this)->SetItemData(i, static_cast<DWORD_PTR>(lParam));
    else if (message == countMsg)
        result = GetCount();
    else
        return FALSE;
    return TRUE;
}
