// Screen mode (a pixel orthographic projection) and the drawing done in it; a few simple 3D items.
#include <GL/glew.h>

#include <GL/glu.h>

#include "kyrender/KyvRenderingContext.h"

#include <stdexcept>

#include "kyrender/KyuLimitPlane.h"
#include "kyrender/KyvFontManager.h"
#include "kyrender/KyvVboManager.h"

namespace Ky {

namespace {

// Draws in window pixels by swapping GL's matrices for an orthographic projection while a guard
// object lives. Most of the screen methods return early when m_skipDrawing is set, then hold the
// guard from ScreenModeFor, whose destructor puts matrices, viewport and depth state back. A pick
// rectangle left by SetupMatrix takes over the guard's area, so that screen items can be picked
// too. Text goes through the font manager for the current height, and the background and the 3D
// items draw without the guard.
const float* Rgba(const vector4& v)
{
    return &v.x;
}

// Holds screen mode: matrices and the depth attribute pushed, the viewport saved for a given rectangle.
class ScreenModeSwitcher {
public:
    ScreenModeSwitcher(KyvRenderingContext* context, const CRect* rect) : m_context(context), m_rect(rect)
    {
        // Read before glViewport below changes it, because the destructor restores these four
        // numbers.
        glGetIntegerv(GL_VIEWPORT, m_viewport);
        CRect area;
        if (rect) {
            // rect counts y from the top, GL from the bottom: in a viewport 600 high at 0, a rect
            // from 100 to 150 starts at y = 450. The projection covers the same rect, so pixel
            // coordinates keep their meaning and one unit stays one pixel.
            glViewport(rect->left, m_viewport[1] + m_viewport[3] - rect->bottom, rect->Width(), rect->Height());
            area = *rect;
        } else {
            area = CRect(m_viewport[0], m_viewport[1], m_viewport[0] + m_viewport[2], m_viewport[1] + m_viewport[3]);
        }
        // Saves the depth test switch, its function and the depth write mask, so the glDisable of
        // the depth test below is undone by glPopAttrib.
        glPushAttrib(GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        // y grows downwards, as window pixels do.
        gluOrtho2D(area.left, area.right, area.bottom, area.top);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        GLint planes = 0;
        glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
        // Clip planes set for the 3D scene would otherwise cut pixel drawing as well. Their number
        // depends on the GL driver, so it is asked for.
        for (GLint i = 0; i < planes; ++i) glDisable(static_cast<GLenum>(GL_CLIP_PLANE0 + i));
    }
    ~ScreenModeSwitcher()
    {
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        if (m_rect) glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        glPopAttrib();
        // The guard has changed GL directly, so the context is told last, when GL has its final
        // state.
        m_context->SyncCachedGLStatus(true);
    }
    // A copy would pop the matrix and attribute stacks a second time in its destructor.
    ScreenModeSwitcher(const ScreenModeSwitcher&) = delete;
    ScreenModeSwitcher& operator=(const ScreenModeSwitcher&) = delete;

private:
    KyvRenderingContext* m_context;
    // Only tested for null after the constructor, so the rectangle itself need not outlive it.
    const CRect* m_rect;
    GLint m_viewport[4] = {};
};

// Goes round from the bottom left: the order a triangle fan needs, and the one DrawScreenTexture
// pairs with its texture coordinates.
void Corners(const CRect& r, ON_2dPoint corners[4])
{
    corners[0] = ON_2dPoint(r.left, r.bottom);
    corners[1] = ON_2dPoint(r.right, r.bottom);
    corners[2] = ON_2dPoint(r.right, r.top);
    corners[3] = ON_2dPoint(r.left, r.top);
}

// Drawing through VboUtils needs a manager, so a context without one gets an exception here
// instead of a null dereference.
KyvVboManager* Manager(const KyvRenderingContext& rc)
{
    KyvVboManager* mgr = rc.GetVboMan();
    if (!mgr) throw std::runtime_error("not drawing");
    return mgr;
}

}  // namespace

std::shared_ptr<void> KyvRenderingContext::SwitchScreenMode(const CRect* rect)
{
    // The shared pointer remembers the real type behind void, so releasing the last copy runs the
    // guard's destructor and ends screen mode.
    return std::make_shared<ScreenModeSwitcher>(this, rect);
}

std::shared_ptr<void> KyvRenderingContext::ScreenModeFor(const CRect* rect)
{
    // While picking, the viewport shrinks to the pick rectangle, so what lies outside it is
    // clipped and cannot count as a hit.
    return SwitchScreenMode(m_pickRect ? m_pickRect : rect);
}

void KyvRenderingContext::DrawScreenLines(const std::vector<std::pair<CPoint, CPoint>>& segments,
                                          const std::vector<vector4>& colors, const CRect* rect)
{
    if (m_skipDrawing) return;
    // The guard needs a name: an unnamed result would be destroyed at once and the lines drawn
    // with the old matrices.
    const auto screen = ScreenModeFor(rect);
    glBegin(GL_LINES);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // GL keeps the last colour set. With three segments and one colour all three use that
        // colour, and with none they use the colour current before the call.
        if (i < colors.size()) glColor4fv(Rgba(colors[i]));
        glVertex2i(segments[i].first.x, segments[i].first.y);
        glVertex2i(segments[i].second.x, segments[i].second.y);
    }
    glEnd();
}

void KyvRenderingContext::DrawScreenPoints(const std::vector<CPoint>& points, const std::vector<vector4>& colors)
{
    // Unlike DrawScreenLines, this wants exactly one colour for each point and draws nothing
    // otherwise.
    if (m_skipDrawing || points.size() != colors.size()) return;
    const auto screen = ScreenModeFor(nullptr);
    glBegin(GL_POINTS);
    for (std::size_t i = 0; i < points.size(); ++i) {
        glColor4fv(Rgba(colors[i]));
        glVertex2i(points[i].x, points[i].y);
    }
    glEnd();
}

void KyvRenderingContext::DrawScreenCrossPoint(const CPoint& centre, int size, const std::vector<vector4>& colors)
{
    // A size of 7 gives arms of 3 pixels to each side of the centre, and 0 or 1 gives arms of no
    // length. A negative size stands for arms of 1 pixel.
    const int h = size < 0 ? 1 : size / 2;
    const int x = centre.x, y = centre.y;
    DrawScreenLines({{CPoint(x - h, y - h), CPoint(x + h, y + h)}, {CPoint(x + h, y - h), CPoint(x - h, y + h)}},
                    colors, nullptr);
}

void KyvRenderingContext::DrawScreenRect(const CRect& rect)
{
    if (m_skipDrawing) return;
    const auto screen = ScreenModeFor(nullptr);
    const double l = rect.left, r = rect.right, t = rect.top, b = rect.bottom;
    // The first corner is repeated as the fifth point to close the outline.
    DrawPolyline(
        {ON_3dPoint(l, b, 0), ON_3dPoint(r, b, 0), ON_3dPoint(r, t, 0), ON_3dPoint(l, t, 0), ON_3dPoint(l, b, 0)},
        boost::none);
}

void KyvRenderingContext::FillScreenRect(const ON_2dPoint* corners, const vector4& color)
{
    if (m_skipDrawing) return;
    const auto screen = ScreenModeFor(nullptr);
    glColor4fv(Rgba(color));
    // Describes the four corners as pairs of doubles, the layout of ON_2dPoint. They must run
    // round the shape, as a fan in crossed order would not fill it.
    const KyvVboHeader header({{GL_VERTEX_ARRAY, GL_DOUBLE, 2}}, 4);
    VboUtils::Draw(Manager(*this), GL_TRIANGLE_FAN, VboUtils::ClientArrays(&header, corners), VboUtils::Range());
}

void KyvRenderingContext::FillScreenRect(const CRect& rect, const vector4& color)
{
    ON_2dPoint corners[4];
    Corners(rect, corners);
    FillScreenRect(corners, color);
}

template <class Draw>
void KyvRenderingContext::DrawScreenTextWith(const float* color, bool flag, CRect* bounds, Draw draw)
{
    if (m_skipDrawing) return;
    const std::shared_ptr<KyvFontManager> fonts = GetCurrentFontMan();
    // While picking without flag, the text call is made only for its box, which is then filled.
    // The whole box is thus hit, not just the strokes of the letters. color must hold four floats
    // here.
    if (m_pickRect && !flag) {
        CRect box;
        draw(*fonts, true, &box);
        // The box is needed locally even when the caller passes no bounds.
        if (bounds) *bounds = box;
        FillScreenRect(box, vector4(color[0], color[1], color[2], color[3]));
        return;
    }
    DisableLighting();
    draw(*fonts, flag, bounds);
}

void KyvRenderingContext::DrawScreenText(const wchar_t* text, int x, int y, const float* color, bool flag,
                                         CRect* bounds)
{
    DrawScreenTextWith(color, flag, bounds,
                       [&](KyvFontManager& fonts, bool f, CRect* b) { fonts.DrawTextW(text, x, y, color, f, b); });
}

void KyvRenderingContext::DrawScreenTextInRect(const wchar_t* text, const CRect& rect, const float* color,
                                               unsigned long format, bool flag, CRect* bounds)
{
    DrawScreenTextWith(color, flag, bounds, [&](KyvFontManager& fonts, bool f, CRect* b) {
        fonts.DrawTextInRect(text, rect, color, format, f, b);
    });
}

void KyvRenderingContext::DrawScreenTexture(const ON_2dPoint* corners, const vector4& color, unsigned int texture,
                                            const std::pair<ON_2dPoint, ON_2dPoint>* range, const CRect*)
{
    if (m_skipDrawing) return;
    const auto screen = ScreenModeFor(nullptr);
    EnableTexture2D();
    // Has to precede the glTexParameteri calls, which act on the bound texture and stay with it
    // after this method.
    BindTexture2D(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A mipmap filter needs a full set of levels, without which GL treats the texture as
    // incomplete, so m_mipmap chooses the filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    const ON_2dPoint t0 = range ? range->first : ON_2dPoint(0, 0);
    const ON_2dPoint t1 = range ? range->second : ON_2dPoint(1, 1);
    glColor4fv(Rgba(color));
    // Corner 0 gets range->first and corner 2 range->second. A range from (0.25, 0) to (0.5, 1)
    // gives s = 0.25, 0.5, 0.5, 0.25 and t = 0, 0, 1, 1.
    const double s[4] = {t0.x, t1.x, t1.x, t0.x}, t[4] = {t0.y, t0.y, t1.y, t1.y};
    glBegin(GL_TRIANGLE_FAN);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2d(s[i], t[i]);
        glVertex2d(corners[i].x, corners[i].y);
    }
    glEnd();
    DisableTexture2D();
}

void KyvRenderingContext::DrawScreenTexture(const CRect& rect, const vector4& color, unsigned int texture,
                                            const std::pair<ON_2dPoint, ON_2dPoint>* range, const CRect* area)
{
    ON_2dPoint corners[4];
    Corners(rect, corners);
    DrawScreenTexture(corners, color, texture, range, area);
}

void KyvRenderingContext::DrawBackGroundColor(const std::array<vector4, 4>& colors)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // With both matrices identity, the square from -1 to 1 fills the viewport whatever its size.
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    DisableDepthTest();
    DisableLighting();
    // The background must leave no depth behind, or it could hide what is drawn after it.
    glDepthMask(GL_FALSE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Bottom-left, bottom-right, top-right, top-left of the colours given top-left, top-right, bottom-left,
    // bottom-right.
    struct Vertex {
        float x, y;
        vector4 rgba;
    };
    const Vertex square[4] = {
        {-1.0f, -1.0f, colors[2]}, {1.0f, -1.0f, colors[3]}, {1.0f, 1.0f, colors[1]}, {-1.0f, 1.0f, colors[0]}};
    // The header below describes two position floats followed directly by four colour floats, 24
    // bytes a vertex. Padding or a changed member order would make GL read wrong values.
    static_assert(sizeof(Vertex) == 6 * sizeof(float));
    const KyvVboHeader header({{GL_VERTEX_ARRAY, GL_FLOAT, 2}, {GL_COLOR_ARRAY, GL_FLOAT, 4}}, 4);
    VboUtils::Draw(Manager(*this), GL_TRIANGLE_FAN, VboUtils::ClientArrays(&header, square), VboUtils::Range());
    // Depth writes and polygon offset are switched on here, not put back to an earlier saved
    // state.
    glDepthMask(GL_TRUE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

void KyvRenderingContext::DrawLine(const ON_3dPoint& a, const ON_3dPoint& b) const
{
    if (m_skipDrawing) return;
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
}

void KyvRenderingContext::DrawPoint(const ON_3dPoint& p) const
{
    if (m_skipDrawing) return;
    glBegin(GL_POINTS);
    glVertex3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    glEnd();
}

void KyvRenderingContext::DrawPlane(const KyuLimitPlane& plane) const
{
    const double w = plane.Width() / 2, h = plane.Height() / 2;
    glBegin(GL_TRIANGLE_FAN);
    // Set once before the vertices, as GL applies the current normal to each vertex that follows.
    glNormal3d(plane.zaxis.x, plane.zaxis.y, plane.zaxis.z);
    for (const ON_3dPoint& p : {plane.PointAt(-w, -h), plane.PointAt(w, -h), plane.PointAt(w, h), plane.PointAt(-w, h)})
        glVertex3d(p.x, p.y, p.z);
    glEnd();
}

void KyvRenderingContext::DrawPlaneBorder(const KyuLimitPlane& plane) const
{
    // Half sizes, as the corners lie around PointAt(0, 0): a width of 4 runs from -2 to 2.
    const double w = plane.Width() / 2, h = plane.Height() / 2;
    float points[12];
    int k = 0;
    for (const ON_3dPoint& p :
         {plane.PointAt(-w, -h), plane.PointAt(w, -h), plane.PointAt(w, h), plane.PointAt(-w, h)}) {
        points[k++] = static_cast<float>(p.x);
        points[k++] = static_cast<float>(p.y);
        points[k++] = static_cast<float>(p.z);
    }
    const KyvVboHeader header({{GL_VERTEX_ARRAY, GL_FLOAT, 3}}, 4);
    // The line loop joins the last corner to the first, so four points are enough. Unlike
    // DrawPlane, this needs a manager and throws without one.
    VboUtils::Draw(Manager(*this), GL_LINE_LOOP, VboUtils::ClientArrays(&header, points), VboUtils::Range());
}

std::shared_ptr<KyvFontManager> KyvRenderingContext::GetCurrentFontMan()
{
    // A reference into the cache, so the assignment below stores the new manager for later calls.
    // There is one manager for each height, made on first use, and one whose height was refused
    // stays cached too.
    std::shared_ptr<KyvFontManager>& fonts = m_fontManagers[m_screenFontHeight];
    if (!fonts) {
        fonts = std::make_shared<KyvFontManager>(this);
        // A height no page can hold is refused; that manager then draws nothing.
        fonts->Reset(CString(L"MS UI Gothic"), m_screenFontHeight, 1);
    }
    return fonts;
}

}  // namespace Ky
