#include <gtest/gtest.h>

#include <clocale>

#include "afx.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"

namespace {

CString Fmt(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    CString s;
    s.FormatV(format, args);
    va_end(args);
    return s;
}

}  // namespace

TEST(CStringFormat, WideFormatTakesWideTextForPercentSAndNarrowForCapitalS)
{
    EXPECT_EQ(Fmt(L"%s|%S|%hs|%ls|%ws", L"wide", "narrow", "h", L"l", L"w"), L"wide|narrow|h|l|w");
    EXPECT_EQ(Fmt(L"%c%C%hc%lc", L'\x65E5', 'n', 'h', L'l'), L"\x65E5nhl");
    EXPECT_EQ(Fmt(L"[%5s][%-5s][%.2s][%05s]", L"ab", L"ab", L"abc", L"ab"), L"[   ab][ab   ][ab][000ab]");
    EXPECT_EQ(Fmt(L"%s %S", static_cast<const wchar_t*>(nullptr), static_cast<const char*>(nullptr)), L"(null) (null)");
}

TEST(CStringFormat, StringObjectsStandForTheirText)
{
    const CString name(L"part");
    const std::wstring w = L"std";
    const CStringA narrow("abc");
    CString s;
    s.Format(L"%s/%s/%S/%d", name, w, narrow, 5);
    EXPECT_EQ(s, L"part/std/abc/5");
}

TEST(CStringFormat, FormatReadsEachArgumentByItsRealType)
{
    CString s;
    // Mixed-up widths, numbers where text belongs, text where numbers belong, too few arguments.
    s.Format(L"[%s][%S][%hs][%ls]", "n1", L"w1", L"w2", "n2");
    EXPECT_EQ(s, L"[n1][w1][w2][n2]");
    s.Format(L"[%s][%d][%f][%s]", 42, 2.7, 3, static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(s, L"[(null)][2][3.000000][(null)]");
    s.Format(L"%d-%s-%d", 1);
    EXPECT_EQ(s, L"1-(null)-0");
    s.Format(L"%hd %I64d %c %c", 70000, -5, 'a', L'\x3042');
    EXPECT_EQ(s, L"4464 -5 a \x3042");
    s.Format(L"%*.*f|%-*d|", 8, 2, 3.14159, 3, 7);
    EXPECT_EQ(s, L"    3.14|7  |");
    CStringA a;
    a.Format("%s/%S/%d", "n", L"w", true);
    EXPECT_STREQ(a.GetString(), "n/w/1");
}

TEST(CStringFormat, NarrowFormatHasTheMirrorRules)
{
    CStringA a;
    a.Format("%s|%S|%ls|%hs", "n", L"w", L"l", "h");
    EXPECT_STREQ(a.GetString(), "n|w|l|h");
}

TEST(CStringFormat, IntegerSizesAsMsvcReadsThem)
{
    const long long big = 0x123456789LL;
    EXPECT_EQ(Fmt(L"%I64d %I64u %lld %I64x", -big, static_cast<unsigned long long>(big), big, big),
              L"-4886718345 4886718345 4886718345 123456789");
    EXPECT_EQ(Fmt(L"%Iu %Id %zu", static_cast<size_t>(big), static_cast<ptrdiff_t>(-big), static_cast<size_t>(7)),
              L"4886718345 -4886718345 7");
    // %ld is a 32-bit LONG, as on Windows.
    EXPECT_EQ(Fmt(L"%ld %lu %I32d", static_cast<LONG>(-5), static_cast<DWORD>(0xFFFFFFFFu), 12), L"-5 4294967295 12");
    EXPECT_EQ(Fmt(L"%hd %hhu %hx", 70000, 300, 0x12345), L"4464 44 2345");
    EXPECT_EQ(Fmt(L"%+05d|%-4d|%x|%#X|%o|%*d|%-*d|%.3d", 42, 7, 255, 255, 8, 4, 1, 3, 2, 5),
              L"+0042|7   |ff|0XFF|10|   1|2  |005");
}

TEST(CStringFormat, FloatsUseTheClassicFormatWhateverTheLocale)
{
    // A locale with a decimal comma, made for this process.
    KyTest::TempDir locales;
    KyTest::RunProcess({"localedef", "-c", "-f", "UTF-8", "-i", "de_DE", (locales.Path() / "de_DE.UTF-8").string()});
    setenv("LOCPATH", locales.Path().c_str(), 1);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE locale could be made";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");
    EXPECT_EQ(Fmt(L"%8.3lf|%.2f|%e|%g|%Lf", 1.5, -2.345, 1234.5, 0.0001, 2.0),
              L"   1.500|-2.35|1.234500e+03|0.0001|2.000000");
    EXPECT_EQ(Fmt(L"X軸方向:%8.3lf", 12.0), L"X軸方向:  12.000");
    std::setlocale(LC_NUMERIC, "C");
}

TEST(CStringFormat, OddConversionsNeverCrash)
{
    int unused = 0;
    EXPECT_EQ(Fmt(L"100%% %y %", 1), L"100% %y %");
    EXPECT_EQ(Fmt(L"a%nb", &unused), L"ab");
    EXPECT_EQ(unused, 0);
    EXPECT_EQ(Fmt(L"%p", reinterpret_cast<void*>(0xABCDEFull)), L"0000000000ABCDEF");
    // Narrow text given where wide text belongs is read as narrow text.
    EXPECT_EQ(Fmt(L"%s", "narrow text"), L"narrow text");
    // Wide text given where narrow text belongs stops at its first zero byte.
    EXPECT_EQ(Fmt(L"%S", L"wide"), L"w");
    CString s;
    s.Format(L"%d-%s", 3, L"x");
    s.AppendFormat(L"+%d", 4);
    EXPECT_EQ(s, L"3-x+4");
}

TEST(CStringMembers, SlicesClampLikeMfc)
{
    const CString s(L"abcdef");
    EXPECT_EQ(s.GetLength(), 6);
    EXPECT_EQ(s.Left(2), L"ab");
    EXPECT_EQ(s.Left(-1), L"");
    EXPECT_EQ(s.Left(99), L"abcdef");
    EXPECT_EQ(s.Right(2), L"ef");
    EXPECT_EQ(s.Right(99), L"abcdef");
    EXPECT_EQ(s.Mid(2), L"cdef");
    EXPECT_EQ(s.Mid(2, 2), L"cd");
    EXPECT_EQ(s.Mid(-3, 2), L"ab");
    EXPECT_EQ(s.Mid(4, 99), L"ef");
    EXPECT_EQ(s.Mid(9), L"");
    EXPECT_EQ(s.Mid(1, -1), L"");
}

TEST(CStringMembers, FindAndReverseFind)
{
    const CString s(L"a.b.c");
    EXPECT_EQ(s.Find(L'.'), 1);
    EXPECT_EQ(s.Find(L'.', 2), 3);
    EXPECT_EQ(s.Find(L'.', 5), -1);
    EXPECT_EQ(s.Find(L'.', -1), -1);
    EXPECT_EQ(s.Find(L"b.c"), 2);
    EXPECT_EQ(s.Find(L"x"), -1);
    EXPECT_EQ(s.ReverseFind(L'.'), 3);
    EXPECT_EQ(s.ReverseFind(L'x'), -1);
    EXPECT_EQ(s.FindOneOf(L"cb"), 2);
}

TEST(CStringMembers, EditingReturnsCountsAndLengths)
{
    CString s(L"aXbXXc");
    EXPECT_EQ(s.Replace(L"X", L"--"), 3);
    EXPECT_EQ(s, L"a--b----c");
    EXPECT_EQ(s.Replace(L"", L"z"), 0);
    EXPECT_EQ(s.Replace(L"--", L""), 3);
    EXPECT_EQ(s, L"abc");
    EXPECT_EQ(s.Replace(L'b', L'B'), 1);
    EXPECT_EQ(s.Remove(L'a'), 1);
    EXPECT_EQ(s, L"Bc");
    EXPECT_EQ(s.Insert(1, L'x'), 3);
    EXPECT_EQ(s.Insert(99, L"yz"), 5);
    EXPECT_EQ(s.Insert(-4, L"<"), 6);
    EXPECT_EQ(s, L"<Bxcyz");
    EXPECT_EQ(s.Delete(1, 2), 4);
    EXPECT_EQ(s.Delete(3, 99), 3);
    EXPECT_EQ(s.Delete(10), 3);
    EXPECT_EQ(s, L"<cy");
}

TEST(CStringMembers, TrimCaseAndCompare)
{
    CString s(L" \t ab c \n");
    EXPECT_EQ(CString(s).TrimLeft(), L"ab c \n");
    EXPECT_EQ(CString(s).TrimRight(), L" \t ab c");
    EXPECT_EQ(s.Trim(), L"ab c");
    EXPECT_EQ(CString(L"xxaxx").Trim(L'x'), L"a");
    EXPECT_EQ(CString(L"-+a+-").Trim(L"+-"), L"a");
    EXPECT_EQ(CString(L"aBc1").MakeUpper(), L"ABC1");
    EXPECT_EQ(CString(L"aBc1").MakeLower(), L"abc1");
    EXPECT_LT(CString(L"abc").Compare(L"abd"), 0);
    EXPECT_GT(CString(L"abc").Compare(L"ab"), 0);
    EXPECT_EQ(CString(L"abc").Compare(L"abc"), 0);
    EXPECT_EQ(CString(L"ABC").CompareNoCase(L"abc"), 0);
    EXPECT_LT(CString(L"ABC").CompareNoCase(L"abd"), 0);
    EXPECT_TRUE(CString(L"a") < CString(L"b"));
}

TEST(CStringMembers, TokenizeSkipsEmptyTokensAndEndsWithMinusOne)
{
    const CString s(L",,a,,bc,");
    int pos = 0;
    std::vector<std::wstring> tokens;
    for (CString t = s.Tokenize(L",", pos); pos != -1; t = s.Tokenize(L",", pos)) tokens.push_back(t.GetString());
    EXPECT_EQ(tokens, (std::vector<std::wstring>{L"a", L"bc"}));
    pos = 0;
    EXPECT_EQ(CString(L"").Tokenize(L",", pos), L"");
    EXPECT_EQ(pos, -1);
}

TEST(CStringMembers, BuffersConversionsAndImplicitPointer)
{
    CString s;
    wchar_t* p = s.GetBuffer(10);
    wcscpy(p, L"hello");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 5);
    const wchar_t* raw = s;
    EXPECT_STREQ(raw, L"hello");
    EXPECT_EQ(s[1], L'e');
    EXPECT_EQ(CString("abc"), L"abc");
    EXPECT_STREQ(CStringA(L"abc").GetString(), "abc");
    EXPECT_EQ(L"<" + s + L'>', L"<hello>");
}
