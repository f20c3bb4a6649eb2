// What the pick tool adds to every frame: the rubber band, the selection, the highlight with its label and the
// guide message.
#include <GL/glew.h>

#include "kyinteraction/KycPickTool.h"

#include <algorithm>
#include <set>

#include "kyfoundation/Vector.h"
#include "kymodel/KymBody.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvView.h"

namespace Ky {

namespace {

const vector4 kBandColor(1.0f, 1.0f, 1.0f, 0.3f);
const vector4 kGuideBandColor(0.15f, 0.15f, 0.5f, 0.5f);
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

// During a drag the band takes the place of the selection and the highlight, which return with the
// first frame after the release. The guide message comes last in either case, so it lies on top.
void KycPickTool::OnDraw(KyvRenderingContext* rc)
{
    if (m_bDragging) {
        CRect band(m_ptDown, m_ptLast);
        band.NormalizeRect();
        rc->FillScreenRect(band, kBandColor);
        // The fill takes its colour as an argument, but the outline uses the current GL colour.
        // Passing the address of x requires the four components to lie next to each other as
        // floats.
        glColor4fv(&kBandColor.x);
        rc->DrawScreenRect(band);
    } else {
        if (!m_pFilter->m_bBody) {
            for (const KyvSelectionInfo& info : m_selected) OnDrawSelectedElement(info, m_selectedColor, rc);
        } else {
            // One draw per body; elements without a body form one group of their own.
            std::set<const KymBody*> drawn;
            for (const KyvSelectionInfo& info : m_selected) {
                const boost::intrusive_ptr<KymShape> element = info.GetElement();
                const KymBody* body = element ? element->GetBodyBelongTo() : nullptr;
                // insert reports true only for a body not met before. With two faces of body A and
                // one of body B selected, the first face of A and the face of B are drawn, and the
                // second face of A is skipped.
                if (drawn.insert(body).second) OnDrawSelectedElement(info, m_selectedColor, rc);
            }
        }
        if (m_highlighted.GetElement()) {
            // The highlight belongs to the view in which it was found. Once the camera has moved,
            // another element may lie under the cursor, so the record is dropped and not drawn.
            if (OnIsNeedInvalidateHighlited()) {
                m_highlighted.Reset();
            } else {
                OnDrawHighlightedElement(m_highlighted, m_highlightedColor, rc);
                OnDrawHighlightedElementLabel(m_highlighted, m_highlightedColor, rc);
            }
        }
    }
    OnDrawGuideMessage(rc);
}

void KycPickTool::OnDrawSelectedElement(const KyvSelectionInfo& info, const ON_Color& color, KyvRenderingContext* rc)
{
    // Depth test off: the selection shows through the model.
    if (KyvView* view = GetView()) view->DrawSelectedElement(info, color, rc, m_pFilter->m_bBody, false);
}

void KycPickTool::OnDrawHighlightedElement(const KyvSelectionInfo& info, const ON_Color& color, KyvRenderingContext* rc)
{
    KyvView* view = GetView();
    if (!view) return;
    // Twice over the visible part, so that it stands out from the hidden part.
    view->DrawSelectedElement(info, color, rc, m_pFilter->m_bBody, false);
    view->DrawSelectedElement(info, color, rc, m_pFilter->m_bBody, true);
}

void KycPickTool::OnDrawHighlightedElementLabel(const KyvSelectionInfo& info, const ON_Color&, KyvRenderingContext* rc)
{
    // These defaults, a transparent background and white text, stay in force when there is no
    // drawer to choose colours.
    std::array<float, 4> backColor{0.0f, 0.0f, 0.0f, 0.0f}, textColor{1.0f, 1.0f, 1.0f, 1.0f};
    GetHighlightedElementTextColor(info, backColor, textColor);
    const int height = rc->GetScreenFontHeight();
    // Puts the screen font height back on every way out, including the early return for an empty
    // text, so later screen text is not affected.
    struct RestoreHeight {
        KyvRenderingContext* rc;
        int height;
        ~RestoreHeight() { rc->SetScreenFontHeight(height); }
    } restore{rc, height};
    int fontHeight = height;
    const std::wstring text = OnCreateHighlightedElementText(info, fontHeight);
    if (text.empty()) return;
    const CRect rect = OnCalcRectForHighlightedElementLabel(info, text, rc);
    rc->DisableAlphaTest();
    rc->DisableTexture2D();
    rc->EnableBlending();
    // The background goes first because the text is blended over it.
    rc->FillScreenRect(rect, vector4(backColor[0], backColor[1], backColor[2], backColor[3]));
    rc->DrawScreenText(text.c_str(), rect.left, rect.top, textColor.data(), false, nullptr);
}

CRect KycPickTool::OnCalcRectForHighlightedElementLabel(const KyvSelectionInfo&, const std::wstring& text,
                                                        KyvRenderingContext* rc) const
{
    // The label stands at the cursor's position at the time of drawing, not at the element, and is
    // converted to the client coordinates that the screen drawing uses.
    CPoint cursor;
    ::GetCursorPos(&cursor);
    if (KyvView* view = GetView()) view->ScreenToClient(&cursor);
    return OnCalcRectForPointLabel(cursor, text, rc);
}

CRect KycPickTool::OnCalcRectForPointLabel(const CPoint& point, const std::wstring& text, KyvRenderingContext* rc) const
{
    CRect rect(point, point);
    // This call only measures: it has no colour and receives the text's extent in rect.
    rc->DrawScreenText(text.c_str(), point.x, point.y, nullptr, true, &rect);
    KyvView* view = GetView();
    if (!view) return rect;
    CRect client;
    view->GetClientRect(&client);
    // Pulled back inside the window, never past its left or top edge.
    if (rect.right > client.right) rect.OffsetRect(-std::min<int>(rect.left, rect.right - client.right), 0);
    // Example with a client bottom of 600: a label from 580 to 620 moves up by 20 and ends at 600.
    // One from 10 to 620 is too tall and moves up by only 10, so its top stays visible at 0.
    if (rect.bottom > client.bottom) rect.OffsetRect(0, -std::min<int>(rect.top, rect.bottom - client.bottom));
    return rect;
}

void KycPickTool::OnDrawGuideMessage(KyvRenderingContext* rc)
{
    const std::wstring text = GetGuideMessage();
    if (text.empty()) return;
    KyvView* view = GetView();
    if (!view) return;
    CRect client;
    view->GetClientRect(&client);
    CRect measured;
    // A measuring pass comes first, since the band behind the text needs the height before the
    // text is drawn over it.
    rc->DrawScreenTextInRect(text.c_str(), client, kWhite, 0, true, &measured);
    // The full width of the window, the text's height.
    rc->FillScreenRect(CRect(client.left, measured.top, client.right, measured.bottom), kGuideBandColor);
    rc->DrawScreenTextInRect(text.c_str(), client, kWhite, 0, false, nullptr);
}

}  // namespace Ky
