// The view's scene hooks: factories, the model and symbol-model passes and the overlays drawn over the model.
#include <GL/glew.h>

#include "kyrender/KyvView.h"

#include <cmath>

#include "kyfoundation/RigidTransform.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymShape.h"
#include "kyrender/KycTool.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvSelectionInfo.h"
#include "kyrender/KyvWidgetHolder.h"
#include "kyrender/KywDocument.h"

namespace Ky {

KyvModelDrawer* KyvView::OnCreateModelDrawer()
{
    return new KyvModelDrawer;
}

KyvModelDrawer* KyvView::OnCreateSymbolModelDrawer()
{
    return new KyvModelDrawer;
}

KyvRenderingContext* KyvView::OnCreateRenderingContext(bool bitmap, int samples)
{
    return new KyvRenderingContext(bitmap, samples, this);
}

KyvWidgetHolder* KyvView::OnCreateWidgetHolder()
{
    return new KyvWidgetHolder(CRect());
}

boost::intrusive_ptr<KymModel> KyvView::OnCreateSymbolModel() const
{
    // A frame titled "Part" gives "Part Symbol Model"; without a parent frame the title stays
    // empty and the name starts with the blank.
    boost::intrusive_ptr<KymModel> model = KymModel::CreateModel();
    CString title;
    if (CFrameWnd* frame = GetParentFrame()) frame->GetWindowText(title);
    model->SetName(std::wstring(title.GetString()) + L" Symbol Model");
    return model;
}

boost::intrusive_ptr<KymModel> KyvView::OnGetModel() const
{
    const KywDocument* document = GetKywDocument();
    // Null without a document; OnDrawModel and OnIsDrawTarget both allow for it.
    return document ? document->GetKymModel() : nullptr;
}

bool KyvView::OnIsDrawTarget(KymModel* model) const
{
    // Null is refused first, because without a document OnGetModel is null as well and the two
    // would compare equal.
    return model && model == OnGetModel().get();
}

bool KyvView::OnIsSymbolDrawTarget(KymModel* model) const
{
    return model && model == m_pSymbolModel.get();
}

void KyvView::OnPreDrawModel(KyvRenderingContext*, KyvPickOperation*) const {}

void KyvView::OnPostDrawModel(KyvRenderingContext*, KyvPickOperation*) const {}

void KyvView::OnPreDrawSymbolModel(KyvRenderingContext*, KyvPickOperation*) const {}

void KyvView::OnPostDrawSymbolModel(KyvRenderingContext*, KyvPickOperation*) const {}

// Serves painting and picking alike: PickElements calls it with its own operation as `pick`. Light
// and material are set up on each pass, so it does not rely on what was drawn before.
void KyvView::OnDrawModel(KyvRenderingContext* rc, KyvPickOperation* pick) const
{
    rc->SetupDefaultLight();
    rc->SetupDefaultMaterial();
    rc->EnableLighting();
    // Without a document model there is nothing to draw.
    if (const boost::intrusive_ptr<KymModel> model = OnGetModel()) m_pModelDrawer->Draw(model, rc, pick);
}

void KyvView::OnDrawSymbolModel(KyvRenderingContext* rc, KyvPickOperation* pick) const
{
    if (!m_pSymbolModelDrawer || !m_pSymbolModel) return;
    rc->SetupDefaultLight();
    rc->SetupDefaultMaterial();
    rc->EnableLighting();
    m_pSymbolModelDrawer->Draw(m_pSymbolModel, rc, pick);
}

bool KyvView::OnDrawTool(KyvRenderingContext* rc) const
{
    if (m_pCurrentTool) m_pCurrentTool->OnDraw(rc);
    return true;
}

bool KyvView::OnDrawWidget(KyvRenderingContext* rc) const
{
    if (m_pWidgetHolder) m_pWidgetHolder->OnDraw(rc);
    return true;
}

// Draws a cross at the point during a zoom or turning drag, or for a single draw when
// m_bShowFocusPointOnce is set. Panning and view angle drags do not show it.
bool KyvView::OnDrawFocusPoint(KyvRenderingContext* rc, const ON_3dPoint& point) const
{
    const bool tracking = m_bNowViewTracking &&
                          (m_eTrackMode == TRACK_ZOOM || m_eTrackMode == TRACK_ROTATE || m_eTrackMode == TRACK_ROLL_X ||
                           m_eTrackMode == TRACK_ROLL_Y || m_eTrackMode == TRACK_ROLL_Z ||
                           m_eTrackMode == TRACK_BIRD_VIEW || m_eTrackMode == TRACK_BIRD_VIEW_FREE);
    if (!m_bShowFocusPointOnce && !tracking) return true;
    // Used up by this draw, even if a drag would have shown the cross anyway.
    m_bShowFocusPointOnce = false;
    rc->DisableLighting();
    // Without the depth test the cross stays visible when the model lies in front of the point.
    rc->DisableDepthTest();
    glLineWidth(5.0f);
    std::vector<CPoint> screen;
    rc->CalcWorldToScreen(std::vector<ON_3dPoint>{point}, screen);
    rc->SetColor(ON_Color(255, 255, 0, 255));
    if (!screen.empty()) rc->DrawScreenCrossPoint(screen.front(), 20, {});
    glLineWidth(1.0f);
    // Depth test and lighting are switched on at the end, whatever their state was on entry.
    rc->EnableDepthTest();
    rc->EnableLighting();
    return true;
}

bool KyvView::OnDrawHUD(KyvRenderingContext* rc) const
{
    return OnDrawAxis(rc);
}

// Projects the world origin and three axis ends, then draws them as screen lines, points and
// letters. The axis length follows the zoom, so the axes keep roughly the same size on the screen.
bool KyvView::OnDrawAxis(KyvRenderingContext* rc) const
{
    if (!m_bVisibleXYZAxis) return true;
    double length;
    if (m_bPerspective) {
        ON_3dVector t;
        quaternion q;
        DecomposeMatrixTranslateAfterRotate(m_modelViewMatrix, t, q);
        // A tenth of the view's height at the depth of the origin. With a view angle of 90 degrees
        // and the origin 10 away, the height is 2 · 10 · tan 45° = 20 and the length 2.
        length = 0.1 * (2.0 * std::fabs(t.z) * std::tan(m_dViewAngle * ON_PI / 180.0 * 0.5));
    } else {
        // The length times m_dScale stays 0.2: a scale of 0.5 gives 0.4.
        length = 0.1 * (2.0 / m_dScale);
    }
    std::vector<ON_3dPoint> view;
    rc->CalcWorldToViewVolume(
        {ON_3dPoint(0, 0, 0), ON_3dPoint(length, 0, 0), ON_3dPoint(0, length, 0), ON_3dPoint(0, 0, length)}, view);
    if (view.size() != 4) return true;
    const ON_3dPoint o = view[0];
    if (m_bPerspective) {
        // With the origin itself outside the depth range there is no inner point to cut the axes
        // from, so none are drawn.
        if (std::fabs(o.z) > 1.0) return true;
        for (int i = 1; i < 4; ++i) {
            ON_3dPoint& p = view[i];
            if (std::fabs(p.z) > 1.0) {
                const double bound = p.z > 0 ? 1.0 : -1.0;
                // Cuts the axis where it leaves the depth range. From o.z = 0.5 to p.z = 1.5 the
                // bound is 1, tau is 0.5 and the end moves to the midpoint. The divisor cannot be
                // zero, as o.z lies within ±1 and p.z outside.
                const double tau = (bound - o.z) / (p.z - o.z);
                p = o + tau * (p - o);
            }
        }
    }
    const CRect& vp = rc->GetViewport();
    std::vector<CPoint> px;
    // Maps -1..1 to the viewport, with y turned over because pixels count downwards. In a viewport
    // of 800 × 600 at (0, 0), the point (0, 0.5) lands on pixel (400, 150). The order stays
    // origin, X, Y, Z, which the indices below rely on.
    for (const ON_3dPoint& p : view)
        px.emplace_back(static_cast<int>(std::lround(((p.x + 1) * vp.right + (1 - p.x) * vp.left) * 0.5)),
                        static_cast<int>(std::lround(((p.y + 1) * vp.top + (1 - p.y) * vp.bottom) * 0.5)));
    const float label[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    rc->DrawScreenText(L"X", px[1].x, px[1].y, label, false, nullptr);
    rc->DrawScreenText(L"Y", px[2].x, px[2].y, label, false, nullptr);
    rc->DrawScreenText(L"Z", px[3].x, px[3].y, label, false, nullptr);
    rc->DisableTexture2D();
    glLineWidth(1.0f);
    rc->DrawScreenLines({{px[0], px[1]}, {px[0], px[2]}, {px[0], px[3]}},
                        {vector4(1, 0, 0, 0.5f), vector4(0, 1, 0, 0.5f), vector4(0, 0, 1, 0.5f)}, nullptr);
    glPointSize(3.0f);
    rc->DrawScreenPoints({px[0], px[1], px[2], px[3]},
                         {vector4(1, 1, 1, 1), vector4(1, 0, 0, 1), vector4(0, 1, 0, 1), vector4(0, 0, 1, 1)});
    return true;
}

// The model that owns the element decides which drawer marks it. An element that is gone, or
// belongs to neither of the view's models, is passed over silently.
void KyvView::DrawSelectedElement(const KyvSelectionInfo& info, const ON_Color& color, KyvRenderingContext* rc, bool b1,
                                  bool b2) const
{
    const boost::intrusive_ptr<KymShape> element = info.GetElement();
    KymModel* model = element ? element->GetModel() : nullptr;
    if (OnIsDrawTarget(model))
        m_pModelDrawer->DrawSelectedElement(info, color, rc, b1, b2);
    else if (OnIsSymbolDrawTarget(model) && m_pSymbolModelDrawer)
        m_pSymbolModelDrawer->DrawSelectedElement(info, color, rc, b1, b2);
}

}  // namespace Ky
