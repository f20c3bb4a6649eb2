/*
 * Moves values between a dialog's controls and its variables, with m_bSaveAndValidate choosing the
 * direction for each call. A DDX function finds its control through PrepareCtrl or
 * PrepareEditCtrl, which also record it as the last control. A DDV function checks the value just
 * moved and relies on that record, so it must directly follow the DDX call for the same control. A
 * refused value leads through Refuse to Fail, which shows where the problem is and throws; later
 * exchanges do not run, while variables saved earlier keep their new values.
 */
#include "afxwin/DataExchange.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <limits>
#include <type_traits>

#include "kywin32/StringTable.h"

namespace {

// Each row holds an id, the English text and the Japanese text. The markers %1 and %2 are filled
// in by Prompt and must appear in both languages.
const kywin32::StringResource kPrompts[] = {
    {AFX_IDP_PARSE_INT, L"Please enter an integer.", L"整数を入力してください。"},
    {AFX_IDP_PARSE_REAL, L"Please enter a number.", L"数値を入力してください。"},
    {AFX_IDP_PARSE_INT_RANGE, L"Please enter an integer between %1 and %2.",
     L"%1 から %2 までの整数を入力してください。"},
    {AFX_IDP_PARSE_REAL_RANGE, L"Please enter a number between %1 and %2.",
     L"%1 から %2 までの数値を入力してください。"},
    {AFX_IDP_PARSE_STRING_SIZE, L"Enter no more than %1 characters.", L"%1 文字以内で入力してください。"},
    {AFX_IDP_PARSE_RADIO_BUTTON, L"Please select a button.", L"ボタンを選択してください。"},
    {AFX_IDP_PARSE_BYTE, L"Please enter an integer between 0 and 255.", L"0 から 255 までの整数を入力してください。"},
    {AFX_IDP_PARSE_UINT, L"Please enter a positive integer.", L"正の整数を入力してください。"},
};
KY_REGISTER_STRING_TABLE(kPrompts);

CString Prompt(UINT nID, const CString& a1 = CString(), const CString& a2 = CString())
{
    std::wstring text;
    // An id without a text still gives the user a message.
    if (!kywin32::FindResourceString(nID, text)) text = L"Invalid value.";
    CString s(text.c_str());
    s.Replace(L"%1", a1);
    s.Replace(L"%2", a2);
    return s;
}

// The message box comes first, and the focus moves once it is closed. The noreturn promise holds
// because Fail throws on both of its paths.
[[noreturn]] void Refuse(CDataExchange* pDX, const CString& message)
{
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// For controls that are not edit fields; a missing id throws inside PrepareCtrl before the lookup
// here.
CWnd* Control(CDataExchange* pDX, int nIDC)
{
    CWnd* ctrl = CWnd::FromHandle(pDX->PrepareCtrl(nIDC));
    return ctrl;
}

CString TextOf(CWnd* ctrl)
{
    CString s;
    ctrl->GetWindowText(s);
    return s;
}

// Numbers as the exchange reads and writes them.
template <class T>
struct NumberKind {
    static constexpr bool real = std::is_floating_point_v<T>;
    static constexpr bool is_unsigned = std::is_unsigned_v<T>;
    // BYTE is tested ahead of the other unsigned types, because it is unsigned too and would
    // otherwise get the general prompt.
    static UINT ParsePrompt()
    {
        if constexpr (real)
            return AFX_IDP_PARSE_REAL;
        else if constexpr (std::is_same_v<T, BYTE>)
            return AFX_IDP_PARSE_BYTE;
        else if constexpr (is_unsigned)
            return AFX_IDP_PARSE_UINT;
        else
            return AFX_IDP_PARSE_INT;
    }
    // Real numbers are written with the digits the type can hold reliably, so 0.1f shows as 0.1.
    // Longer values are rounded: 1234567.0f becomes 1.23457e+06, a form that Parse accepts again.
    static CString Format(T v)
    {
        CString s;
        if constexpr (std::is_same_v<T, float>)
            s.Format(L"%.*g", FLT_DIG, static_cast<double>(v));
        else if constexpr (real)
            s.Format(L"%.*g", DBL_DIG, v);
        else if constexpr (is_unsigned)
            s.Format(L"%llu", static_cast<unsigned long long>(v));
        else
            s.Format(L"%lld", static_cast<long long>(v));
        return s;
    }
    // The whole text (blanks around it allowed) must be one number of the type.
    static bool Parse(const CString& text, T& out)
    {
        CString t(text);
        t.Trim(L" \t\r\n");
        if (t.IsEmpty()) return false;
        const wchar_t* s = t.GetString();
        wchar_t* end = nullptr;
        // The conversion functions set errno on overflow but never clear it, so an old ERANGE
        // would refuse a good number.
        errno = 0;
        if constexpr (real) {
            const double d = std::wcstod(s, &end);
            // A rest after the number, as in "12abc", leaves `end` on a character; text without
            // any number leaves it at the start. The isfinite test refuses "inf" and "nan", which
            // wcstod reads as numbers.
            if (*end != 0 || errno == ERANGE || !std::isfinite(d)) return false;
            // Checked before the cast: 1e39 is a valid double but lies outside float.
            if constexpr (std::is_same_v<T, float>)
                if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
            out = static_cast<T>(d);
        } else if constexpr (is_unsigned) {
            // wcstoull accepts a minus sign and wraps, so "-1" would turn into the largest 64-bit
            // value and pass for ULONGLONG.
            if (t[0] == L'-') return false;
            const unsigned long long v = std::wcstoull(s, &end, 10);
            // Conversion is done in 64 bits and then held against the real type, so "256" is
            // refused for BYTE.
            if (*end != 0 || errno == ERANGE || v > std::numeric_limits<T>::max()) return false;
            out = static_cast<T>(v);
        } else {
            const long long v = std::wcstoll(s, &end, 10);
            if (*end != 0 || errno == ERANGE || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
                return false;
            out = static_cast<T>(v);
        }
        return true;
    }
};

// A value the control reads with one message and sets with another (the value as wParam and lParam, which
// covers the index messages and the trackbar's position).
void ExchangeByMessages(CDataExchange* pDX, int nIDC, int& value, UINT getMsg, UINT setMsg)
{
    CWnd* ctrl = Control(pDX, nIDC);
    // The result is narrowed to int; the index messages answer -1 when nothing is selected.
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(ctrl->SendMessage(getMsg, 0, 0));
    else
        ctrl->SendMessage(setMsg, static_cast<WPARAM>(value), static_cast<LPARAM>(value));
}

template <class T>
void ExchangeNumber(CDataExchange* pDX, int nIDC, T& value)
{
    CWnd* ctrl = CWnd::FromHandle(pDX->PrepareEditCtrl(nIDC));
    if (pDX->m_bSaveAndValidate) {
        // Parsed into a local, so `value` keeps its old content when the text is refused.
        T parsed{};
        if (!NumberKind<T>::Parse(TextOf(ctrl), parsed)) Refuse(pDX, Prompt(NumberKind<T>::ParsePrompt()));
        value = parsed;
    } else {
        ctrl->SetWindowText(NumberKind<T>::Format(value));
    }
}

// Both limits are allowed values. Loading is not checked, so a variable that is out of range is
// still shown.
template <class T>
void CheckRange(CDataExchange* pDX, T value, T minVal, T maxVal)
{
    if (!pDX->m_bSaveAndValidate) return;
    if (value >= minVal && value <= maxVal) return;
    const UINT id = NumberKind<T>::real ? AFX_IDP_PARSE_REAL_RANGE : AFX_IDP_PARSE_INT_RANGE;
    Refuse(pDX, Prompt(id, NumberKind<T>::Format(minVal), NumberKind<T>::Format(maxVal)));
}

}  // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    CWnd* ctrl = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    // Throws before the record is changed, so the last control remains the one prepared
    // successfully.
    if (!ctrl) AfxThrowNotSupportedException();  // no control with that id in the dialog
    m_idLastControl = static_cast<UINT>(nIDC);
    m_bEditLastControl = FALSE;
    return ctrl->m_hWnd;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    // Must come after PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return h;
}

// Never returns. While loading it only throws; while saving it first puts the focus on the last
// control and, for an edit field, selects the whole text so that typing replaces it. A control
// prepared as an edit that is no CEdit just gets the focus.
void CDataExchange::Fail()
{
    if (!m_bSaveAndValidate) AfxThrowUserException();
    if (CWnd* ctrl = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(static_cast<int>(m_idLastControl)) : nullptr) {
        ctrl->SetFocus();
        if (m_bEditLastControl)
            if (auto* edit = dynamic_cast<CEdit*>(ctrl)) edit->SetSel(0, -1);
    }
    AfxThrowUserException();
}

// The type of the variable selects the overload, and with it the accepted range, the number format
// and the prompt in NumberKind.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeNumber(pDX, nIDC, value);
}
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    ExchangeNumber(pDX, nIDC, value);
}
void DDX_Text(CDataExchange* pDX, int nIDC, short& value)
{
    ExchangeNumber(pDX, nIDC, value);
}
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value)
{
    ExchangeNumber(pDX, nIDC, value);
}
void DDX_Text(CDataExchange* pDX, int nIDC, LONGLONG& value)
{
    ExchangeNumber(pDX, nIDC, value);
}
void DDX_Text(CDataExchange* pDX, int nIDC, ULONGLONG& value)
{
    ExchangeNumber(pDX, nIDC, value);
}
void DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    ExchangeNumber(pDX, nIDC, value);
}
void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    ExchangeNumber(pDX, nIDC, value);
}

// Text is taken as it is and never refused here. Preparing it as an edit field lets a following
// DDV_MaxChars select the text when it is too long.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    CWnd* ctrl = CWnd::FromHandle(pDX->PrepareEditCtrl(nIDC));
    if (pDX->m_bSaveAndValidate)
        value = TextOf(ctrl);
    else
        ctrl->SetWindowText(value);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    // The states run from 0 to 2; anything else, such as 5, is shown as unchecked. Working on a
    // copy leaves the caller's variable alone while loading.
    int state = value >= 0 && value <= 2 ? value : 0;
    ExchangeByMessages(pDX, nIDC, state, BM_GETCHECK, BM_SETCHECK);
    if (pDX->m_bSaveAndValidate) value = state;
}

// nIDC names the first button of a group, and `value` is the zero-based position among its radio
// buttons, with -1 for none checked. Other controls in between are skipped without being counted:
// for radio, label, radio the second button is 1. Loading -1 clears the whole group.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    CWnd* first = Control(pDX, nIDC);
    CWnd* dialog = pDX->m_pDlgWnd;
    const std::vector<CWnd*> controls = dialog->KyChildren();
    auto it = std::find(controls.begin(), controls.end(), first);
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (auto i = it; i != controls.end(); ++i) {
        // The next control with WS_GROUP starts another group. The first button is exempt, as it
        // normally carries that style itself.
        if (i != it && ((*i)->GetStyle() & WS_GROUP)) break;
        auto* button = dynamic_cast<CButton*>(*i);
        if (!button || (button->KyButtonType() != BS_RADIOBUTTON && button->KyButtonType() != BS_AUTORADIOBUTTON))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (button->GetCheck() == BST_CHECKED) value = index;
        } else {
            button->SetCheck(index == value ? BST_CHECKED : BST_UNCHECKED);
        }
        ++index;
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // Exchanges run many times for one dialog, but a control is attached only once. This early
    // return also leaves the last control unchanged.
    if (rControl.m_hWnd) return;
    pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd)) AfxThrowNotSupportedException();
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    ExchangeByMessages(pDX, nIDC, index, CB_GETCURSEL, CB_SETCURSEL);
}

// Loading looks from the first item for one that begins with the text. Saving reads the window
// text, so it also returns text that was typed and matches no item.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    CWnd* ctrl = Control(pDX, nIDC);
    auto* combo = dynamic_cast<CComboBox*>(ctrl);
    if (pDX->m_bSaveAndValidate) {
        value = TextOf(ctrl);
    } else if (combo && combo->SelectString(-1, value) == CB_ERR) {
        // Text that starts no item: an edit box shows it as it is.
        ctrl->SetWindowText(value);
    }
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    ExchangeByMessages(pDX, nIDC, index, LB_GETCURSEL, LB_SETCURSEL);
}

// Without a selection, saving gives an empty string; loading a text that begins no item clears the
// selection. A control that is no list box leaves `value` untouched.
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    auto* list = dynamic_cast<CListBox*>(Control(pDX, nIDC));
    if (!list) return;
    if (pDX->m_bSaveAndValidate) {
        const int i = list->GetCurSel();
        value.Empty();
        if (i != LB_ERR) list->GetText(i, value);
    } else if (list->SelectString(-1, value) == LB_ERR) {
        list->SetCurSel(-1);
    }
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeByMessages(pDX, nIDC, value, TBM_GETPOS, TBM_SETPOS);
}

// The DDX call has stored the value already, so after a refusal the variable holds the number that
// is out of range; callers must not use it when the exchange fails.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxLong(CDataExchange* pDX, LONG value, LONG minVal, LONG maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxLongLong(CDataExchange* pDX, LONGLONG value, LONGLONG minVal, LONGLONG maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxULongLong(CDataExchange* pDX, ULONGLONG value, ULONGLONG minVal, ULONGLONG maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}
// The limits appear in the prompt in the type's own format, with 6 significant digits for float
// and 15 for double.
void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxSlider(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    // Loading sets the slider's range; saving checks the position.
    if (!pDX->m_bSaveAndValidate) {
        // The slider is found through the last control recorded, so DDX_Slider for it must come
        // just before.
        if (auto* slider =
                dynamic_cast<CSliderCtrl*>(CWnd::FromHandle(pDX->PrepareCtrl(static_cast<int>(pDX->m_idLastControl)))))
            slider->SetRange(static_cast<int>(minVal), static_cast<int>(maxVal));
        return;
    }
    CheckRange(pDX, value, minVal, maxVal);
}

void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars)
{
    if (!pDX->m_bSaveAndValidate) {
        // Loading limits what can be typed.
        if (CWnd* ctrl = pDX->m_pDlgWnd->GetDlgItem(static_cast<int>(pDX->m_idLastControl)))
            ctrl->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
        return;
    }
    // Exactly nChars characters are still allowed: with a limit of 10, a length of 10 passes and
    // 11 is refused.
    if (value.GetLength() <= nChars) return;
    CString n;
    n.Format(L"%d", nChars);
    Refuse(pDX, Prompt(AFX_IDP_PARSE_STRING_SIZE, n));
}
