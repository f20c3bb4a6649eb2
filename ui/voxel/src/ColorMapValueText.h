#pragma once
// The numbers of the colour map dialogs: shown with six significant digits, infinities as the stream writes them.
#include <string>
#include <utility>

class CDataExchange;

namespace KyUI::detail {

std::wstring ColorMapValueText(double value);

// The standard exchange of a value edit, inside `limits` when given. An open end (an infinity) is shown but
// never read back: its edit is disabled, and the standard parse refuses infinities.
void ExchangeColorMapValue(CDataExchange* pDX, int id, double& value, const std::pair<double, double>* limits);

}  // namespace KyUI::detail
