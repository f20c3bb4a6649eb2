#pragma once
// Ky::KyvWidgetDragHandler: drags its widget with the left button, optionally inside limits, holding the
// view's mouse capture meanwhile.
#include <optional>

#include "kyrender/KyvWidgetHandler.h"

namespace Ky {

class KyvWidgetDragHandler : public KyvWidgetHandler {
public:
    KyvWidgetDragHandler();

    bool IsHit(CPoint point) override;
    void OnActivate(UINT state) override;
    bool OnLButtonDown(UINT flags, CPoint point) override;
    bool OnLButtonUp(UINT flags, CPoint point) override;
    bool OnMouseMove(UINT flags, CPoint point) override;
    bool OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    virtual bool OnChangeCursor();
    virtual bool OnDrag(CPoint point);

    bool IsDragging() const { return m_dragging; }
    // Bounds for the matching edge of the widget's rectangle; null removes one.
    void LimitDragableArea(const long* left, const long* top, const long* right, const long* bottom);

private:
    bool m_dragging = false;
    CPoint m_last{0, 0};
    std::optional<long> m_left, m_top, m_right, m_bottom;
};

}  // namespace Ky
