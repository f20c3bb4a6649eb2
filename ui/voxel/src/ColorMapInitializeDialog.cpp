#include "kyui/ColorMapInitializeDialog.h"

#include <cmath>

#include "ColorMapResourceIds.h"
#include "ColorMapValueText.h"

namespace KyUI {

namespace {

COLORREF ButtonColor(const ON_Color& color)
{
    return static_cast<unsigned int>(color) & 0x00FFFFFFu;
}

ON_Color WithAlpha(COLORREF rgb, int alpha)
{
    ON_Color color(static_cast<unsigned int>(rgb) & 0x00FFFFFFu);
    color.SetAlpha(alpha);
    return color;
}

}  // namespace

IMPLEMENT_DYNAMIC(ColorMapInitializeDialog, CDialog)

ColorMapInitializeDialog::ColorMapInitializeDialog(bool alpha, const std::pair<double, ON_Color>& start,
                                                   const std::pair<double, ON_Color>& end, double step, CWnd* parent)
    : CDialog(std::isnan(step) ? IDD_KYUI_COLOR_MAP_INITIALIZE : IDD_KYUI_COLOR_MAP_INITIALIZE_STEP, parent),
      m_bAlpha(alpha),
      m_start(start.first),
      m_end(end.first),
      m_step(step),
      m_startAlpha(start.second.Alpha()),
      m_endAlpha(end.second.Alpha())
{
    m_startColor.m_clrSelected = m_startColor.m_clrDefault = ButtonColor(start.second);
    m_endColor.m_clrSelected = m_endColor.m_clrDefault = ButtonColor(end.second);
}

ColorMapInitializeDialog::~ColorMapInitializeDialog() = default;

void ColorMapInitializeDialog::Get(std::pair<double, ON_Color>& start, std::pair<double, ON_Color>& end,
                                   double& step) const
{
    start = {m_start, WithAlpha(m_startColor.m_clrSelected, m_startAlpha)};
    end = {m_end, WithAlpha(m_endColor.m_clrSelected, m_endAlpha)};
    if (end.first < start.first) std::swap(start, end);
    step = std::fabs(m_step);
}

void ColorMapInitializeDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    detail::ExchangeColorMapValue(pDX, IDC_KYUI_COLOR_MAP_START, m_start, nullptr);
    detail::ExchangeColorMapValue(pDX, IDC_KYUI_COLOR_MAP_END, m_end, nullptr);
    if (!std::isnan(m_step)) detail::ExchangeColorMapValue(pDX, IDC_KYUI_COLOR_MAP_STEP, m_step, nullptr);
    DDX_Text(pDX, IDC_KYUI_COLOR_MAP_START_ALPHA, m_startAlpha);
    DDV_MinMaxInt(pDX, m_startAlpha, 0, 255);
    DDX_Text(pDX, IDC_KYUI_COLOR_MAP_END_ALPHA, m_endAlpha);
    DDV_MinMaxInt(pDX, m_endAlpha, 0, 255);
    DDX_Control(pDX, IDC_KYUI_COLOR_MAP_START_COLOR, m_startColor);
    DDX_Control(pDX, IDC_KYUI_COLOR_MAP_END_COLOR, m_endColor);
}

BOOL ColorMapInitializeDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_startColor.KyShowColor();
    m_endColor.KyShowColor();
    if (!m_bAlpha) {
        GetDlgItem(IDC_KYUI_COLOR_MAP_START_ALPHA)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_KYUI_COLOR_MAP_END_ALPHA)->ShowWindow(SW_HIDE);
    }
    return TRUE;
}

}  // namespace KyUI
