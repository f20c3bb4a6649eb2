#include "ColorMapValueText.h"

#include <afxwin.h>

#include <cmath>
#include <sstream>

namespace KyUI::detail {

std::wstring ColorMapValueText(double value)
{
    std::wostringstream text;
    text.precision(6);
    text << value;
    return text.str();
}

void ExchangeColorMapValue(CDataExchange* pDX, int id, double& value, const std::pair<double, double>* limits)
{
    if (std::isinf(value)) {
        if (!pDX->m_bSaveAndValidate)
            if (CWnd* edit = pDX->m_pDlgWnd->GetDlgItem(id)) edit->SetWindowText(ColorMapValueText(value).c_str());
        return;
    }
    DDX_Text(pDX, id, value);
    if (limits) DDV_MinMaxDouble(pDX, value, limits->first, limits->second);
}

}  // namespace KyUI::detail
