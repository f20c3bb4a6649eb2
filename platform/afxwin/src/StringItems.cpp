#include <cwctype>

#include "afxwin/Controls.h"

namespace {

int CompareNoCase(const CString& a, LPCTSTR b) { return a.CompareNoCase(b); }

bool StartsWithNoCase(const CString& text, LPCTSTR prefix)
{
    const int n = static_cast<int>(std::wcslen(prefix));
    if (text.GetLength() < n) return false;
    for (int i = 0; i < n; ++i)
        if (std::towlower(static_cast<wint_t>(text[i])) != std::towlower(static_cast<wint_t>(prefix[i]))) return false;
    return true;
}

}  // namespace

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
        const int i = (start + k) % Count();
        const CString& item = m_items[static_cast<size_t>(i)].text;
        if (exact ? item.CompareNoCase(text) == 0 : StartsWithNoCase(item, text)) return i;
    }
    return -1;
}
