/*
 * Declares a widget that draws a string over a background with separate normal and hover colours.
 * Text and colours can change later, while font height, fading and format flags are fixed by the
 * constructor. Derived classes can use StoreColor to set the same three colours as SetColor
 * without a redraw.
 */
#pragma once
// Ky::KyvWidgetText: a rectangle with a background, an outline and a line of text.
#include <afxwin.h>

#include <opennurbs.h>

#include "kyrender/KyvWidget.h"

namespace Ky {

class KyvWidgetText : public KyvWidget {
public:
    KyvWidgetText(const CRect& rect, const CString& text, int fontHeight, const ON_Color& textColour,
                  const ON_Color& backColour, const ON_Color& hoverBackColour, bool fadeText, unsigned int formatFlags);

    void OnDraw(KyvRenderingContext* rc) override;

    void SetColor(const ON_Color& text, const ON_Color& back, const ON_Color& hoverBack);
    void SetText(const CString& text);
    // Refers to the widget's own string, so copy it to keep the old text across SetText.
    const CString& GetText() const { return m_text; }
    const ON_Color& GetTextColor() const { return m_textColor; }
    const ON_Color& GetBackColor() const { return m_backColor; }
    const ON_Color& GetHoverBackColor() const { return m_hoverBackColor; }

protected:
    // Stores the colours without a redraw.
    void StoreColor(const ON_Color& text, const ON_Color& back, const ON_Color& hoverBack);

private:
    CString m_text;
    int m_fontHeight;
    ON_Color m_textColor;
    ON_Color m_backColor;
    ON_Color m_hoverBackColor;
    bool m_fadeText;
    unsigned int m_formatFlags;
};

}  // namespace Ky
