/*
 * Edits a colour map as rows of start, end and colour, shown in a list that asks for its text and
 * colours on demand. Set turns values and colours into rows and fixes the form, steps or
 * gradation; Get turns them back. The buttons change the rows directly and finish with Refresh,
 * which brings the list's row count and the buttons into line. In the step form the rows must
 * cover the whole number line without gaps, so adding, editing and removing also adjust the
 * neighbouring rows.
 */
#include "kyui/ColorMapDialog.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>
#include <stdexcept>
#include <string>

#include "ColorMapResourceIds.h"
#include "ColorMapValueText.h"
#include "kyui/ColorMap.h"
#include "kyui/ColorMapEditDialog.h"
#include "kyui/ColorMapInitializeDialog.h"

namespace KyUI {

namespace {

// Infinity stands for the open side of the first and last step band; NaN tells the sub-dialogs
// that the gradation form has no such number.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

[[noreturn]] void ThrowInvalidColorMap()
{
    throw std::runtime_error("invalid color map");
}

double& StartOf(ColorMapDialog::Entry& e)
{
    return std::get<0>(e);
}
double& EndOf(ColorMapDialog::Entry& e)
{
    return std::get<1>(e);
}
double StartOf(const ColorMapDialog::Entry& e)
{
    return std::get<0>(e);
}
double EndOf(const ColorMapDialog::Entry& e)
{
    return std::get<1>(e);
}
const ON_Color& ColorOf(const ColorMapDialog::Entry& e)
{
    return std::get<2>(e);
}

// Copies into the list's own buffer, cut to fit and always terminated: with room for 4 characters,
// "12345" becomes "123".
void CopyText(LVITEMW& item, const std::wstring& text)
{
    if (!item.pszText || item.cchTextMax <= 0) return;
    const size_t room = static_cast<size_t>(item.cchTextMax) - 1;
    const size_t n = std::min(room, text.size());
    std::wmemcpy(item.pszText, text.data(), n);
    item.pszText[n] = L'\0';
}

}  // namespace

IMPLEMENT_DYNAMIC(ColorMapDialog, CDialog)

BEGIN_MESSAGE_MAP(ColorMapDialog, CDialog)
ON_BN_CLICKED(IDC_KYUI_COLOR_MAP_INITIALIZE, &ColorMapDialog::OnBnClickedButtonInitialize)
ON_BN_CLICKED(IDC_KYUI_COLOR_MAP_ADD_PREV, &ColorMapDialog::OnBnClickedButtonAddPrev)
ON_BN_CLICKED(IDC_KYUI_COLOR_MAP_ADD_NEXT, &ColorMapDialog::OnBnClickedButtonAddNext)
ON_BN_CLICKED(IDC_KYUI_COLOR_MAP_REMOVE, &ColorMapDialog::OnBnClickedButtonRemove)
ON_BN_CLICKED(IDC_KYUI_COLOR_MAP_EDIT, &ColorMapDialog::OnBnClickedButtonEdit)
ON_NOTIFY(LVN_GETDISPINFOW, IDC_KYUI_COLOR_MAP_LIST, &ColorMapDialog::OnLvnGetdispinfoListColor)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_KYUI_COLOR_MAP_LIST, &ColorMapDialog::OnNmCustomdrawListColor)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_KYUI_COLOR_MAP_LIST, &ColorMapDialog::OnLvnItemchangedListColor)
END_MESSAGE_MAP()

ColorMapDialog::ColorMapDialog(bool alpha, CWnd* parent) : CDialog(IDD_KYUI_COLOR_MAP, parent), m_bAlpha(alpha) {}

ColorMapDialog::~ColorMapDialog() = default;

// Form 1 is steps, form 2 one value per colour, and 0 means not set yet. Once set, the form cannot
// change, because the list's columns are built for it. The step values 10 and 20 with three
// colours become the rows (-inf, 10), (10, 20) and (20, inf). A refused call changes nothing.
void ColorMapDialog::Set(const std::vector<double>& values, const std::vector<ON_Color>& colors)
{
    if (colors.size() < 2) ThrowInvalidColorMap();
    int form = 0;
    if (colors.size() == values.size())
        form = 2;
    else if (colors.size() == values.size() + 1)
        form = 1;
    else
        ThrowInvalidColorMap();
    if (m_nForm != 0 && m_nForm != form) ThrowInvalidColorMap();
    std::vector<Entry> entries(colors.size());
    const size_t n = values.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (form == 1)
            entries[i] = {i == 0 ? -kInf : values[i - 1], i < n ? values[i] : kInf, colors[i]};
        else
            entries[i] = {values[i], values[i], colors[i]};
    }
    m_nForm = form;
    m_entries = std::move(entries);
}

void ColorMapDialog::Get(std::vector<double>& values, std::vector<ON_Color>& colors) const
{
    // The last step band ends at infinity, which is no value of the map, so steps give one value
    // fewer than colours.
    values.resize(IsStepForm() ? m_entries.size() - 1 : m_entries.size());
    colors.resize(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (i < values.size()) values[i] = EndOf(m_entries[i]);
        colors[i] = ColorOf(m_entries[i]);
    }
}

void ColorMapDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KYUI_COLOR_MAP_LIST, m_list);
}

BOOL ColorMapDialog::OnInitDialog()
{
    // Set has to come before the dialog is shown, as the form decides which columns are inserted.
    if (m_nForm == 0) throw std::runtime_error("empty color map");
    CDialog::OnInitDialog();
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    const wchar_t* color = m_bAlpha ? L"Color(A)" : L"Color";
    if (IsStepForm()) {
        m_list.InsertColumn(0, L"Start", LVCFMT_LEFT, 60);
        m_list.InsertColumn(1, L"End", LVCFMT_LEFT, 60);
        m_list.InsertColumn(2, color, LVCFMT_LEFT, 60);
    } else {
        m_list.InsertColumn(0, L"Value", LVCFMT_LEFT, 90);
        m_list.InsertColumn(1, color, LVCFMT_LEFT, 90);
    }
    m_list.SetItemCountEx(static_cast<int>(m_entries.size()), LVSICF_NOINVALIDATEALL);
    UpdateEnable();
    return TRUE;
}

void ColorMapDialog::OnLvnGetdispinfoListColor(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR)->item;
    // The list may ask for a row that no longer exists, so the index is checked before use.
    if (!(item.mask & LVIF_TEXT) || item.iItem < 0 || static_cast<size_t>(item.iItem) >= m_entries.size()) return;
    const Entry& entry = m_entries[static_cast<size_t>(item.iItem)];
    const int colorColumn = IsStepForm() ? 2 : 1;
    std::wstring text;
    if (item.iSubItem == 0)
        text = detail::ColorMapValueText(StartOf(entry));
    else if (item.iSubItem == 1 && IsStepForm())
        text = detail::ColorMapValueText(EndOf(entry));
    else if (item.iSubItem == colorColumn && m_bAlpha)
        text = std::to_wstring(ColorOf(entry).Alpha());
    CopyText(item, text);
}

void ColorMapDialog::OnNmCustomdrawListColor(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:  // NOLINT(bugprone-branch-clone): the stages asked, one by one
            *pResult = CDRF_NOTIFYITEMDRAW;
            return;
        // Without this answer the list would not ask about single cells, and the colour column
        // could not differ from the others.
        case CDDS_ITEMPREPAINT:
            *pResult = CDRF_NOTIFYSUBITEMDRAW;
            return;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            const size_t row = static_cast<size_t>(draw->nmcd.dwItemSpec);
            if (draw->iSubItem == (IsStepForm() ? 2 : 1) && row < m_entries.size()) {
                const ON_Color& c = ColorOf(m_entries[row]);
                draw->clrText = RGB(255, 255, 255);
                draw->clrTextBk = RGB(c.Red(), c.Green(), c.Blue());
            }
            *pResult = CDRF_NEWFONT;
            return;
        }
        default:
            *pResult = CDRF_DODEFAULT;
            return;
    }
}

void ColorMapDialog::OnLvnItemchangedListColor(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED)) UpdateEnable();
    *pResult = 0;
}

void ColorMapDialog::UpdateEnable()
{
    // Nothing to enable before the list window exists.
    if (!m_list.m_hWnd) return;
    // Adding and editing work from the neighbours of one row, so they need exactly one selected.
    // Removing takes several: of four rows two may go, but not three.
    const size_t s = m_list.GetSelectedCount(), n = m_entries.size();
    GetDlgItem(IDC_KYUI_COLOR_MAP_ADD_PREV)->EnableWindow(s == 1);
    GetDlgItem(IDC_KYUI_COLOR_MAP_ADD_NEXT)->EnableWindow(s == 1);
    GetDlgItem(IDC_KYUI_COLOR_MAP_EDIT)->EnableWindow(s == 1);
    // At least two entries always remain.
    GetDlgItem(IDC_KYUI_COLOR_MAP_REMOVE)->EnableWindow(s >= 1 && s + 2 <= n);
    GetDlgItem(IDC_KYUI_COLOR_MAP_INITIALIZE)->EnableWindow(TRUE);
}

void ColorMapDialog::Refresh()
{
    // The new count goes to the list before the repaint, so that it asks for the rows that now
    // exist.
    m_list.SetItemCountEx(static_cast<int>(m_entries.size()), LVSICF_NOINVALIDATEALL);
    Invalidate(TRUE);
    UpdateEnable();
}

void ColorMapDialog::OnBnClickedButtonAddPrev()
{
    AddOrEdit(-1);
}
void ColorMapDialog::OnBnClickedButtonAddNext()
{
    AddOrEdit(1);
}
void ColorMapDialog::OnBnClickedButtonEdit()
{
    AddOrEdit(0);
}

// Adds a row before (-1) or after (1) the selected one, or edits it (0). p and q are the rows on
// either side of the result: for row 2 of 5, adding after gives p = 2 and q = 3, editing gives 1
// and 3. Either may lie outside the list, and then that limit is infinite. Cancelling the edit
// dialog changes nothing.
void ColorMapDialog::AddOrEdit(int direction)
{
    POSITION pos = m_list.GetFirstSelectedItemPosition();
    if (!pos) return;
    const int s = m_list.GetNextSelectedItem(pos);
    const int n = static_cast<int>(m_entries.size());
    if (s < 0 || s >= n) return;
    const int p = direction > 0 ? s : s - 1;
    const int q = direction < 0 ? s : s + 1;
    auto at = [&](int i) -> const Entry& { return m_entries[static_cast<size_t>(i)]; };
    const std::pair<double, double> limits(p >= 0 ? StartOf(at(p)) : -kInf, q < n ? EndOf(at(q)) : kInf);
    // Needs both p and q inside the list, so it is used only for a row that goes between two
    // others.
    auto blend = [&] { return ColorMap::InterporateColor(ColorOf(at(p)), ColorOf(at(q)), 0.5); };

    Entry proposal;
    if (direction == 0) {
        proposal = at(s);
        if (!IsStepForm()) EndOf(proposal) = kNaN;
    } else if (!IsStepForm()) {
        // Between two rows the midpoint is proposed, and beyond an end the last distance is
        // repeated: for 10 and 30 that gives 20 between them, -10 before and 50 after. The two
        // rows that are always there make v(1) and v(n - 2) valid.
        auto v = [&](int i) { return StartOf(at(i)); };
        if (direction < 0)
            proposal = s == 0 ? Entry{v(0) - (v(1) - v(0)), kNaN, ColorOf(at(0))}
                              : Entry{(v(s - 1) + v(s)) / 2, kNaN, blend()};
        else
            proposal = s == n - 1 ? Entry{v(n - 1) + (v(n - 1) - v(n - 2)), kNaN, ColorOf(at(n - 1))}
                                  : Entry{(v(s) + v(s + 1)) / 2, kNaN, blend()};
    } else {
        // Next to an open end band, the new boundary is set off by the width of the nearest finite
        // band: with boundaries 10 and 20, adding before row 0 proposes (-inf, 0) and adding after
        // the last proposes (30, inf). With two rows there is no finite band, so the existing
        // boundary is proposed. Elsewhere the new row takes the half of the neighbouring band next
        // to the selected row.
        auto start = [&](int i) { return StartOf(at(i)); };
        auto end = [&](int i) { return EndOf(at(i)); };
        auto width = [&](int i) { return end(i) - start(i); };
        if (direction < 0) {
            if (s == 0)
                proposal = {-kInf, n == 2 ? end(0) : end(0) - width(1), ColorOf(at(0))};
            else if (s == 1)
                proposal = {n == 2 ? end(0) : end(0) - width(1), end(0), blend()};
            else
                proposal = {(start(s - 1) + end(s - 1)) / 2, end(s - 1), blend()};
        } else {
            if (s == n - 1)
                proposal = {n == 2 ? start(1) : start(n - 1) + width(n - 2), kInf, ColorOf(at(n - 1))};
            else if (n == 2)
                proposal = {start(1), start(1), blend()};
            else if (s == n - 2)
                proposal = {start(n - 1), start(n - 1) + width(n - 2), blend()};
            else
                proposal = {start(s + 1), (start(s + 1) + end(s + 1)) / 2, blend()};
        }
    }

    ColorMapEditDialog edit(m_bAlpha, limits, proposal, this);
    if (edit.DoModal() != IDOK) return;
    Entry result = edit.Get();
    // The neighbours take over the new boundaries, which keeps the bands free of gaps and
    // overlaps. This has to precede the insertion, as p and q count rows of the list before it.
    if (IsStepForm()) {
        if (p >= 0) EndOf(m_entries[static_cast<size_t>(p)]) = StartOf(result);
        if (q < n) StartOf(m_entries[static_cast<size_t>(q)]) = EndOf(result);
    }
    // Editing replaces the row in place; a new row goes in at q, which equals n when it is
    // appended.
    if (direction == 0)
        m_entries[static_cast<size_t>(s)] = result;
    else
        m_entries.insert(m_entries.begin() + q, result);
    Refresh();
}

void ColorMapDialog::OnBnClickedButtonRemove()
{
    std::vector<int> rows;
    POSITION pos = m_list.GetFirstSelectedItemPosition();
    while (pos) rows.push_back(m_list.GetNextSelectedItem(pos));
    std::sort(rows.begin(), rows.end());
    std::erase_if(rows, [&](int r) { return r < 0 || static_cast<size_t>(r) >= m_entries.size(); });
    // A map keeps two entries at least, whatever the list still shows selected.
    if (rows.empty() || rows.size() + 2 > m_entries.size()) return;
    // Erased from the highest index down, so the remaining indices stay valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_entries.erase(m_entries.begin() + *it);
    if (IsStepForm()) {
        // A removed end row leaves a finite band outermost, so the ends are opened again. A gap
        // inside is split in the middle: removing (10, 20) makes both neighbours meet at 15. Bands
        // that already touch keep their boundary, as the mean of two equal numbers.
        StartOf(m_entries.front()) = -kInf;
        EndOf(m_entries.back()) = kInf;
        for (size_t i = 1; i < m_entries.size(); ++i) {
            const double middle = (EndOf(m_entries[i - 1]) + StartOf(m_entries[i])) / 2;
            EndOf(m_entries[i - 1]) = middle;
            StartOf(m_entries[i]) = middle;
        }
    }
    Refresh();
}

void ColorMapDialog::OnBnClickedButtonInitialize()
{
    const size_t n = m_entries.size();
    std::pair<double, ON_Color> start(EndOf(m_entries.front()), ColorOf(m_entries.front()));
    std::pair<double, ON_Color> end(StartOf(m_entries.back()), ColorOf(m_entries.back()));
    double step = kNaN;
    // The finite bands lie between the first row's end and the last row's start: boundaries 10, 20
    // and 30 make four rows, and (30 - 10) / 2 gives the step 10. With two rows there is no finite
    // band, so the step is 0.
    if (IsStepForm()) step = n < 3 ? 0.0 : (end.first - start.first) / static_cast<double>(n - 2);
    ColorMapInitializeDialog initialize(m_bAlpha, start, end, step, this);
    if (initialize.DoModal() != IDOK) return;
    initialize.Get(start, end, step);
    std::vector<double> values;
    std::vector<ON_Color> colors;
    try {
        // A temporary map does the work and its checks, so the rows are replaced only after it
        // succeeds. It is filled in the dialog's own form, which Set requires.
        ColorMap map;
        if (IsStepForm())
            map.InitializeStep(start.first, end.first, start.second, end.second, step);
        else
            map.InitializeGradation(start.first, end.first, start.second, end.second);
        map.Get(values, colors);
    } catch (const std::exception& e) {
        // A step too fine for any map: the entries stay.
        const std::string what = e.what();
        AfxMessageBox(std::wstring(what.begin(), what.end()).c_str());
        return;
    }
    Set(values, colors);
    Refresh();
}

}  // namespace KyUI
