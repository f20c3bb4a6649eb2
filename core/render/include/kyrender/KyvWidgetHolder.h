#pragma once
// Ky::KyvWidgetHolder: the widgets of a view (or a group of them), kept in ascending depth, routing input to the
// active ones first.
#include <list>
#include <memory>

#include "kyrender/KyvWidget.h"

namespace Ky {

class KyvWidgetHolder : public KyvWidget {
public:
    explicit KyvWidgetHolder(const CRect& rect) : KyvWidget(rect) {}
    ~KyvWidgetHolder() override;

    void SetView(KyvView* view) override;
    bool OnLButtonDown(UINT flags, CPoint point) override;
    bool OnLButtonUp(UINT flags, CPoint point) override;
    bool OnLButtonDblClk(UINT flags, CPoint point) override;
    bool OnRButtonDown(UINT flags, CPoint point) override;
    bool OnRButtonUp(UINT flags, CPoint point) override;
    bool OnRButtonDblClk(UINT flags, CPoint point) override;
    bool OnMButtonDown(UINT flags, CPoint point) override;
    bool OnMButtonUp(UINT flags, CPoint point) override;
    bool OnMButtonDblClk(UINT flags, CPoint point) override;
    bool OnMouseMove(UINT flags, CPoint point) override;
    bool OnMouseWheel(UINT flags, short delta, CPoint point) override;
    bool OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    bool OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    bool OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnDraw(KyvRenderingContext* rc) override;
    void OffsetRect(const CPoint& delta) override;
    void OnActivate(UINT state) override;
    float OnStopChangeVisibility() override;
    void OnChangeVisibility(float value, DWORD milliseconds) override;
    bool OnGet3DBox(ON_BoundingBox& box) const override;
    virtual void AddWidget(std::shared_ptr<KyvWidget> widget);
    virtual void RemoveWidget(std::shared_ptr<KyvWidget> widget);

    const std::list<std::shared_ptr<KyvWidget>>& GetWidgetList() const { return m_children; }

private:
    // The first active child that takes the message, else the widget's own behaviour.
    template <class Call, class Own>
    bool Route(Call call, Own own);

    std::list<std::shared_ptr<KyvWidget>> m_children;
};

}  // namespace Ky
