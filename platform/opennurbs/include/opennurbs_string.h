#pragma once
// ON_String (UTF-8 bytes) and ON_wString (wchar_t, UTF-32 on Linux).
#include <algorithm>
#include <string>

class ON_String;
class ON_wString;

// Operations common to both string types; S is the derived class, C its character type.
template <class S, class C>
class ON_StringBase {
public:
    int Length() const { return int(m_s.size()); }
    unsigned int UnsignedLength() const { return unsigned(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    bool IsNotEmpty() const { return !m_s.empty(); }
    void Empty() { m_s.clear(); }
    void Destroy() { m_s.clear(); }
    const C* Array() const { return m_s.c_str(); }
    operator const C*() const { return m_s.c_str(); }
    C operator[](int i) const { return (i >= 0 && i < Length()) ? m_s[size_t(i)] : C(0); }
    C GetAt(int i) const { return (*this)[i]; }
    void SetAt(int i, C c)
    {
        if (i >= 0 && i < Length()) m_s[size_t(i)] = c;
    }
    void SetLength(size_t length) { m_s.resize(length); }
    void Append(const C* s, int count)
    {
        if (s && count > 0) m_s.append(s, size_t(count));
    }
    S& operator+=(const S& s)
    {
        m_s += s.m_s;
        return Self();
    }
    S& operator+=(const C* s)
    {
        if (s) m_s += s;
        return Self();
    }
    S& operator+=(C c)
    {
        m_s += c;
        return Self();
    }
    S operator+(const S& s) const
    {
        S r(Self());
        return r += s;
    }
    S operator+(const C* s) const
    {
        S r(Self());
        return r += s;
    }
    bool operator==(const S& s) const { return m_s == s.m_s; }
    bool operator!=(const S& s) const { return m_s != s.m_s; }
    bool operator==(const C* s) const { return m_s == (s ? s : Null()); }
    bool operator!=(const C* s) const { return !(*this == s); }
    bool operator<(const S& s) const { return m_s < s.m_s; }

    // Ordinal comparison (optionally ignoring ASCII/Latin case): <0, 0, >0.
    int CompareOrdinal(const S& other, bool bIgnoreCase) const { return CompareOrdinal(m_s, other.m_s, bIgnoreCase); }
    int Compare(const C* s) const { return CompareOrdinal(m_s, s ? s : Null(), false); }
    int CompareNoCase(const C* s) const { return CompareOrdinal(m_s, s ? s : Null(), true); }
    bool EqualOrdinal(const S& other, bool bIgnoreCase) const { return CompareOrdinal(other, bIgnoreCase) == 0; }

    S Left(int count) const { return Sub(0, count); }
    S Right(int count) const { return count <= 0 ? S() : Sub(std::max(0, Length() - count), count); }
    S Mid(int start, int count) const { return Sub(start, count); }
    S Mid(int start) const { return Sub(start, Length() - start); }
    int Find(C c) const { return Index(m_s.find(c)); }
    int Find(const C* s) const { return s ? Index(m_s.find(s)) : -1; }
    int Find(const C* s, int start) const { return (s && start >= 0) ? Index(m_s.find(s, size_t(start))) : -1; }
    int ReverseFind(C c) const { return Index(m_s.rfind(c)); }
    int Replace(const C* token, const C* replacement)
    {
        if (!token || !*token) return 0;
        const std::basic_string<C> t(token), r(replacement ? replacement : Null());
        int n = 0;
        for (size_t pos = m_s.find(t); pos != std::basic_string<C>::npos; pos = m_s.find(t, pos + r.size())) {
            m_s.replace(pos, t.size(), r);
            ++n;
        }
        return n;
    }
    int Remove(C c)
    {
        const size_t before = m_s.size();
        m_s.erase(std::remove(m_s.begin(), m_s.end(), c), m_s.end());
        return int(before - m_s.size());
    }
    void MakeUpper()
    {
        for (C& c : m_s) c = ToUpper(c);
    }
    void MakeLower()
    {
        for (C& c : m_s) c = ToLower(c);
    }
    void TrimLeft(const C* chars = nullptr) { m_s.erase(0, m_s.find_first_not_of(Blanks(chars))); }
    void TrimRight(const C* chars = nullptr)
    {
        const size_t last = m_s.find_last_not_of(Blanks(chars));
        m_s.erase(last == std::basic_string<C>::npos ? 0 : last + 1);
    }
    void TrimLeftAndRight(const C* chars = nullptr)
    {
        TrimRight(chars);
        TrimLeft(chars);
    }
    const std::basic_string<C>& StdString() const { return m_s; }

protected:
    ON_StringBase() = default;
    explicit ON_StringBase(std::basic_string<C> s) : m_s(std::move(s)) {}
    static const C* Null()
    {
        static const C nul = 0;
        return &nul;
    }
    static C ToUpper(C c) { return (c >= 'a' && c <= 'z') ? C(c - 'a' + 'A') : c; }
    static C ToLower(C c) { return (c >= 'A' && c <= 'Z') ? C(c - 'A' + 'a') : c; }
    static const C* Blanks(const C* chars)
    {
        static const C blanks[] = {' ', '\t', '\n', '\r', '\v', '\f', 0};
        return chars ? chars : blanks;
    }
    static int CompareOrdinal(const std::basic_string<C>& a, const std::basic_string<C>& b, bool bIgnoreCase)
    {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            C ca = a[i], cb = b[i];
            if (bIgnoreCase) ca = ToLower(ca), cb = ToLower(cb);
            if (ca != cb) return (ca < cb) ? -1 : 1;
        }
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    }
    static int Index(size_t pos) { return pos == std::basic_string<C>::npos ? -1 : int(pos); }
    S Sub(int start, int count) const
    {
        if (start < 0) start = 0;
        if (count <= 0 || start >= Length()) return S();
        S r;
        r.m_s = m_s.substr(size_t(start), size_t(count));
        return r;
    }
    S& Self() { return static_cast<S&>(*this); }
    const S& Self() const { return static_cast<const S&>(*this); }

    std::basic_string<C> m_s;
};

class ON_String : public ON_StringBase<ON_String, char> {
    friend class ON_StringBase<ON_String, char>;

public:
    ON_String() = default;
    ON_String(const char* s) : ON_StringBase(s ? s : "") {}
    ON_String(const char* s, int length);
    ON_String(char c, int repeat_count);
    ON_String(const std::string& s) : ON_StringBase(s) {}
    // UTF-8 encoding of a wide string.
    explicit ON_String(const wchar_t* s);
    explicit ON_String(const ON_wString& s);
    static const ON_String EmptyString;
    // printf-style formatting in the "C" locale's number format.
    bool Format(const char* format, ...);
    static ON_String FormatToString(const char* format, ...);
};

class ON_wString : public ON_StringBase<ON_wString, wchar_t> {
    friend class ON_StringBase<ON_wString, wchar_t>;

public:
    ON_wString() = default;
    ON_wString(const wchar_t* s) : ON_StringBase(s ? s : L"") {}
    ON_wString(const wchar_t* s, int length);
    ON_wString(wchar_t c, int repeat_count);
    ON_wString(const std::wstring& s) : ON_StringBase(s) {}
    // Decodes UTF-8.
    ON_wString(const char* s);
    ON_wString(const ON_String& s);
    static const ON_wString EmptyString;
    bool Format(const wchar_t* format, ...);
    static ON_wString FormatToString(const wchar_t* format, ...);
};
