/*
 * Collects points, polylines and planes, each with its colour, and shows them over the model
 * during a modal pick. Curves become polylines as they are added, so later changes to the source
 * curve have no effect. Highlight measures the collection once, lends the view a widget that
 * reports the resulting box, and runs the pick. During the pick OnDraw paints the collection in
 * each frame, on top of what the base tool draws.
 */
#include "kyinteraction/KycHighlightTool.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "kygeometry/KyaNurbsCurve.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvView.h"
#include "kyrender/KyvWidget.h"

namespace Ky {

namespace {

// The model-space tolerance of the polylines the curves become.
constexpr double kCurveTolerance = 0.1;
// Hidden parts show at this fraction of their colour's alpha.
constexpr double kHiddenAlphaScale = 0.2;

void SetGLColor(const ON_Color& color, double alphaScale)
{
    ON_Color c = color;
    if (alphaScale != 1.0) c.SetFractionalAlpha(color.FractionAlpha() * alphaScale);
    glColor4ub(static_cast<GLubyte>(c.Red()), static_cast<GLubyte>(c.Green()), static_cast<GLubyte>(c.Blue()),
               static_cast<GLubyte>(c.Alpha()));
}

}  // namespace

// Never hit nor drawn: it only makes the view count the highlighted geometry in its extent.
class KycHighlightTool::WidgetBox : public KyvWidget {
public:
    explicit WidgetBox(const ON_BoundingBox* box) : KyvWidget(CRect()), m_pBox(box) {}
    bool OnGet3DBox(ON_BoundingBox& box) const override
    {
        box = *m_pBox;
        return true;
    }

private:
    // Not owned. It points at a local of Highlight, so the view must give up the widget before
    // that function returns.
    const ON_BoundingBox* m_pBox;
};

KycHighlightTool::KycHighlightTool()
{
    // With regional picking a press starts a band, and the pick happens on release.
    EnabledRegionalPick(true);
    GetPickFilter()->SetAll(true);
}

KycHighlightTool::~KycHighlightTool() = default;

void KycHighlightTool::AddPoint(const ON_3dPoint& point, const ON_Color& color)
{
    m_points.emplace_back(point, color);
}

void KycHighlightTool::AddPolyline(const std::vector<ON_3dPoint>& polyline, const ON_Color& color)
{
    m_polylines.emplace_back(polyline, color);
}

void KycHighlightTool::AddCurve(const ON_Curve& curve, const ON_Color& color)
{
    // A curve whose conversion throws std::domain_error is left out without notice, and other
    // exceptions pass to the caller. Nothing is stored until the conversion has succeeded.
    try {
        const KyaNurbsCurve nurbs(kCurveTolerance, curve, 1.0);
        AddPolyline(nurbs.GetPolyline(), color);
    } catch (const std::domain_error&) {
    }
}

void KycHighlightTool::AddUVCurve(const ON_Curve& uvCurve, const ON_Surface& surface, const ON_Color& color)
{
    try {
        double ua = 0.0, ub = 0.0, va = 0.0, vb = 0.0, width = 0.0, height = 0.0;
        surface.GetDomain(0, &ua, &ub);
        surface.GetDomain(1, &va, &vb);
        surface.GetSurfaceSize(&width, &height);
        // The model-space tolerance carried into parameter space.
        const double tu = width == 0.0 ? kCurveTolerance : std::fabs(ub - ua) * kCurveTolerance / width;
        // Example: a v domain from 0 to 1 over a height of 50 gives 1 * 0.1 / 50 = 0.002. A zero
        // size would divide by zero, so the model tolerance is then used unchanged.
        const double tv = height == 0.0 ? kCurveTolerance : std::fabs(vb - va) * kCurveTolerance / height;
        // One tolerance has to serve both directions, and the larger is taken. With 0.002 in u and
        // 0.01 in v, the curve is approximated to 0.01, which is coarser in u than the model
        // tolerance asks for.
        const KyaNurbsCurve nurbs(std::max(tu, tv), uvCurve, 1.0);
        std::vector<ON_3dPoint> points;
        points.reserve(nurbs.GetPolyline().size());
        for (const ON_3dPoint& uv : nurbs.GetPolyline()) points.push_back(surface.PointAt(uv.x, uv.y));
        AddPolyline(points, color);
    } catch (const std::domain_error&) {
    }
}

void KycHighlightTool::AddUVPolyline(const std::vector<ON_2dPoint>& uv, const ON_Surface& surface,
                                     const ON_Color& color)
{
    std::vector<ON_3dPoint> points;
    points.reserve(uv.size());
    // The surface is evaluated at the given points only. Between them the result runs straight in
    // model space, so on a curved surface widely spaced points cut across it.
    for (const ON_2dPoint& p : uv) points.push_back(surface.PointAt(p.x, p.y));
    AddPolyline(points, color);
}

void KycHighlightTool::AddPlane(const KyuLimitPlane& plane, const ON_Color& color)
{
    m_planes.emplace_back(plane, color);
}

void KycHighlightTool::Clear()
{
    m_points.clear();
    m_polylines.clear();
    m_planes.clear();
}

bool KycHighlightTool::Highlight(const CString& message)
{
    KyvView* view = GetView();
    if (!view) return false;
    ON_BoundingBox box;
    bool any = false;
    // The first point replaces the content of the box and later ones extend it. Without that
    // distinction the initial state of the box would count as part of the extent.
    auto grow = [&](const ON_3dPoint& p) {
        box.Set(p, any ? TRUE : FALSE);
        any = true;
    };
    for (const auto& point : m_points) grow(point.first);
    for (const auto& polyline : m_polylines)
        for (const ON_3dPoint& p : polyline.first) grow(p);
    for (const auto& entry : m_planes) {
        const KyuLimitPlane& plane = entry.first;
        // The corners lie half a size to each side: a plane of width 10 and height 4 contributes
        // (-5, -2), (5, -2), (5, 2) and (-5, 2) in its own coordinates.
        const double w = plane.Width() / 2, h = plane.Height() / 2;
        for (const ON_3dPoint& p :
             {plane.PointAt(-w, -h), plane.PointAt(w, -h), plane.PointAt(w, h), plane.PointAt(-w, h)})
            grow(p);
    }
    const auto widget = std::make_shared<WidgetBox>(&box);
    // With nothing collected the box was never set, so no widget may report it.
    if (any) view->AddWidget(widget);
    // Declared after the box, so it is destroyed first: the view drops the widget while the box
    // still exists, also when the pick throws.
    struct Remove {
        KyvView* view;
        std::shared_ptr<KyvWidget> widget;
        ~Remove()
        {
            if (widget) view->RemoveWidget(widget);
        }
    } remove{view, any ? widget : nullptr};
    SetGuideMessage(message.GetString());
    return DoModalPick();
}

bool KycHighlightTool::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Return ends the pick as a success here whatever the multi-element setting is, whereas the
    // base class accepts it only for multi-element picks.
    if (m_pump && nChar == VK_RETURN) {
        m_pump->EndNormaly();
        return false;
    }
    return KycPickTool::OnKeyDown(nChar, nRepCnt, nFlags);
}

void KycHighlightTool::DrawGeometry(KyvRenderingContext* rc, double alphaScale) const
{
    rc->SetPointSize(5.0f);
    for (const auto& point : m_points) {
        SetGLColor(point.second, alphaScale);
        rc->DrawPoint(point.first);
    }
    rc->SetLineWidth(3.0f);
    for (const auto& polyline : m_polylines) {
        if (polyline.first.empty()) continue;
        SetGLColor(polyline.second, alphaScale);
        rc->DrawPolyline(polyline.first, boost::none);
        // The vertices are marked as well, in the polyline's colour, which shows how finely a
        // curve was divided.
        for (const ON_3dPoint& p : polyline.first) rc->DrawPoint(p);
    }
    for (const auto& plane : m_planes) {
        SetGLColor(plane.second, alphaScale);
        rc->DrawPlane(plane.first);
    }
    rc->SetLineWidth(1.0f);
}

void KycHighlightTool::OnDraw(KyvRenderingContext* rc)
{
    KycPickTool::OnDraw(rc);
    rc->DisableLighting();
    rc->DisableTexture2D();
    // Hidden parts faintly, then visible parts strongly.
    rc->DisableDepthTest();
    // This pass also covers the visible parts. The second pass then paints over them at full
    // alpha, so the order matters.
    DrawGeometry(rc, kHiddenAlphaScale);
    rc->EnableDepthTest();
    DrawGeometry(rc, 1.0);
}

}  // namespace Ky
