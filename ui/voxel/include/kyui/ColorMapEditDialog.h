#pragma once
// KyUI::ColorMapEditDialog: one entry of a colour map, its value (or its band's two ends), colour and alpha,
// within the limits its neighbours set.
#include <afxwin.h>

#include <tuple>
#include <utility>

#include "opennurbs_color.h"

namespace KyUI {

class ColorMapEditDialog : public CDialog {
    DECLARE_DYNAMIC(ColorMapEditDialog)
public:
    // A NaN End opens the single-value form (template 186), else the band form (2125). `limits` is read while
    // the dialog runs and must outlive it.
    ColorMapEditDialog(bool alpha, const std::pair<double, double>& limits,
                       const std::tuple<double, double, ON_Color>& entry, CWnd* parent = nullptr);
    ~ColorMapEditDialog() override;

    // (Start, Start, colour) in the single-value form, else the two ends in order.
    std::tuple<double, double, ON_Color> Get() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    bool m_bAlpha;
    const std::pair<double, double>& m_limits;
    double m_start;
    double m_end;
    int m_alpha;
    CExtColorButton m_color;
};

}  // namespace KyUI
