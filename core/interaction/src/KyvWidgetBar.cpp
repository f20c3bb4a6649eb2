/*
 * Lines child widgets up in a row or column on a band that grows with them, and staggers their
 * fades. AddWidget places a child and records its visibility as its full level, which
 * OnChangeVisibility later scales by the requested value. OnDraw shortens the band with the bar's
 * own visibility and draws the children on top.
 */
#include "kyinteraction/KyvWidgetBar.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "WidgetSupport.h"
#include "kyrender/KyvRenderingContext.h"

namespace Ky {

KyvWidgetBar::KyvWidgetBar(const CPoint& origin, int spacing, const vector4& colour, bool vertical)
    : KyvWidgetHolder(CRect(origin.x, origin.y, origin.x + spacing, origin.y + spacing)),
      m_spacing(spacing),
      m_color(colour),
      m_vertical(vertical)
{
}

// Places the widget one spacing in from the bar's end, then stretches the bar to one spacing past
// it. With spacing 4 at origin (0, 0), a 16 × 16 widget in a horizontal bar lands at (4, 4, 20,
// 20) and the bar becomes (0, 0, 24, 24), so the next one starts at x = 24.
void KyvWidgetBar::AddWidget(std::shared_ptr<KyvWidget> widget)
{
    CRect bar = GetRect();
    const CPoint target =
        m_vertical ? CPoint(bar.left + m_spacing, bar.bottom) : CPoint(bar.right, bar.top + m_spacing);
    widget->OffsetRect(target - widget->GetRect().TopLeft());
    const CRect& w = widget->GetRect();
    if (m_vertical) {
        bar.right = std::max(bar.right, w.right + m_spacing);
        bar.bottom = w.bottom + m_spacing;
    } else {
        bar.right = w.right + m_spacing;
        bar.bottom = std::max(bar.bottom, w.bottom + m_spacing);
    }
    ModifyRect(bar);
    // Has to precede the move below, which leaves the pointer empty.
    m_fullVisibility[widget.get()] = widget->GetVisibility();
    KyvWidgetHolder::AddWidget(std::move(widget));
}

void KyvWidgetBar::OnChangeVisibility(float value, DWORD milliseconds)
{
    const DWORD half = milliseconds / 2;
    GetVisibility();
    const CRect& r = GetRect();
    const int barCentre = m_vertical ? (r.top + r.bottom) / 2 : (r.left + r.right) / 2;
    const std::uint32_t size = static_cast<std::uint32_t>(m_vertical ? r.Height() : r.Width());
    DWORD maxDelay = 0;
    for (const std::shared_ptr<KyvWidget>& child : GetWidgetList()) {
        const float current = GetVisibility();
        const CRect& c = child->GetRect();
        const int childCentre = m_vertical ? (c.top + c.bottom) / 2 : (c.left + c.right) / 2;
        const std::uint32_t d = static_cast<std::uint32_t>(std::abs(barCentre - childCentre));
        DWORD delay = 0;
        // Children appear from the middle outwards and vanish from the ends inwards. With size 200
        // and 1000 ms, one 50 pixels from the centre waits 50 * 500 * 2 / 200 = 250 ms either way;
        // one at the centre waits 0 ms when appearing and 500 ms when vanishing. The size test
        // avoids a division by zero.
        if (size != 0 && value > current)
            delay = d * half * 2 / size;
        else if (size != 0 && value < current)
            delay = (size / 2 - std::min(d, size / 2)) * half * 2 / size;
        // Holds the present level for the delay, so that the fade after it starts late.
        child->ChangeVisibility(child->GetVisibility(), delay);
        const auto full = m_fullVisibility.find(child.get());
        child->ChangeVisibility(value * (full != m_fullVisibility.end() ? full->second : 1.0f), half);
        maxDelay = std::max(maxDelay, delay);
    }
    // The holder's own would change every child again at once, without the delays above.
    const float own = GetVisibility();
    // When fading out, the band keeps its level until the last child has begun to fade; when
    // fading in, it starts at once.
    if (own > value) KyvWidget::OnChangeVisibility(own, maxDelay);  // NOLINT(bugprone-parent-virtual-call)
    KyvWidget::OnChangeVisibility(value, half);                     // NOLINT(bugprone-parent-virtual-call)
}

void KyvWidgetBar::OnDraw(KyvRenderingContext* rc)
{
    const float v = GetVisibility();
    vector4 fill(m_color.x, m_color.y, m_color.z, m_color.w * v);
    // Hovering doubles the opacity up to full: 0.3 becomes 0.6, and 0.7 becomes 1.
    if (IsHit(CursorInView(GetView()))) fill.w = std::clamp(fill.w * 2.0f, 0.0f, 1.0f);
    CRect band = GetRect();
    if (m_vertical) {
        const int c = (band.top + band.bottom) / 2;
        // The band shrinks around its centre: a height of 100 at visibility 0.5 gives 25 on each
        // side. Only the local copy changes, not the bar's rectangle.
        const int half = static_cast<int>(std::trunc(band.Height() * 0.5 * v));
        band.top = c - half;
        band.bottom = c + half;
    } else {
        const int c = (band.left + band.right) / 2;
        const int half = static_cast<int>(std::trunc(band.Width() * 0.5 * v));
        band.left = c - half;
        band.right = c + half;
    }
    rc->FillScreenRect(band, fill);
    const float outline[4] = {m_color.x, m_color.y, m_color.z, v};
    // DrawScreenRect is given no colour, so the current GL colour is set for it.
    glColor4fv(outline);
    rc->DrawScreenRect(band);
    KyvWidgetHolder::OnDraw(rc);
}

}  // namespace Ky
