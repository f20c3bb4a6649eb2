// Line sets, polylines and text annotations, drawn at once: line sets and polylines from the single vertex
// buffer of their display cache (their end points too), annotations in window pixels over a dark box.
#include <GL/glew.h>

#include "kyrender/KyvModelDrawer.h"

#include <boost/numeric/conversion/cast.hpp>

#include "DrawStamp.h"
#include "kymodel/KymAnnotation.h"
#include "kymodel/KymLineSet.h"
#include "kymodel/KymPolyline.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvSelectionInfo.h"
#include "kyrender/KyvSelectionPortions.h"

namespace Ky {

namespace {

// Added to a line set's own width when it is highlighted, so a line of width 1 is drawn at 3 and
// its highlight shows on both sides of the ordinary line.
constexpr float kHighlightExtraWidth = 2.0f;
constexpr int kAnnotationMargin = 2;
const vector4 kAnnotationBox(0.0f, 0.0f, 0.0f, 0.3f);

using detail::Stamp;

// The colour fractions are narrowed to the four floats, in red, green, blue, alpha order, that
// glColor4fv and the screen text calls read through a plain pointer.
std::array<float, 4> Fractions(const ON_Color& c)
{
    return {static_cast<float>(c.FractionRed()), static_cast<float>(c.FractionGreen()),
            static_cast<float>(c.FractionBlue()), static_cast<float>(c.FractionAlpha())};
}

}  // namespace

// The by-value pointer holds a reference for the whole call, so the raw pointer passed on stays
// valid until the drawing is done.
void KyvModelDrawer::OnDrawLineSet(boost::intrusive_ptr<KymLineSet> lineSet)
{
    OnDrawLineSet_impl(lineSet.get());
}

void KyvModelDrawer::OnDrawPolyline(boost::intrusive_ptr<KymPolyline> polyline)
{
    OnDrawPolyline_impl(polyline.get());
}

void KyvModelDrawer::OnDrawLineSet_impl(KymLineSet* lineSet)
{
    if (Stamp(*lineSet, this)) return;
    // A highlight pass wins over a pick operation: with m_pDrawingSelection set, neither the
    // filter nor PickShape is consulted and the highlight is drawn.
    const bool picking = m_pPickOperation && !m_pDrawingSelection;
    const auto& lines = lineSet->GetLines();
    if (picking) {
        const KycPickFilter& filter = *GetPickFilter();
        // The count is zero unless single segments may be picked. Five lines give 5 with the
        // segment filter on and 0 with it off, where the line set is picked as a whole.
        const unsigned count = filter.m_bLineSetSegment ? boost::numeric_cast<unsigned>(lines.size()) : 0u;
        if (!filter.m_bLineSet && !filter.m_bBody) return;
        if (!PickShape(lineSet, 1, count, 0)) return;
    }
    // The cache found here is reused from draw to draw. Its geometry holder is what the line and
    // end point draws below share.
    DisplayCache* cache = FindLinkedDisplayCache(lineSet);
    if (!cache) cache = LinkDisplayCache(lineSet, nullptr);
    KyvRenderingContext& rc = *m_pRC;
    rc.DisableLighting();
    rc.DisableTexture2D();
    float width = lineSet->GetLineWidth();
    if (m_pDrawingSelection) {
        glColor4fv(m_selectionColor);
        width += kHighlightExtraWidth;
    } else {
        rc.SetColor(lineSet->GetColor());
    }
    glLineWidth(width);
    // Each segment needs a draw call of its own here, because GL does not accept a name change
    // inside a primitive. The push and pop are paired, so the name stack has its former depth
    // after each segment.
    if (picking && IsGLSelectPick() && GetPickFilter()->m_bLineSetSegment) {
        // GL selection tells segments apart only by names of their own, as it does points and mesh elements.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            glPushName(static_cast<GLuint>(i));
            rc.DrawLine(lines[i].from, lines[i].to);
            glPopName();
        }
    } else if (m_pDrawingSelection) {
        // The cast gives null for a portion of another type as well as for none. The subset then
        // stays empty and the whole line set is highlighted.
        const auto* portion = dynamic_cast<const KyvLineSetSelectionPortion*>(m_pDrawingSelection->GetPortion().get());
        boost::optional<const std::vector<unsigned>&> subset;
        if (portion) subset = portion->GetIds();
        // Per-line colours would override the selection colour set with glColor4fv. The local
        // guard turns them on again at the end of this branch, even if the draw throws, so later
        // draws keep their colours.
        rc.GetVboMan()->SetIgnorePointer(GL_COLOR_ARRAY, true);
        struct Unignore {
            KyvVboManager* vbo;
            ~Unignore() { vbo->SetIgnorePointer(GL_COLOR_ARRAY, false); }
        } unignore{rc.GetVboMan()};
        // The colours are ignored; given, a buffer made here has the records a frame would make.
        if (lineSet->GetColors().size() == lines.size())
            rc.DrawLineSet(lines, lineSet->GetColors(), subset, cache->geometry, boost::none, boost::none);
        else
            rc.DrawLineSet(lines, boost::optional<const std::vector<ON_Color>&>(), subset, cache->geometry, boost::none,
                           boost::none);
    } else if (lineSet->GetColors().size() == lines.size()) {
        // Line colours count only when there is exactly one per line. With five lines and four
        // colours, the branch below draws all lines in the single shape colour set earlier.
        rc.DrawLineSet(lines, lineSet->GetColors(), boost::none, cache->geometry, boost::none, boost::none);
    } else {
        rc.DrawLineSet(lines, boost::optional<const std::vector<ON_Color>&>(), boost::none, cache->geometry,
                       boost::none, boost::none);
    }
    glLineWidth(1.0f);
    if (!m_status->IsShowLineTerminal()) return;
    // The end points are announced as kind 0, where the lines were kind 1, so the pick operation
    // can tell the two apart. No shape is passed, as this continues the line set announced above.
    if (picking && !PickShape(nullptr, 0, 0, 0)) return;
    glPointSize(lineSet->GetLineWidth());
    // The point list is empty because the positions come from cache->geometry, the holder that
    // DrawLineSet is given.
    rc.DrawPointSet(std::vector<ON_3dPoint>(), boost::none, boost::none, boost::none, cache->geometry, boost::none,
                    boost::none);
    glPointSize(1.0f);
}

void KyvModelDrawer::OnDrawPolyline_impl(KymPolyline* polyline)
{
    if (Stamp(*polyline, this)) return;
    const bool picking = m_pPickOperation && !m_pDrawingSelection;
    if (picking) {
        if (!GetPickFilter()->m_bPolyline && !GetPickFilter()->m_bBody) return;
        // The count is zero because a polyline has no separately pickable segments.
        if (!PickShape(polyline, 1, 0, 0)) return;
    }
    const auto& points = polyline->GetPoints();
    // One point makes no line. The check also keeps points.size() - 1 below from wrapping round
    // for an empty polyline.
    if (points.size() < 2) return;
    DisplayCache* cache = FindLinkedDisplayCache(polyline);
    if (!cache) cache = LinkDisplayCache(polyline, nullptr);
    KyvRenderingContext& rc = *m_pRC;
    rc.DisableLighting();
    rc.DisableTexture2D();
    if (m_pDrawingSelection)
        glColor4fv(m_selectionColor);
    else
        rc.SetColor(polyline->GetColor());
    glLineWidth(polyline->GetLineWidth());
    rc.DrawPolyline(points, cache->geometry);
    glLineWidth(1.0f);
    if (!m_status->IsShowLineTerminal()) return;
    if (picking && !PickShape(nullptr, 0, 0, 0)) return;
    glPointSize(polyline->GetLineWidth());
    // Indices into the polyline's buffer: four points give 0 and 3, so the inner points get no
    // mark.
    const std::vector<unsigned> ends{0u, boost::numeric_cast<unsigned>(points.size() - 1)};
    rc.DrawPointSet(std::vector<ON_3dPoint>(), boost::none, boost::none, ends, cache->geometry, boost::none,
                    boost::none);
}

void KyvModelDrawer::OnDrawAnnotation(boost::intrusive_ptr<KymAnnotation> annotation)
{
    if (Stamp(*annotation, this)) return;
    const bool picking = m_pPickOperation && !m_pDrawingSelection;
    if (picking) {
        if (!GetPickFilter()->m_bAnnotation && !GetPickFilter()->m_bBody) return;
        // The text is announced as kind 2 and the arrow lines further down as kind 1.
        if (!PickShape(annotation, 2, 0, 0)) return;
    }
    KyvRenderingContext& rc = *m_pRC;
    rc.DisableLighting();
    const ON_3dPoint& at = annotation->GetTextPosition();
    std::vector<CPoint> screen;
    rc.CalcWorldToScreen(std::vector<ON_3dPoint>{at}, screen);
    // Without a screen position nothing is drawn, and the arrow lines are left out too.
    if (screen.empty()) return;
    const int x = screen.front().x, y = screen.front().y;
    const wchar_t* text = annotation->GetText().c_str();
    if (m_pDrawingSelection) {
        CRect rect;
        rc.DrawScreenText(text, x, y, m_selectionColor, false, &rect);
        glColor4fv(m_selectionColor);
        rc.DrawScreenRect(rect);
    } else {
        const std::array<float, 4> colour = Fractions(annotation->GetColor());
        CRect rect;
        // This call supplies the text rectangle, which must be known before the box can be filled.
        // The text is drawn after the box, which would otherwise darken the letters.
        rc.DrawScreenText(text, x, y, colour.data(), true, &rect);
        // The margin is added on every side, so a 40 by 12 rectangle becomes 44 by 16.
        rect.InflateRect(kAnnotationMargin, kAnnotationMargin);
        rc.FillScreenRect(rect, kAnnotationBox);
        rc.DrawScreenText(text, x, y, colour.data(), false, nullptr);
    }
    if (picking && !PickShape(nullptr, 1, 0, 0)) return;
    // The colour is set again because the text and box calls take colours of their own. The
    // temporary array lives to the end of the statement, long enough since glColor4fv copies its
    // values.
    if (m_pDrawingSelection)
        glColor4fv(m_selectionColor);
    else
        glColor4fv(Fractions(annotation->GetColor()).data());
    for (const ON_3dPoint& head : annotation->GetArrowHeads()) rc.DrawLine(at, head);
}

}  // namespace Ky
