#include "kyui/ProgressCtrlX.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>

namespace KyUI::ProgressX {

namespace {
int Red(COLORREF c)
{
    return static_cast<int>(GetRValue(c));
}
int Green(COLORREF c)
{
    return static_cast<int>(GetGValue(c));
}
int Blue(COLORREF c)
{
    return static_cast<int>(GetBValue(c));
}
}  // namespace

BEGIN_MESSAGE_MAP(CProgressCtrlX, CProgressCtrl)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_MESSAGE(PBM_SETBARCOLOR, &CProgressCtrlX::OnSetBarColor)
ON_MESSAGE(PBM_SETBKCOLOR, &CProgressCtrlX::OnSetBkColor)
ON_MESSAGE(PBM_SETPOS, &CProgressCtrlX::OnSetPos)
ON_MESSAGE(PBM_DELTAPOS, &CProgressCtrlX::OnDeltaPos)
ON_MESSAGE(PBM_STEPIT, &CProgressCtrlX::OnStepIt)
ON_MESSAGE(PBM_SETSTEP, &CProgressCtrlX::OnSetStep)
END_MESSAGE_MAP()

CProgressCtrlX::CProgressCtrlX()
    : m_clrBk(GetSysColor(COLOR_BTNFACE)),
      m_clrTextOnBar(GetSysColor(COLOR_CAPTIONTEXT)),
      m_clrTextOnBk(GetSysColor(COLOR_BTNTEXT))
{
    BOOL gradientCaptions = FALSE;
    SystemParametersInfo(SPI_GETGRADIENTCAPTIONS, 0, &gradientCaptions, 0);
    m_ardwGradColors.Add(GetSysColor(COLOR_ACTIVECAPTION));
    m_ardwGradColors.Add(GetSysColor(gradientCaptions ? COLOR_GRADIENTACTIVECAPTION : COLOR_ACTIVECAPTION));
}

void CProgressCtrlX::SetGradientColors(COLORREF first, COLORREF second)
{
    m_ardwGradColors.RemoveAll();
    m_ardwGradColors.Add(first);
    m_ardwGradColors.Add(second);
}

int CProgressCtrlX::SetGradientColorsX(int count, COLORREF first, COLORREF second, ...)
{
    if (count < 2) return 0;
    m_ardwGradColors.RemoveAll();
    m_ardwGradColors.Add(first);
    m_ardwGradColors.Add(second);
    va_list args;
    va_start(args, second);
    for (int i = 2; i < count; ++i) m_ardwGradColors.Add(va_arg(args, COLORREF));
    va_end(args);
    return count;
}

void CProgressCtrlX::SetTextFormat(const wchar_t* format, DWORD textMode)
{
    ModifyStyle(PBS_SHOW_TEXTONLY, 0);
    if (!format || !*format || textMode == 0) {
        SetWindowText(L"");
        return;
    }
    ModifyStyle(0, textMode);
    SetWindowText(format);
}

void CProgressCtrlX::SetBorders(int left, int top, int right, int bottom)
{
    m_nBorderLeft = left;
    m_nBorderTop = top;
    m_nBorderRight = right;
    m_nBorderBottom = bottom;
}

CRect CProgressCtrlX::SegmentRect(const PaintInfo& info, Segment segment)
{
    CRect rc = info.rcBar;
    const bool reverse = (info.dwStyle & PBS_REVERSE) != 0;
    if (info.dwStyle & PBS_VERTICAL) {
        if (reverse) {
            rc.top = info.rcBar.top + segment.start;
            rc.bottom = info.rcBar.top + segment.end;
        } else {
            rc.top = info.rcBar.bottom - segment.end;
            rc.bottom = info.rcBar.bottom - segment.start;
        }
    } else if (reverse) {
        rc.left = info.rcBar.right - segment.end;
        rc.right = info.rcBar.right - segment.start;
    } else {
        rc.left = info.rcBar.left + segment.start;
        rc.right = info.rcBar.left + segment.end;
    }
    return rc;
}

BOOL CProgressCtrlX::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CProgressCtrlX::OnPaint()
{
    CPaintDC paintDC(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    const int pos = static_cast<int>(SendMessage(PBM_GETPOS));
    int lower = 0, upper = 0;
    GetRange(lower, upper);

    CMemDC dc(&paintDC);
    if (m_pbrBk)
        dc.FillRect(&rcClient, m_pbrBk);
    else
        dc.FillSolidRect(&rcClient, m_clrBk);
    CRect rcBar = rcClient;
    rcBar.left += m_nBorderLeft;
    rcBar.top += m_nBorderTop;
    rcBar.right -= m_nBorderRight;
    rcBar.bottom -= m_nBorderBottom;

    PaintInfo info;
    info.pDC = &dc;
    info.dwStyle = GetStyle();
    info.rcBar = rcBar;
    info.nPos = pos;
    info.nLower = lower;
    info.nUpper = upper;
    if (pos < lower || pos > upper || upper <= lower) return;

    const int length = (info.dwStyle & PBS_VERTICAL) ? rcBar.Height() : rcBar.Width();
    const float span = static_cast<float>(upper - lower);
    Segment filled;
    filled.end = static_cast<int>(static_cast<float>(pos - lower) * static_cast<float>(length) / span);
    if (info.dwStyle & PBS_SNAKE)
        filled.start = static_cast<int>(static_cast<float>(m_nTail - lower) * static_cast<float>(length) / span);
    const Segment full{0, length};
    if (m_pbrBar) {
        const CRect rcFill = SegmentRect(info, filled);
        dc.FillRect(&rcFill, m_pbrBar);
    } else {
        PaintGradient(info, (info.dwStyle & PBS_RUBBER_BAR) ? filled : full, filled);
    }
    PaintBarText(info, full, filled);
}

void CProgressCtrlX::PaintGradient(const PaintInfo& info, Segment gradient, Segment clip)
{
    const int count = static_cast<int>(m_ardwGradColors.GetSize());
    if (count < 2) return;
    const int parts = count - 1;
    const int length = gradient.Length();
    for (int i = 0; i < parts; ++i) {
        Segment part{gradient.start + i * length / parts,
                     i == parts - 1 ? gradient.end : gradient.start + (i + 1) * length / parts};
        if (part.start >= clip.end) break;
        if (part.end <= clip.start) continue;
        const Segment clipped{std::max(part.start, clip.start), std::min(part.end, clip.end)};
        PaintGradientBand(info, part, clipped, m_ardwGradColors[i], m_ardwGradColors[i + 1]);
    }
}

void CProgressCtrlX::PaintGradientBand(const PaintInfo& info, Segment band, Segment clip, COLORREF from, COLORREF to)
{
    CDC* dc = info.pDC;
    const int dr = Red(to) - Red(from), dg = Green(to) - Green(from), db = Blue(to) - Blue(from);
    const int length = band.Length();
    int steps = std::max(1, std::min(length, std::max({std::abs(dr), std::abs(dg), std::abs(db)})));
    const bool palette = (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    if (dc->GetDeviceCaps(PLANES) * dc->GetDeviceCaps(BITSPIXEL) < 8 && !palette) steps = 1;
    for (int i = 0; i < steps; ++i) {
        const Segment step{band.start + i * length / steps,
                           i == steps - 1 ? band.end : band.start + (i + 1) * length / steps};
        if (step.start >= clip.end) break;
        if (step.end <= clip.start) continue;
        const COLORREF color =
            RGB(Red(from) + i * dr / steps, Green(from) + i * dg / steps, Blue(from) + i * db / steps);
        const CRect rc = SegmentRect(info, Segment{std::max(step.start, clip.start), std::min(step.end, clip.end)});
        if (palette) {
            CBrush brush(color);
            dc->FillRect(&rc, &brush);
        } else {
            dc->FillSolidRect(&rc, color);
        }
    }
}

void CProgressCtrlX::PaintBarText(const PaintInfo& info, Segment full, Segment filled)
{
    const DWORD textBits = info.dwStyle & PBS_SHOW_TEXTONLY;
    if (!textBits) return;
    CDC* dc = info.pDC;
    CString format;
    GetWindowText(format);
    if (format.IsEmpty()) format = textBits == PBS_SHOW_PERCENT ? L"%d%%" : L"%d";
    int value = 0;
    if (textBits == PBS_SHOW_PERCENT)
        value = (info.nPos - info.nLower) * 100 / (info.nUpper - info.nLower);
    else if (textBits == PBS_SHOW_POSITION)
        value = info.nPos;

    CFont* font = GetFont();
    CSelFont selFont(dc, font);
    CSelBkMode selMode(dc, TRANSPARENT);
    CSelTextAlign selAlign(dc, TA_CENTER | TA_BOTTOM);
    CString text;
    text.Format(format.GetString(), value);
    CSize extent = dc->GetTextExtent(text);
    LOGFONT lf{};
    if (font && font->GetLogFont(&lf) && (lf.lfEscapement == 900 || lf.lfEscapement == 2700))
        std::swap(extent.cx, extent.cy);
    const bool vertical = (info.dwStyle & PBS_VERTICAL) != 0;
    const int along = vertical ? extent.cy : extent.cx;
    const bool tied = (info.dwStyle & PBS_TIED_TEXT) != 0;
    if (tied && filled.Length() < along) return;
    const CRect rcCentre = SegmentRect(info, tied ? filled : full);
    const CPoint centre = rcCentre.CenterPoint();
    const CPoint origin(centre.x, centre.y + extent.cy / 2);

    if (tied || m_clrTextOnBar == m_clrTextOnBk) {
        CSelTextColor selColor(dc, m_clrTextOnBar);
        PaintClippedText(info, tied ? filled : full, text, origin);
        return;
    }
    {
        CSelTextColor selColor(dc, m_clrTextOnBar);
        PaintClippedText(info, filled, text, origin);
    }
    CSelTextColor selColor(dc, m_clrTextOnBk);
    if (filled.start > full.start) PaintClippedText(info, Segment{full.start, filled.start}, text, origin);
    if (filled.end < full.end) PaintClippedText(info, Segment{filled.end, full.end}, text, origin);
}

void CProgressCtrlX::PaintClippedText(const PaintInfo& info, Segment clip, const CString& text, CPoint origin)
{
    CDC* dc = info.pDC;
    CRect rc = SegmentRect(info, clip);
    if (rc.IsRectEmpty()) return;
    dc->LPtoDP(&rc);  // clip regions are in device units
    CRgn region;
    region.CreateRectRgnIndirect(&rc);
    dc->SelectClipRgn(&region);
    dc->TextOut(origin.x, origin.y, text);
    dc->SelectClipRgn(nullptr);
}

BOOL CProgressCtrlX::MoveSnake(LRESULT& result, int value, bool isDelta)
{
    if (!(GetStyle() & PBS_SNAKE)) return FALSE;
    int lower = 0, upper = 0;
    GetRange(lower, upper);
    int head = value;
    if (isDelta) {
        head = static_cast<int>(SendMessage(PBM_GETPOS));
        // The bar keeps its position at the upper end while the head runs on past it.
        if (head == upper && head - m_nTail < m_nSnakeLength) head = m_nTail + m_nSnakeLength;
        head += std::abs(value);
    }
    const int farthest = upper + m_nSnakeLength;
    if (head > farthest) {
        // Past the end the snake comes back from the other side, the other way round.
        const bool reversed = (GetStyle() & PBS_REVERSE) != 0;
        ModifyStyle(reversed ? PBS_REVERSE : 0, reversed ? 0 : PBS_REVERSE);
        head = std::min(lower + (head - farthest), farthest);
        Invalidate();
    } else if (head >= upper) {
        Invalidate();
    }
    m_nTail = std::max(lower, head - m_nSnakeLength);
    result = CProgressCtrl::DefWindowProc(PBM_SETPOS, static_cast<WPARAM>(head), 0);
    return TRUE;
}

LRESULT CProgressCtrlX::OnSetBarColor(WPARAM wParam, LPARAM lParam)
{
    const COLORREF first = static_cast<COLORREF>(lParam);
    SetGradientColors(first, wParam ? static_cast<COLORREF>(wParam) : first);
    return CLR_DEFAULT;
}

LRESULT CProgressCtrlX::OnSetBkColor(WPARAM, LPARAM lParam)
{
    m_clrBk = static_cast<COLORREF>(lParam);
    return CLR_DEFAULT;
}

LRESULT CProgressCtrlX::OnSetPos(WPARAM wParam, LPARAM)
{
    LRESULT result = 0;
    if (MoveSnake(result, static_cast<int>(wParam), false)) return result;
    return Default();
}

LRESULT CProgressCtrlX::OnDeltaPos(WPARAM wParam, LPARAM)
{
    LRESULT result = 0;
    if (MoveSnake(result, static_cast<int>(wParam), true)) return result;
    return Default();
}

LRESULT CProgressCtrlX::OnStepIt(WPARAM, LPARAM)
{
    LRESULT result = 0;
    if (MoveSnake(result, m_nStepSize, true)) return result;
    return Default();
}

LRESULT CProgressCtrlX::OnSetStep(WPARAM wParam, LPARAM)
{
    m_nStepSize = static_cast<int>(wParam);
    return Default();
}

}  // namespace KyUI::ProgressX
