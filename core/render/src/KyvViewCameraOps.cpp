// The camera operations under the mouse and the wheel: rotations, rolls, pan, bird view, zoom and view angle.
#include "kyrender/KyvView.h"

#include <algorithm>
#include <cmath>

#include "HalfTan.h"
#include "kyfoundation/RigidTransform.h"

namespace Ky {

namespace {

ON_Xform Inverse(const ON_Xform& m)
{
    ON_Xform inverse = m;
    inverse.Invert();
    return inverse;
}

// The rotation part only.
ON_3dVector Apply(const ON_Xform& m, const ON_3dVector& v)
{
    return ON_3dVector(m.m_xform[0][0] * v.x + m.m_xform[0][1] * v.y + m.m_xform[0][2] * v.z,
                       m.m_xform[1][0] * v.x + m.m_xform[1][1] * v.y + m.m_xform[1][2] * v.z,
                       m.m_xform[2][0] * v.x + m.m_xform[2][1] * v.y + m.m_xform[2][2] * v.z);
}

ON_3dVector Unit(ON_3dVector v)
{
    v.Unitize();
    return v;
}

// Turns start onto end and leaves centre where it is.
ON_Xform Turn(const ON_3dVector& start, const ON_3dVector& end, const ON_3dPoint& centre)
{
    ON_Xform r;
    r.Rotation(start, end, centre);
    return r;
}

ON_Xform Turn(double angle, const ON_3dVector& axis, const ON_3dPoint& centre)
{
    ON_Xform r;
    r.Rotation(angle, axis, centre);
    return r;
}

using detail::HalfTan;

}  // namespace

bool KyvView::IsSetFocusPoint(ON_3dPoint* out) const
{
    if (!m_pFocusPoint) return false;
    if (out) *out = *m_pFocusPoint;
    return true;
}

// The point that rotations and zoom hold still: the focus point if one is set, otherwise the point
// on the view axis at depth m_dScreenZ, taken back to model space through the current matrix.
ON_3dPoint KyvView::Pivot() const
{
    if (m_pFocusPoint) return *m_pFocusPoint;
    return Inverse(m_modelViewMatrix) * ON_3dPoint(0, 0, m_dScreenZ);
}

// False for an empty viewport as well, so callers can divide by its width and height.
bool KyvView::ClientViewport(CRect& rect) const
{
    return OnCalcViewport(rect, nullptr) && rect.Width() != 0 && rect.Height() != 0;
}

// A drag across the full width or height turns by m_dRotationSpeed radians. The vertical angle is
// negated because client y runs downwards.
bool KyvView::OnRotate3D(const CPoint& from, const CPoint& to)
{
    CRect rect;
    if (!ClientViewport(rect)) return false;
    const double ax = (to.x - from.x) * m_dRotationSpeed / rect.Width();
    const double ay = -(to.y - from.y) * m_dRotationSpeed / rect.Height();
    const double sx = std::sin(ax), sy = std::sin(ay);
    // The direction the eye's z axis is to be turned to. When both sines are large, such as 0.9
    // and 0.9, the root would be taken of 1 - 1.62, so it is held at zero and Unit restores the
    // length.
    const ON_3dVector b = Unit(ON_3dVector(sx, sy, std::sqrt(std::max(0.0, 1.0 - sx * sx - sy * sy))));
    const ON_Xform old = m_modelViewMatrix;
    const ON_Xform inverse = Inverse(old);
    // The turn is applied on the model side of the matrix, so both directions are first carried
    // from eye to model space.
    m_modelViewMatrix = old * Turn(Apply(inverse, ON_3dVector(0, 0, 1)), Apply(inverse, b), Pivot());
    OnCameraChanged(&old, nullptr, nullptr);
    InvalidateRect(nullptr, TRUE);
    return true;
}

// Dropping the horizontal movement leaves a turn about the eye's x axis alone.
bool KyvView::OnRollX(const CPoint& from, const CPoint& to)
{
    return OnRotate3D(from, CPoint(from.x, to.y));
}

bool KyvView::OnRollY(const CPoint& from, const CPoint& to)
{
    return OnRotate3D(from, CPoint(to.x, from.y));
}

bool KyvView::OnRollZ(const CPoint& from, const CPoint& to)
{
    CRect rect;
    if (!ClientViewport(rect)) return false;
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    ON_3dVector u(from.x - cx, from.y - cy, 0), v(to.x - cx, to.y - cy, 0);
    // A cursor exactly on the centre gives no direction to turn from or to.
    if (!u.Unitize() || !v.Unitize()) return false;
    const ON_Xform old = m_modelViewMatrix;
    const ON_Xform inverse = Inverse(old);
    // Turning from v to u looks reversed, but client y runs downwards and mirrors the angle. With
    // this order the model follows the cursor.
    m_modelViewMatrix = old * Turn(Apply(inverse, v), Apply(inverse, u), Pivot());
    OnCameraChanged(&old, nullptr, nullptr);
    InvalidateRect(nullptr, TRUE);
    return true;
}

bool KyvView::OnPan(const CPoint& from, const CPoint& to)
{
    CRect rect;
    if (!ClientViewport(rect)) return false;
    const double w = rect.Width(), h = rect.Height(), aspect = w / h;
    const double dx = to.x - from.x, dy = to.y - from.y;
    ON_3dVector t;
    quaternion q;
    DecomposeMatrixTranslateAfterRotate(m_modelViewMatrix, t, q);
    double moveX, moveY;
    if (m_bPerspective) {
        const double k = 2.0 * HalfTan(m_dViewAngle) * (-(t.z + m_dScreenZ));
        moveX = k * aspect * dx / w;
        moveY = k * dy / h;
    } else {
        // The view is 2 / m_dScale high, so at scale 0.5 a drag of 100 pixels in a viewport 400
        // high moves the model by 4 * 100 / 400 = 1 unit.
        moveX = (2.0 * aspect / m_dScale) * dx / w;
        moveY = (2.0 / m_dScale) * dy / h;
    }
    t.x += moveX;
    t.y -= moveY;
    const ON_Xform old = m_modelViewMatrix;
    ComposeMatrixTranslateAfterRotate(t, q, m_modelViewMatrix);
    OnCameraChanged(&old, nullptr, nullptr);
    InvalidateRect(nullptr, TRUE);
    return true;
}

// Turns about the model's z axis and tilts about the eye's x axis, keeping the z axis upright on
// screen. The pivot is taken once, before the first turn, and the hook is called once for the
// whole sequence.
bool KyvView::OnRoatateBirdView(const CPoint& from, const CPoint& to, bool belowHorizon)
{
    CRect rect;
    if (!ClientViewport(rect)) return false;
    const double ax = (to.x - from.x) * m_dRotationSpeed / rect.Width();
    const double ay = -m_dRotationSpeed * (to.y - from.y) / rect.Height();
    const ON_3dPoint c = Pivot();
    const ON_Xform old = m_modelViewMatrix;
    ON_Xform& m = m_modelViewMatrix;
    ON_3dVector z = Unit(Apply(m, ON_3dVector(0, 0, 1)));
    ON_3dVector p = Unit(ON_3dVector(0, z.y, z.z));
    // First takes out any sideways lean by turning the model's z axis into the eye's vertical
    // plane. Inverse(m) is computed anew in each step because m has changed.
    m = m * Turn(Apply(Inverse(m), z), Apply(Inverse(m), p), c);
    m = m * Turn(ax, ON_3dVector(0, 0, 1), c);
    m = m * Turn(-ay, Apply(Inverse(m), ON_3dVector(1, 0, 0)), c);
    z = Apply(m, ON_3dVector(0, 0, 1));
    // A negative y means the model's z axis points down the screen, so the tilt is taken back to
    // where it is level.
    if (z.y < 0) m = m * Turn(Apply(Inverse(m), Unit(z)), Apply(Inverse(m), Unit(ON_3dVector(z.x, 0, z.z))), c);
    if (!belowHorizon) {
        z = Apply(m, ON_3dVector(0, 0, 1));
        // A negative z means the axis points away from the viewer, which is a view from below; the
        // tilt is brought back to the horizon.
        if (z.z < 0) m = m * Turn(Apply(Inverse(m), Unit(z)), Apply(Inverse(m), Unit(ON_3dVector(z.x, z.y, 0))), c);
    }
    OnCameraChanged(&old, nullptr, nullptr);
    InvalidateRect(nullptr, TRUE);
    return true;
}

bool KyvView::OnZoomByMouseMove(const CPoint& from, const CPoint& to)
{
    CRect rect;
    GetClientRect(&rect);
    if (rect.Width() == 0 || rect.Height() == 0) return false;
    // Dragging up by the full client height zooms in ten times, by half of it about 3.16 times.
    return OnZoom(std::pow(10.0, -static_cast<double>(to.y - from.y) / rect.Height()));
}

bool KyvView::OnZoomByMouseWheel(short zDelta)
{
    // One wheel notch is 120, giving 2^0.2, about 1.15; five notches double the size.
    const bool zoomed = OnZoom(std::pow(2.0, zDelta / 600.0));
    m_bShowFocusPointOnce = true;
    return zoomed;
}

// Changes the scale for parallel mode and the eye distance for perspective mode together. The
// factor divides below, so values near zero are refused.
bool KyvView::OnZoom(double factor)
{
    if (std::fabs(factor) < 1e-12) return false;
    double limit = 0.1;
    ON_BoundingBox box;
    if (OnCalcModelBoundingBox(box) && box.IsValid()) {
        const double diagonal = box.Diagonal().Length();
        // At this lowest scale the visible half height is ten times the scene's diagonal.
        if (diagonal != 0.0) limit = 0.1 / diagonal;
    }
    const ON_Xform old = m_modelViewMatrix;
    const double oldScale = m_dScale;
    m_dScale = std::max(m_dScale * factor, limit);
    const ON_3dPoint c = Pivot();
    const ON_3dPoint eye = Inverse(old) * ON_3dPoint(0, 0, 0);
    // Factor 2 brings an eye 10 units from the pivot to 5 units.
    const ON_3dPoint moved = c + (eye - c) / factor;
    ON_Xform translation;
    translation = ON_Xform::TranslationTransformation(-(moved - eye));
    m_modelViewMatrix = old * translation;
    OnCameraChanged(&old, &oldScale, nullptr);
    InvalidateRect(nullptr, TRUE);
    return true;
}

bool KyvView::OnChangeViewAngleByMouseMove(const CPoint& from, const CPoint& to)
{
    if (!m_bPerspective) return false;
    CRect rect;
    GetClientRect(&rect);
    if (rect.Width() == 0 || rect.Height() == 0) return false;
    const double oldAngle = m_dViewAngle;
    // Dragging down the full client height adds 90 to the angle, within the limits 0.01 and 90.
    const double angle = std::clamp(oldAngle + (to.y - from.y) * 90.0 / rect.Height(), 0.01, 90.0);
    // Moves the plane at m_dScreenZ so that it keeps its apparent size, as Animate does. It needs
    // the old depth and angle, so both members are overwritten only afterwards.
    const double z = HalfTan(oldAngle) * m_dScreenZ / HalfTan(angle);
    ON_3dVector t;
    quaternion q;
    DecomposeMatrixTranslateAfterRotate(m_modelViewMatrix, t, q);
    t.z += z - m_dScreenZ;
    m_dScreenZ = z;
    m_dViewAngle = angle;
    const ON_Xform old = m_modelViewMatrix;
    ComposeMatrixTranslateAfterRotate(t, q, m_modelViewMatrix);
    OnCameraChanged(&old, nullptr, &oldAngle);
    InvalidateRect(nullptr, TRUE);
    return true;
}

void KyvView::RemoveRoll()
{
    ON_3dVector z = Apply(m_modelViewMatrix, ON_3dVector(0, 0, 1));
    z.z = 0;
    // When looking straight along the model's z axis, it has no direction on screen and the roll
    // is left as it is.
    if (!z.Unitize()) return;
    const double a = std::atan2(z.x, z.y);
    // Multiplying on the left turns about the eye's own view axis, so the eye stays in place. An
    // axis pointing right, (1, 0), gives a quarter turn that brings it upright to (0, 1).
    m_modelViewMatrix = Turn(a, ON_3dVector(0, 0, 1), ON_3dPoint(0, 0, 0)) * m_modelViewMatrix;
}

}  // namespace Ky
