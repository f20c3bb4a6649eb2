#pragma once
// KyUI::ColorMapInitializeDialog: a whole colour map anew from a start and an end value with their colours,
// and a step for the step form.
#include <afxwin.h>

#include <utility>

#include "opennurbs_color.h"

namespace KyUI {

class ColorMapInitializeDialog : public CDialog {
    DECLARE_DYNAMIC(ColorMapInitializeDialog)
public:
    // A NaN step opens the gradation form (template 185), else the step form (2123).
    ColorMapInitializeDialog(bool alpha, const std::pair<double, ON_Color>& start,
                             const std::pair<double, ON_Color>& end, double step, CWnd* parent = nullptr);
    ~ColorMapInitializeDialog() override;

    // Start and end in value order (colours follow their values); the step without its sign.
    void Get(std::pair<double, ON_Color>& start, std::pair<double, ON_Color>& end, double& step) const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    bool m_bAlpha;
    double m_start;
    double m_end;
    double m_step;
    int m_startAlpha;
    int m_endAlpha;
    CExtColorButton m_startColor;
    CExtColorButton m_endColor;
};

}  // namespace KyUI
