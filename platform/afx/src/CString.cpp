/*
 * Implements the string class for narrow and wide characters as one set of templates over a
 * standard string held in m_str. Positions and counts are ints, and most out-of-range ones are
 * clamped rather than rejected, while the searches answer -1. Null text arguments are mostly taken
 * as empty text or an empty set. Callers that write into the buffer directly must call
 * ReleaseBuffer afterwards, so that the stored length matches the text again. Formatting is handed
 * to KyFormatV and its result is then swapped in or appended.
 */
#include <algorithm>
#include <cwctype>

#include "TextConvert.h"
#include "afxstr.h"

namespace {

template <typename Ch>
size_t Len(const Ch* p)
{
    return p ? std::char_traits<Ch>::length(p) : 0;
}

// A null set contains nothing, so trimming with one removes nothing and SpanExcluding with one
// returns the whole string. The terminator of the set is not a member either.
template <typename Ch>
bool InSet(Ch ch, const Ch* set)
{
    if (!set) return false;
    for (; *set; ++set)
        if (*set == ch) return true;
    return false;
}

// The narrow branch goes through unsigned char because the C character functions are undefined for
// negative values, which a plain char above 127 can have. ToUpper and ToLower do the same.
template <typename Ch>
bool IsSpace(Ch ch)
{
    if constexpr (std::is_same_v<Ch, wchar_t>)
        return std::iswspace(static_cast<wint_t>(ch)) != 0;
    else
        return std::isspace(static_cast<unsigned char>(ch)) != 0;
}

template <typename Ch>
Ch ToUpper(Ch ch)
{
    if constexpr (std::is_same_v<Ch, wchar_t>)
        return static_cast<Ch>(std::towupper(static_cast<wint_t>(ch)));
    else
        return static_cast<Ch>(std::toupper(static_cast<unsigned char>(ch)));
}

template <typename Ch>
Ch ToLower(Ch ch)
{
    if constexpr (std::is_same_v<Ch, wchar_t>)
        return static_cast<Ch>(std::towlower(static_cast<wint_t>(ch)));
    else
        return static_cast<Ch>(std::tolower(static_cast<unsigned char>(ch)));
}

int Sign(long long d)
{
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

template <typename Ch, typename Pred>
void EraseLeading(std::basic_string<Ch>& s, Pred trim)
{
    size_t n = 0;
    while (n < s.size() && trim(s[n])) ++n;
    s.erase(0, n);
}

template <typename Ch, typename Pred>
void EraseTrailing(std::basic_string<Ch>& s, Pred trim)
{
    size_t n = s.size();
    while (n > 0 && trim(s[n - 1])) --n;
    s.resize(n);
}

}  // namespace

std::wstring KyConvertText(const char* psz)
{
    return psz ? KyAfx::AnsiToWide(psz) : std::wstring();
}
std::string KyConvertText(const wchar_t* psz)
{
    return psz ? KyAfx::WideToAnsi(psz) : std::string();
}

// Only grows the string, never shortens it. The added characters are zeros, so after a caller
// writes a shorter text, ReleaseBuffer(-1) still finds its end. The pointer is good only until the
// string is next resized.
template <typename Ch>
Ch* CStringT<Ch>::GetBuffer(int nMinBufferLength)
{
    if (nMinBufferLength > GetLength()) m_str.resize(static_cast<size_t>(nMinBufferLength));
    return m_str.data();
}

template <typename Ch>
Ch* CStringT<Ch>::GetBufferSetLength(int nLength)
{
    m_str.resize(static_cast<size_t>(std::max(nLength, 0)));
    return m_str.data();
}

// A negative length means "up to the first zero character". A given length can cut the string but
// not extend it past the buffer that was requested.
template <typename Ch>
void CStringT<Ch>::ReleaseBuffer(int nNewLength)
{
    if (nNewLength < 0)
        m_str.resize(std::char_traits<Ch>::length(m_str.c_str()));
    else
        m_str.resize(std::min(static_cast<size_t>(nNewLength), m_str.size()));
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::Left(int nCount) const
{
    nCount = std::clamp(nCount, 0, GetLength());
    return CStringT(m_str.data(), nCount);
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::Right(int nCount) const
{
    nCount = std::clamp(nCount, 0, GetLength());
    return CStringT(m_str.data() + (GetLength() - nCount), nCount);
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::Mid(int iFirst, int nCount) const
{
    // The start is clamped first because the room left for nCount depends on it: Mid(3, 10) of
    // "hello" gives "lo". A negative start becomes 0 without shortening nCount, so Mid(-2, 3)
    // gives "hel".
    iFirst = std::clamp(iFirst, 0, GetLength());
    nCount = std::clamp(nCount, 0, GetLength() - iFirst);
    return CStringT(m_str.data() + iFirst, nCount);
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::SpanIncluding(const Ch* pszCharSet) const
{
    int n = 0;
    while (n < GetLength() && InSet(m_str[static_cast<size_t>(n)], pszCharSet)) ++n;
    return Left(n);
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::SpanExcluding(const Ch* pszCharSet) const
{
    int n = 0;
    while (n < GetLength() && !InSet(m_str[static_cast<size_t>(n)], pszCharSet)) ++n;
    return Left(n);
}

template <typename Ch>
int CStringT<Ch>::Find(Ch ch, int iStart) const
{
    // A start equal to the length is refused here but allowed in the substring search below, where
    // an empty substring still matches at the very end.
    if (iStart < 0 || iStart >= GetLength()) return -1;
    const size_t at = m_str.find(ch, static_cast<size_t>(iStart));
    return at == std::basic_string<Ch>::npos ? -1 : static_cast<int>(at);
}

template <typename Ch>
int CStringT<Ch>::Find(const Ch* pszSub, int iStart) const
{
    if (!pszSub || iStart < 0 || iStart > GetLength()) return -1;
    const size_t at = m_str.find(pszSub, static_cast<size_t>(iStart));
    return at == std::basic_string<Ch>::npos ? -1 : static_cast<int>(at);
}

template <typename Ch>
int CStringT<Ch>::FindOneOf(const Ch* pszCharSet) const
{
    if (!pszCharSet || !*pszCharSet) return -1;
    const size_t at = m_str.find_first_of(pszCharSet);
    return at == std::basic_string<Ch>::npos ? -1 : static_cast<int>(at);
}

template <typename Ch>
int CStringT<Ch>::ReverseFind(Ch ch) const
{
    const size_t at = m_str.rfind(ch);
    return at == std::basic_string<Ch>::npos ? -1 : static_cast<int>(at);
}

template <typename Ch>
int CStringT<Ch>::Replace(Ch chOld, Ch chNew)
{
    int n = 0;
    for (Ch& c : m_str)
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    return n;
}

// Builds the result in a second string, so the inserted text is not searched again and the matches
// do not overlap: replacing "aa" by "a" in "aaa" gives "aa" and returns 1. Without a match m_str
// is left untouched.
template <typename Ch>
int CStringT<Ch>::Replace(const Ch* pszOld, const Ch* pszNew)
{
    const size_t oldLen = Len(pszOld);
    if (oldLen == 0) return 0;
    const std::basic_string<Ch> repl = pszNew ? pszNew : empty();
    std::basic_string<Ch> out;
    int n = 0;
    size_t from = 0;
    // from is the end of the last match; the text between it and the next match is copied
    // unchanged, and the tail after the last match is added once the loop ends.
    for (size_t at; (at = m_str.find(pszOld, from, oldLen)) != std::basic_string<Ch>::npos; from = at + oldLen) {
        out.append(m_str, from, at - from);
        out += repl;
        ++n;
    }
    if (n == 0) return 0;
    out.append(m_str, from, std::basic_string<Ch>::npos);
    m_str.swap(out);
    return n;
}

template <typename Ch>
int CStringT<Ch>::Remove(Ch ch)
{
    const size_t before = m_str.size();
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

template <typename Ch>
int CStringT<Ch>::Insert(int iIndex, Ch ch)
{
    const Ch text[2] = {ch, Ch(0)};
    return Insert(iIndex, text);
}

// Returns the new length, not the position. An index outside the string inserts at the nearer end,
// and null text changes nothing.
template <typename Ch>
int CStringT<Ch>::Insert(int iIndex, const Ch* psz)
{
    iIndex = std::clamp(iIndex, 0, GetLength());
    if (psz) m_str.insert(static_cast<size_t>(iIndex), psz);
    return GetLength();
}

template <typename Ch>
int CStringT<Ch>::Delete(int iIndex, int nCount)
{
    iIndex = std::max(iIndex, 0);
    // The count is cut to what lies behind the index, so an oversized nCount simply deletes to the
    // end.
    if (iIndex < GetLength() && nCount > 0)
        m_str.erase(static_cast<size_t>(iIndex), static_cast<size_t>(std::min(nCount, GetLength() - iIndex)));
    return GetLength();
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimLeft()
{
    EraseLeading(m_str, [](Ch c) { return IsSpace(c); });
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimLeft(Ch ch)
{
    EraseLeading(m_str, [ch](Ch c) { return c == ch; });
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimLeft(const Ch* pszTargets)
{
    EraseLeading(m_str, [pszTargets](Ch c) { return InSet(c, pszTargets); });
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimRight()
{
    EraseTrailing(m_str, [](Ch c) { return IsSpace(c); });
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimRight(Ch ch)
{
    EraseTrailing(m_str, [ch](Ch c) { return c == ch; });
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimRight(const Ch* pszTargets)
{
    EraseTrailing(m_str, [pszTargets](Ch c) { return InSet(c, pszTargets); });
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::MakeUpper()
{
    for (Ch& c : m_str) c = ToUpper(c);
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::MakeLower()
{
    for (Ch& c : m_str) c = ToLower(c);
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

// Gives exactly -1, 0 or 1, with null compared as an empty string.
template <typename Ch>
int CStringT<Ch>::Compare(const Ch* psz) const
{
    return Sign(m_str.compare(psz ? psz : empty()));
}

template <typename Ch>
int CStringT<Ch>::CompareNoCase(const Ch* psz) const
{
    if (!psz) psz = empty();
    // The shorter string is treated as followed by a zero, which sorts it first: "ab" against
    // "ABC" ends at i = 2 with 0 - 'c', so -1. Stopping when both are zero keeps psz from being
    // read past its terminator.
    for (size_t i = 0;; ++i) {
        const Ch a = i < m_str.size() ? ToLower(m_str[i]) : Ch(0);
        const Ch b = ToLower(psz[i]);
        if (a != b || a == Ch(0)) return Sign(static_cast<long long>(a) - static_cast<long long>(b));
    }
}

// Walks the string through iStart, which the caller starts at 0 and passes back unchanged. With
// "a,b" and "," the calls return "a" (iStart 2), "b" (iStart 4), then an empty string with iStart
// -1, which marks the end. Runs of separators are skipped, so no empty token comes out before
// that.
template <typename Ch>
CStringT<Ch> CStringT<Ch>::Tokenize(const Ch* pszTokens, int& iStart) const
{
    if (iStart >= 0 && iStart < GetLength()) {
        if (!pszTokens || !*pszTokens) {
            // No separators: the rest is one token (and the walk ends after it).
            CStringT rest = Mid(iStart);
            iStart = GetLength() + 1;
            return rest;
        }
        size_t from = static_cast<size_t>(iStart);
        while (from < m_str.size() && InSet(m_str[from], pszTokens)) ++from;
        if (from < m_str.size()) {
            size_t to = from;
            while (to < m_str.size() && !InSet(m_str[to], pszTokens)) ++to;
            // One past the separator, or one past the length plus one when the token reaches the
            // end; the range check above then stops the next call.
            iStart = static_cast<int>(to) + 1;
            return Mid(static_cast<int>(from), static_cast<int>(to - from));
        }
    }
    iStart = -1;
    return CStringT();
}

template <typename Ch>
void CStringT<Ch>::FormatV(const Ch* pszFormat, va_list args)
{
    // Formatting into a separate string keeps m_str intact while the arguments are read, so a
    // string can be formatted from its own text.
    std::basic_string<Ch> out;
    KyFormatV(out, pszFormat, args);
    m_str.swap(out);
}

template <typename Ch>
void CStringT<Ch>::AppendFormatV(const Ch* pszFormat, va_list args)
{
    std::basic_string<Ch> out;
    KyFormatV(out, pszFormat, args);
    m_str += out;
}

// The member templates are defined in this source file, so the two widths are instantiated here
// for other sources to link against.
template class CStringT<wchar_t>;
template class CStringT<char>;
