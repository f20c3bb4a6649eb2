#pragma once
// CString (wide) and CStringA (narrow): one template over the character type.
#include <cstdarg>
#include <string>
#include <type_traits>

#include "windows.h"

// Text of one width in the other, through the ANSI code page.
std::wstring KyConvertText(const char* psz);
std::string KyConvertText(const wchar_t* psz);

// One argument of Format with the type it really has, so that a conversion that does not match its
// argument (a narrow string for a wide %s, a number for %s, too few arguments) cannot go wrong.
struct KyFormatArg {
    enum Kind : unsigned char { Signed, Unsigned, Real, NarrowText, WideText, Pointer };
    Kind kind;
    union {
        long long i;
        unsigned long long u;
        double d;
        const void* p;
    };

    template <typename T>
    static KyFormatArg Of(T v)
    {
        KyFormatArg a;
        if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, wchar_t> && std::is_pointer_v<T>) {
            a.kind = WideText;
            a.p = v;
        } else if constexpr (std::is_pointer_v<T> && sizeof(std::remove_pointer_t<T>) == 1 &&
                             std::is_integral_v<std::remove_cv_t<std::remove_pointer_t<T>>>) {
            a.kind = NarrowText;
            a.p = v;
        } else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
            a.kind = Pointer;
            a.p = reinterpret_cast<const void*>(v);
        } else if constexpr (std::is_floating_point_v<T>) {
            a.kind = Real;
            a.d = static_cast<double>(v);
        } else if constexpr (std::is_enum_v<T>) {
            return Of(static_cast<std::underlying_type_t<T>>(v));
        } else if constexpr (std::is_signed_v<T>) {
            a.kind = Signed;
            a.i = static_cast<long long>(v);
        } else {
            static_assert(std::is_integral_v<T>, "not a format argument");
            a.kind = Unsigned;
            a.u = static_cast<unsigned long long>(v);
        }
        return a;
    }
};

// Format with typed arguments (what CStringT::Format uses); the rules are those of KyFormatV below.
void KyFormatArgs(std::wstring& out, const wchar_t* pszFormat, const KyFormatArg* args, size_t count);
void KyFormatArgs(std::string& out, const char* pszFormat, const KyFormatArg* args, size_t count);

template <typename Ch>
class CStringT {
public:
    typedef Ch XCHAR;
    typedef const Ch* PCXSTR;
    typedef Ch* PXSTR;
    // The other width: narrow text for CString, wide text for CStringA.
    typedef std::conditional_t<std::is_same_v<Ch, wchar_t>, char, wchar_t> YCHAR;

    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;
    CStringT(const Ch* psz)
    {
        if (psz) m_str = psz;
    }
    CStringT(const Ch* pch, int nLength)
    {
        if (pch && nLength > 0) m_str.assign(pch, static_cast<size_t>(nLength));
    }
    explicit CStringT(Ch ch, int nRepeat = 1)
    {
        if (nRepeat > 0) m_str.assign(static_cast<size_t>(nRepeat), ch);
    }
    // Text of the other width is converted through the ANSI code page.
    CStringT(const YCHAR* psz)
    {
        if (psz) m_str = KyConvertText(psz);
    }
    CStringT(const CStringT<YCHAR>& other) : CStringT(other.GetString()) {}

    CStringT& operator=(const Ch* psz)
    {
        m_str = psz ? psz : empty();
        return *this;
    }
    CStringT& operator=(Ch ch)
    {
        m_str.assign(1, ch);
        return *this;
    }
    CStringT& operator=(const YCHAR* psz) { return *this = CStringT(psz); }
    CStringT& operator+=(const CStringT& s)
    {
        m_str += s.m_str;
        return *this;
    }
    CStringT& operator+=(const Ch* psz)
    {
        if (psz) m_str += psz;
        return *this;
    }
    CStringT& operator+=(Ch ch)
    {
        m_str += ch;
        return *this;
    }

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    PCXSTR GetString() const { return m_str.c_str(); }
    operator PCXSTR() const { return m_str.c_str(); }
    Ch GetAt(int i) const { return m_str.at(static_cast<size_t>(i)); }
    Ch operator[](int i) const { return GetAt(i); }
    void SetAt(int i, Ch ch) { m_str.at(static_cast<size_t>(i)) = ch; }
    void Append(const Ch* psz) { *this += psz; }
    void AppendChar(Ch ch) { m_str += ch; }

    // Room for at least nMinBufferLength characters plus the terminator; ReleaseBuffer fixes the length.
    PXSTR GetBuffer(int nMinBufferLength = 0);
    PXSTR GetBufferSetLength(int nLength);
    void ReleaseBuffer(int nNewLength = -1);

    CStringT Left(int nCount) const;
    CStringT Right(int nCount) const;
    CStringT Mid(int iFirst) const { return Mid(iFirst, GetLength()); }
    CStringT Mid(int iFirst, int nCount) const;
    CStringT SpanIncluding(const Ch* pszCharSet) const;
    CStringT SpanExcluding(const Ch* pszCharSet) const;

    int Find(Ch ch, int iStart = 0) const;
    int Find(const Ch* pszSub, int iStart = 0) const;
    int FindOneOf(const Ch* pszCharSet) const;
    int ReverseFind(Ch ch) const;

    int Replace(Ch chOld, Ch chNew);
    int Replace(const Ch* pszOld, const Ch* pszNew);
    int Remove(Ch ch);
    int Insert(int iIndex, Ch ch);
    int Insert(int iIndex, const Ch* psz);
    int Delete(int iIndex, int nCount = 1);

    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& Trim(Ch ch) { return TrimRight(ch).TrimLeft(ch); }
    CStringT& Trim(const Ch* pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }
    CStringT& TrimLeft();
    CStringT& TrimLeft(Ch ch);
    CStringT& TrimLeft(const Ch* pszTargets);
    CStringT& TrimRight();
    CStringT& TrimRight(Ch ch);
    CStringT& TrimRight(const Ch* pszTargets);

    CStringT& MakeUpper();
    CStringT& MakeLower();
    CStringT& MakeReverse();

    int Compare(const Ch* psz) const;
    int CompareNoCase(const Ch* psz) const;
    // The next token after iStart; iStart becomes -1 once no token is left.
    CStringT Tokenize(const Ch* pszTokens, int& iStart) const;

    // printf-style formatting with MSVC's rules (see KyFormatV). As in MFC, a CString argument stands for
    // its text; a std::basic_string is taken by its c_str(); other class objects are refused at compile time.
    template <typename... Args>
    void Format(const Ch* pszFormat, const Args&... args)
    {
        std::basic_string<Ch> out;
        FormatTyped(out, pszFormat, args...);
        m_str.swap(out);
    }
    // The format from the string tables of the resource chain.
    template <typename... Args>
    void Format(UINT nFormatID, const Args&... args)
    {
        CStringT format;
        format.LoadString(nFormatID);
        Format(format.GetString(), args...);
    }
    template <typename... Args>
    void AppendFormat(const Ch* pszFormat, const Args&... args)
    {
        std::basic_string<Ch> out;
        FormatTyped(out, pszFormat, args...);
        m_str += out;
    }
    void FormatV(const Ch* pszFormat, va_list args);
    void AppendFormatV(const Ch* pszFormat, va_list args);

    // From the string tables of the resource chain; FALSE (string emptied) when no table has the id.
    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID);

    const std::basic_string<Ch>& str() const { return m_str; }

    friend CStringT operator+(const CStringT& a, const CStringT& b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, const Ch* b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const Ch* a, const CStringT& b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, Ch b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(Ch a, const CStringT& b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CStringT& a, const Ch* b) { return a.Compare(b) == 0; }
    friend bool operator==(const Ch* a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, const Ch* b) { return !(a == b); }
    friend bool operator!=(const Ch* a, const CStringT& b) { return !(a == b); }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.Compare(b) < 0; }
    friend bool operator<(const CStringT& a, const Ch* b) { return a.Compare(b) < 0; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return a.Compare(b) > 0; }
    friend bool operator>(const CStringT& a, const Ch* b) { return a.Compare(b) > 0; }
    friend bool operator<=(const CStringT& a, const CStringT& b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const CStringT& a, const CStringT& b) { return a.Compare(b) >= 0; }

private:
    template <typename T>
    static auto VarArg(const T& v)
    {
        if constexpr (requires {
                          typename T::XCHAR;
                          v.GetString();
                      })
            return v.GetString();
        else if constexpr (requires { v.c_str(); })
            return v.c_str();
        else if constexpr (std::is_array_v<T>)
            return &v[0];
        else {
            static_assert(std::is_trivially_copyable_v<T>, "a class object cannot be a format argument");
            return v;
        }
    }
    template <typename... Args>
    static void FormatTyped(std::basic_string<Ch>& out, const Ch* pszFormat, const Args&... args)
    {
        if constexpr (sizeof...(Args) == 0) {
            KyFormatArgs(out, pszFormat, nullptr, 0);
        } else {
            const KyFormatArg typed[] = {KyFormatArg::Of(VarArg(args))...};
            KyFormatArgs(out, pszFormat, typed, sizeof...(Args));
        }
    }

    static const Ch* empty()
    {
        return std::is_same_v<Ch, wchar_t> ? reinterpret_cast<const Ch*>(L"") : reinterpret_cast<const Ch*>("");
    }
    std::basic_string<Ch> m_str;
};

typedef CStringT<wchar_t> CStringW;
typedef CStringT<char> CStringA;
typedef CStringW CString;

extern template class CStringT<wchar_t>;
extern template class CStringT<char>;

// MSVC's printf rules for both widths: in a wide format %s and %c take wide text and %S, %hs, %hc narrow
// text (the other way round in a narrow format); %ls/%ws are always wide; %ld is 32 bits; %I64d, %I32d,
// %Id (pointer size), %lld, %zd, %jd, %td; numbers in the classic "C" format whatever the locale.
// Through a va_list a wide argument that cannot be wide text (unaligned, or no zero in its first four
// bytes) is read as narrow text; Format itself knows each argument's type and never needs to guess.
void KyFormatV(std::wstring& out, const wchar_t* pszFormat, va_list args);
void KyFormatV(std::string& out, const char* pszFormat, va_list args);
