#pragma once
// Ky::KyvWidgetButton: a text widget that can be enabled, disabled and selected, and reports a click.
#include "kyinteraction/KyvWidgetText.h"

namespace Ky {

class KyvWidgetButton : public KyvWidgetText {
public:
    KyvWidgetButton(const CRect& rect, const CString& text, int fontHeight);

    bool IsHit(CPoint point) override;
    bool OnLButtonUp(UINT flags, CPoint point) override;
    virtual void OnClick(UINT flags, CPoint point) = 0;

    void Enable(bool enable);
    void Select(bool select);
    bool IsEnable() const { return m_enabled; }
    bool IsSelected() const { return m_selected; }

private:
    void UpdateColor();

    bool m_enabled = true;
    bool m_selected = false;
};

}  // namespace Ky
