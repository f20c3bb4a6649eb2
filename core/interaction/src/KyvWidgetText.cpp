/*
 * Draws a text box whose background changes under the cursor, and builds a push button on top of
 * it. Setters store the new state and ask the view to redraw; OnDraw reads it then. The button
 * turns its enabled and selected flags into the three stored colours, so it needs no drawing code
 * of its own.
 */
#include "kyinteraction/KyvWidgetText.h"

#include "WidgetSupport.h"
#include "kyinteraction/KyvWidgetButton.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvView.h"

namespace Ky {

namespace {

// Scales 0–255 channels to 0–1, so 127 becomes about 0.498. The alpha comes from the argument; the
// one inside the ON_Color is ignored.
vector4 Rgb(const ON_Color& c, float alpha)
{
    return vector4(c.Red() / 255.0f, c.Green() / 255.0f, c.Blue() / 255.0f, alpha);
}

}  // namespace

KyvWidgetText::KyvWidgetText(const CRect& rect, const CString& text, int fontHeight, const ON_Color& textColour,
                             const ON_Color& backColour, const ON_Color& hoverBackColour, bool fadeText,
                             unsigned int formatFlags)
    : KyvWidget(rect),
      m_text(text),
      m_fontHeight(fontHeight),
      m_textColor(textColour),
      m_backColor(backColour),
      m_hoverBackColor(hoverBackColour),
      m_fadeText(fadeText),
      m_formatFlags(formatFlags)
{
    // Starts faint at once, without a fade; OnDraw uses the level as the alpha of the background.
    ChangeVisibility(0.3f, 0);
}

// Leaves the redraw to the callers, SetColor and UpdateColor.
void KyvWidgetText::StoreColor(const ON_Color& text, const ON_Color& back, const ON_Color& hoverBack)
{
    m_textColor = text;
    m_backColor = back;
    m_hoverBackColor = hoverBack;
}

void KyvWidgetText::SetColor(const ON_Color& text, const ON_Color& back, const ON_Color& hoverBack)
{
    StoreColor(text, back, hoverBack);
    // Without a view the colours are only stored, and the first draw picks them up.
    if (GetView()) GetView()->InvalidateEX();
}

void KyvWidgetText::SetText(const CString& text)
{
    m_text = text;
    if (GetView()) GetView()->InvalidateEX();
}

void KyvWidgetText::OnDraw(KyvRenderingContext* rc)
{
    const CPoint cursor = CursorInView(GetView());
    const float visibility = GetVisibility();
    const vector4 textColour = Rgb(m_textColor, m_fadeText ? visibility : 1.0f);
    const bool hit = IsHit(cursor);
    const vector4 fill = Rgb(hit ? m_hoverBackColor : m_backColor, visibility);
    rc->FillScreenRect(GetRect(), fill);
    // The font height belongs to the rendering context, which others draw with too, so it is put
    // back after the text.
    const int height = rc->GetScreenFontHeight();
    rc->SetScreenFontHeight(m_fontHeight);
    const float colour[4] = {textColour.x, textColour.y, textColour.z, textColour.w};
    rc->DrawScreenTextInRect(m_text.GetString(), GetRect(), colour, m_formatFlags, false, nullptr);
    rc->SetScreenFontHeight(height);
    // Fully opaque, so the box keeps a clear edge even while its fill is faint.
    DrawOutline(rc, GetRect(), vector4(fill.x, fill.y, fill.z, 1.0f));
}

// These colours repeat the enabled, unselected case of UpdateColor, which does not run here, so
// the two must be changed together. With fadeText false the text stays opaque while the box fades.
KyvWidgetButton::KyvWidgetButton(const CRect& rect, const CString& text, int fontHeight)
    : KyvWidgetText(rect, text, fontHeight, ON_Color(0, 0, 255), ON_Color(255, 255, 0), ON_Color(255, 0, 0), false, 1)
{
}

// A disabled button is not hit, which also keeps it out of the hover colour.
bool KyvWidgetButton::IsHit(CPoint point)
{
    return m_enabled && KyvWidgetText::IsHit(point);
}

bool KyvWidgetButton::OnLButtonUp(UINT flags, CPoint point)
{
    OnClick(flags, point);
    return true;
}

void KyvWidgetButton::Enable(bool enable)
{
    if (m_enabled == enable) return;
    m_enabled = enable;
    UpdateColor();
}

void KyvWidgetButton::Select(bool select)
{
    if (m_selected == select) return;
    m_selected = select;
    UpdateColor();
}

void KyvWidgetButton::UpdateColor()
{
    const ON_Color hover(255, 0, 0);
    // Selection is tested first, so a button that is both selected and disabled keeps the selected
    // colours.
    if (m_selected)
        StoreColor(ON_Color(0, 0, 255), ON_Color(255, 0, 255), hover);
    else if (m_enabled)
        StoreColor(ON_Color(0, 0, 255), ON_Color(255, 255, 0), hover);
    else
        StoreColor(ON_Color(127, 127, 127), ON_Color(127, 127, 127), hover);
    if (GetView()) GetView()->InvalidateEX();
}

}  // namespace Ky
