/*
 * Checks the small system services of the Win32 layer: message boxes, UUIDs, timers, debug output
 * and system information. The message box and debug tests install a callback that records what it
 * gets in variables of this file, then compare the record. They remove the callback again, because
 * it is process-wide and other tests expect none.
 */
#include <gtest/gtest.h>

#include <sched.h>

#include <set>
#include <string>

#include "windows.h"

namespace {

// Holds copies of the texts, so they can be compared after the call that passed the pointers has
// returned.
struct HookCall {
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
};
HookCall lastCall;

// Answers No, while the default for a Yes/No box is Yes. The result therefore shows that the hook
// was asked.
int RecordingHook(HWND, LPCWSTR text, LPCWSTR caption, UINT type)
{
    lastCall = {text, caption, type};
    return IDNO;
}

std::wstring debugText;
// Appends instead of replacing, so the record shows the order of the outputs and any that came too
// many.
void RecordDebug(std::wstring_view text)
{
    debugText += text;
}

}  // namespace

TEST(MessageBox, WithoutAHookTheDefaultButtonAnswers)
{
    struct Case {
        UINT type;
        int answer;
    };
    // The default button is counted from the left: the second of OK and Cancel is Cancel, the
    // third of Yes, No and Cancel is Cancel.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONQUESTION, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},  // beyond the buttons: the first
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageBoxW(nullptr, L"text", L"caption", c.type), c.answer) << c.type;
}

TEST(MessageBox, AnInstalledHookShowsTheBox)
{
    // Setting a hook returns the previous one, so null here also confirms that no other test left
    // one installed.
    ASSERT_EQ(kywin32::SetMessageBoxHook(&RecordingHook), nullptr);
    EXPECT_EQ(MessageBoxW(nullptr, L"Save?", L"Merovant", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(lastCall.text, L"Save?");
    EXPECT_EQ(lastCall.caption, L"Merovant");
    EXPECT_EQ(lastCall.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(kywin32::SetMessageBoxHook(nullptr), &RecordingHook);
}

TEST(Uuid, WindowsLayoutAndLowerCaseText)
{
    UUID a{}, b{};
    ASSERT_EQ(UuidCreate(&a), RPC_S_OK);
    ASSERT_EQ(UuidCreate(&b), RPC_S_OK);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.Data3 >> 12, 4);         // random version
    EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);  // RFC 4122 variant
    RPC_WSTR text = nullptr;
    ASSERT_EQ(UuidToStringW(&a, &text), RPC_S_OK);
    // Copied before the free, which releases the text and sets the pointer to null.
    const std::wstring s = text;
    RpcStringFreeW(&text);
    EXPECT_EQ(text, nullptr);
    // 32 hexadecimal digits and 4 hyphens.
    ASSERT_EQ(s.size(), 36u);
    EXPECT_EQ(s.find_first_of(L"ABCDEF"), std::wstring::npos);
    UUID back{};
    ASSERT_EQ(UuidFromStringW(const_cast<RPC_WSTR>(s.c_str()), &back), RPC_S_OK);
    EXPECT_EQ(back, a);

    // Each byte has its own value, so swapped bytes in the numeric fields or a shifted tail would
    // show.
    wchar_t known[] = L"00112233-4455-6677-8899-aabbccddeeff";
    ASSERT_EQ(UuidFromStringW(known, &back), RPC_S_OK);
    EXPECT_EQ(back.Data1, 0x00112233u);
    EXPECT_EQ(back.Data2, 0x4455);
    EXPECT_EQ(back.Data3, 0x6677);
    EXPECT_EQ(back.Data4[0], 0x88);
    EXPECT_EQ(back.Data4[7], 0xff);
    wchar_t braced[39];
    // 36 characters, two braces and the terminator make 39; unlike many calls, this one counts the
    // terminator. Its digits are upper case.
    EXPECT_EQ(StringFromGUID2(back, braced, 39), 39);
    EXPECT_STREQ(braced, L"{00112233-4455-6677-8899-AABBCCDDEEFF}");
    // An underscore stands where the last hyphen belongs, with the length unchanged.
    wchar_t bad[] = L"00112233-4455-6677-8899_aabbccddeeff";
    EXPECT_EQ(UuidFromStringW(bad, &back), RPC_S_INVALID_STRING_UUID);
}

TEST(Timing, TimerPeriodsAreGrantedExceptZero)
{
    EXPECT_EQ(timeBeginPeriod(1), static_cast<UINT>(TIMERR_NOERROR));
    EXPECT_EQ(timeEndPeriod(1), static_cast<UINT>(TIMERR_NOERROR));
    EXPECT_EQ(timeBeginPeriod(0), static_cast<UINT>(TIMERR_NOCANDO));
    EXPECT_EQ(timeEndPeriod(0), static_cast<UINT>(TIMERR_NOCANDO));
}

TEST(Timing, SleepAdvancesTheTickCounters)
{
    const DWORD start = GetTickCount();
    const DWORD startTime = timeGetTime();
    Sleep(30);
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x0000000E is
    // still 30. One millisecond of slack is allowed.
    EXPECT_GE(GetTickCount() - start, 29u);
    EXPECT_GE(timeGetTime() - startTime, 29u);
    LARGE_INTEGER frequency, count;
    EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_TRUE(QueryPerformanceCounter(&count));
    EXPECT_GT(count.QuadPart, 0);
}

TEST(DebugOutput, GoesToTheInstalledSink)
{
    kywin32::SetDebugSink(&RecordDebug);
    OutputDebugStringW(L"first ");
    OutputDebugStringA("second");
    kywin32::SetDebugSink(nullptr);
    OutputDebugStringW(L"not recorded");
    EXPECT_EQ(debugText, L"first second");
}

TEST(SystemInfo, ProcessorCountIsWhatThisProcessMayUse)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    // Compares with the affinity mask, not the machine's total: a process bound to 2 of 8
    // processors must see 2.
    EXPECT_EQ(info.dwNumberOfProcessors, static_cast<DWORD>(CPU_COUNT(&set)));
    EXPECT_GE(info.dwPageSize, 4096u);
}
