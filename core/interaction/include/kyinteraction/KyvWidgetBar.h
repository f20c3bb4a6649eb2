#pragma once
// Ky::KyvWidgetBar: children in one row or column with a fixed spacing over a coloured band, shown and hidden
// in a cascade from the centre.
#include <map>

#include "kyfoundation/Vector.h"
#include "kyrender/KyvWidgetHolder.h"

namespace Ky {

class KyvWidgetBar : public KyvWidgetHolder {
public:
    KyvWidgetBar(const CPoint& origin, int spacing, const vector4& colour, bool vertical);

    void OnDraw(KyvRenderingContext* rc) override;
    void OnChangeVisibility(float value, DWORD milliseconds) override;
    void AddWidget(std::shared_ptr<KyvWidget> widget) override;

private:
    int m_spacing;
    vector4 m_color;
    bool m_vertical;
    std::map<KyvWidget*, float> m_fullVisibility;
};

}  // namespace Ky
