#include "kyui/ColorMapEditDialog.h"

#include <algorithm>
#include <cmath>

#include "ColorMapResourceIds.h"
#include "ColorMapValueText.h"

namespace KyUI {

IMPLEMENT_DYNAMIC(ColorMapEditDialog, CDialog)

ColorMapEditDialog::ColorMapEditDialog(bool alpha, const std::pair<double, double>& limits,
                                       const std::tuple<double, double, ON_Color>& entry, CWnd* parent)
    : CDialog(std::isnan(std::get<1>(entry)) ? IDD_KYUI_COLOR_MAP_EDIT : IDD_KYUI_COLOR_MAP_EDIT_STEP, parent),
      m_bAlpha(alpha),
      m_limits(limits),
      m_start(std::get<0>(entry)),
      m_end(std::get<1>(entry)),
      m_alpha(std::get<2>(entry).Alpha())
{
    m_color.m_clrSelected = m_color.m_clrDefault = static_cast<unsigned int>(std::get<2>(entry)) & 0x00FFFFFFu;
}

ColorMapEditDialog::~ColorMapEditDialog() = default;

std::tuple<double, double, ON_Color> ColorMapEditDialog::Get() const
{
    ON_Color color(static_cast<unsigned int>(m_color.m_clrSelected) & 0x00FFFFFFu);
    color.SetAlpha(m_alpha);
    if (std::isnan(m_end)) return {m_start, m_start, color};
    return {std::min(m_start, m_end), std::max(m_start, m_end), color};
}

void ColorMapEditDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    detail::ExchangeColorMapValue(pDX, IDC_KYUI_COLOR_MAP_START, m_start, &m_limits);
    if (!std::isnan(m_end)) detail::ExchangeColorMapValue(pDX, IDC_KYUI_COLOR_MAP_END, m_end, &m_limits);
    DDX_Text(pDX, IDC_KYUI_COLOR_MAP_ALPHA, m_alpha);
    DDV_MinMaxInt(pDX, m_alpha, 0, 255);
    DDX_Control(pDX, IDC_KYUI_COLOR_MAP_COLOR, m_color);
}

BOOL ColorMapEditDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_color.KyShowColor();
    SetDlgItemText(IDC_KYUI_COLOR_MAP_MIN, (L"Min : " + detail::ColorMapValueText(m_limits.first)).c_str());
    SetDlgItemText(IDC_KYUI_COLOR_MAP_MAX, (L"Max : " + detail::ColorMapValueText(m_limits.second)).c_str());
    // The open ends of the step form stay where they are.
    if (m_start == -HUGE_VAL) GetDlgItem(IDC_KYUI_COLOR_MAP_START)->EnableWindow(FALSE);
    if (m_end == HUGE_VAL) GetDlgItem(IDC_KYUI_COLOR_MAP_END)->EnableWindow(FALSE);
    if (!m_bAlpha) GetDlgItem(IDC_KYUI_COLOR_MAP_ALPHA)->ShowWindow(SW_HIDE);
    return TRUE;
}

}  // namespace KyUI
