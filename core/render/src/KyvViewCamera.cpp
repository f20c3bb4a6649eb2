// The view's camera: projection and depth range, projector, fitting, standard directions and animation.
#include "kyrender/KyvView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "HalfTan.h"
#include "kyfoundation/Box3D.h"
#include "kyfoundation/CylinderCoordinate.h"
#include "kyfoundation/Line3D.h"
#include "kyfoundation/ParallelPolicy.h"
#include "kyfoundation/RigidTransform.h"
#include "kyfoundation/XformBuilders.h"
#include "kymodel/KyaVisitors.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymShape.h"
#include "kyrender/KycTool.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvWidgetHolder.h"
#include "kywin32/Timing.h"

namespace Ky {

namespace {

// Handed to Parallel::Worth together with the point count, so that CalcFitParam starts threads
// only for point sets where that pays.
constexpr std::size_t kParallelFrom = 257;

// Stands in when no valid bounding box is available, so that the depth range, the fit and the
// screen depth still have an extent to work with.
const ON_BoundingBox kUnitBox(ON_3dPoint(-1, -1, -1), ON_3dPoint(1, 1, 1));

// The three low bits of i choose max or min for x, y and z: i = 5 (binary 101) gives max.x, min.y,
// max.z. Points already in the vector are kept.
void AppendCorners(const ON_BoundingBox& box, std::vector<ON_3fPoint>& points)
{
    for (int i = 0; i < 8; ++i) {
        const ON_3dPoint p((i & 1) ? box.m_max.x : box.m_min.x, (i & 2) ? box.m_max.y : box.m_min.y,
                           (i & 4) ? box.m_max.z : box.m_min.z);
        points.emplace_back(p);
    }
}

ON_BoundingBox Transformed(const ON_Xform& xform, const ON_BoundingBox& box)
{
    const Box3D result = TransformBox(xform, Box3D(box));
    return ON_BoundingBox(result.m_min, result.m_max);
}

using detail::HalfTan;

}  // namespace

// Looks up the right and up axes for direction numbers 0 to 14; any other number returns false and
// leaves both outputs unwritten.
bool GetViewDirectionAxes(int direction, ON_3dVector& right, ON_3dVector& up)
{
    if (direction < 0 || direction > 14) return false;
    // These lengths make the oblique rows orthonormal. In row 6, up has the squared length 1/6 +
    // 1/6 + 2/3 = 1, and its dot product with right is h*s - h*s = 0.
    const double h = std::sqrt(0.5), s = std::sqrt(1.0 / 6.0), t = std::sqrt(2.0 / 3.0);
    static const double table[15][6] = {
        {1, 0, 0, 0, 1, 0},    {0, 1, 0, 1, 0, 0},    {0, 1, 0, 0, 0, 1},    {0, 0, 1, 0, 1, 0},  {0, 0, 1, 1, 0, 0},
        {1, 0, 0, 0, 0, 1},    {-h, h, 0, -s, -s, t}, {h, -h, 0, -s, -s, t}, {h, -h, 0, s, s, t}, {-h, -h, 0, s, -s, t},
        {-h, h, 0, -s, -s, t}, {h, h, 0, -s, s, t},   {1, 0, 0, 0, -1, 0},   {0, -1, 0, 0, 0, 1}, {-1, 0, 0, 0, 0, 1}};
    const double* row = table[direction];
    right = ON_3dVector(row[0], row[1], row[2]);
    up = ON_3dVector(row[3], row[4], row[5]);
    return true;
}

// Gathers the boxes of visible shapes, which may depend on the view. Hidden instances and all
// shapes return false, visible instances and other objects return true. The callers read the
// result from the box they gave to the constructor.
bool BoundingBoxCalculatorForScreenZ::Visit(boost::intrusive_ptr<KymObject> object)
{
    if (auto* instance = dynamic_cast<KymInstance*>(object.get())) return instance->IsVisible();
    if (auto* shape = dynamic_cast<KymShape*>(object.get())) {
        if (shape->IsVisible()) {
            ON_BoundingBox box;
            if (shape->CalcBoundingBoxForCalcScreenZ(box, m_pView)) m_box.Union(box);
        }
        return false;
    }
    return true;
}

// Hook with an empty default. Each pointer carries the old value of a part that changed, and null
// means that part was not touched. The setters call it after storing the new value, so an override
// finds the new camera in the members.
void KyvView::OnCameraChanged(const ON_Xform*, const double*, const double*) {}

void KyvView::SetModelViewMatrix(const ON_Xform& modelView)
{
    const ON_Xform old = m_modelViewMatrix;
    m_modelViewMatrix = modelView;
    OnCameraChanged(&old, nullptr, nullptr);
}

void KyvView::SetScale(double scale)
{
    const double old = m_dScale;
    m_dScale = scale;
    OnCameraChanged(nullptr, &old, nullptr);
}

void KyvView::SetViewAngle(double angle)
{
    const double old = m_dViewAngle;
    m_dViewAngle = angle;
    OnCameraChanged(nullptr, nullptr, &old);
}

// A call that does not change the mode returns at once and does not fit, even when fit is true.
void KyvView::SetPerspectiveMode(bool perspective, bool fit)
{
    if (perspective == m_bPerspective) return;
    m_bPerspective = perspective;
    if (fit) {
        const std::uint64_t time = m_nAnimateTime;
        // With a zero duration Animate makes a single pass that goes straight to the target. This
        // still runs the camera hook, an immediate redraw and ReCalcScreenZ, which the
        // non-animated branch of Fit does not do.
        m_nAnimateTime = 0;
        Fit(true, 0.03, boost::none);
        m_nAnimateTime = time;
    }
}

// Unites the boxes of the model, the symbol model, the widgets and the current tool. Without a
// model it returns false and leaves box as it was, even if the other sources have something to
// show. It also returns false when no source supplied a box.
bool KyvView::OnCalcModelBoundingBox(ON_BoundingBox& box) const
{
    const boost::intrusive_ptr<KymModel> model = OnGetModel();
    if (!model) return false;
    box.Destroy();
    bool any = false;
    ON_BoundingBox part;
    if (model->GetBoundingBox(part, true, true)) {
        box.Union(part);
        any = true;
    }
    if (m_pSymbolModel) {
        part.Destroy();
        if (m_pSymbolModel->GetBoundingBox(part, true, true)) {
            box.Union(part);
            any = true;
        }
    }
    if (m_pWidgetHolder) {
        part.Destroy();
        if (m_pWidgetHolder->OnGet3DBox(part)) {
            box.Union(part);
            any = true;
        }
    }
    if (m_pCurrentTool) {
        ON_BoundingBox out;
        // The tool receives the box gathered so far, so its own extent may depend on the rest;
        // that is why it is asked last.
        if (m_pCurrentTool->OnCalcBoundingBox(box, out)) {
            box.Union(out);
            any = true;
        }
    }
    return any;
}

// Point counterpart of OnCalcModelBoundingBox for fitting by points. It carries on without a
// model, and the vector may stay empty. Widgets and the tool contribute the eight corners of their
// boxes.
void KyvView::OnGetModelBoundingPoints(std::vector<ON_3fPoint>& points) const
{
    if (const boost::intrusive_ptr<KymModel> model = OnGetModel()) {
        KyaBoundingPointsCollectVisitor visitor;
        model->Traverse(visitor);
        // This assignment replaces what the vector held, so the model has to come before the
        // sources that append.
        points = visitor.GetPoints();
    }
    if (m_pSymbolModel) {
        KyaBoundingPointsCollectVisitor visitor;
        m_pSymbolModel->Traverse(visitor);
        points.insert(points.end(), visitor.GetPoints().begin(), visitor.GetPoints().end());
    }
    if (m_pWidgetHolder) {
        ON_BoundingBox box;
        if (m_pWidgetHolder->OnGet3DBox(box)) AppendCorners(box, points);
    }
    if (m_pCurrentTool) {
        ON_BoundingBox out;
        // The tool is given an empty box here, not the extent gathered so far as in
        // OnCalcModelBoundingBox.
        if (m_pCurrentTool->OnCalcBoundingBox(ON_BoundingBox(), out)) AppendCorners(out, points);
    }
}

// Feeds the depth range in OnCalcProjectionParams. FitBox asks OnCalcModelBoundingBox directly, so
// a change here affects clipping but not fitting.
bool KyvView::OnCalcViewVolumeBoundingBox(ON_BoundingBox& box) const
{
    return OnCalcModelBoundingBox(box);
}

// With a bitmap the viewport is the bitmap's size, otherwise the client area. If the bitmap cannot
// be queried, rect is still filled with the client area but the result is false.
bool KyvView::OnCalcViewport(CRect& rect, CBitmap* bitmap) const
{
    if (bitmap) {
        BITMAP info{};
        if (bitmap->GetObject(sizeof(info), &info)) {
            rect = CRect(0, 0, info.bmWidth, info.bmHeight);
            return true;
        }
        GetClientRect(&rect);
        return false;
    }
    GetClientRect(&rect);
    return true;
}

// A perspective frustum needs a positive near distance and a far distance beyond it. A range of -3
// to 5 becomes 0.01 to 5, and a range wholly behind the eye, -3 to -1, becomes 0.01 to 0.02.
void KyvView::OnAdjustNearFar(double& nearValue, double& farValue) const
{
    nearValue = std::max(nearValue, 0.01);
    farValue = std::max(farValue, nearValue + 0.01);
}

// Derives the sides and depth range of the view volume from the scene box in eye space. An empty
// viewport returns false before any output is written, which also keeps the aspect division valid.
bool KyvView::OnCalcProjectionParams(const ON_Xform& modelView, double& left, double& right, double& bottom,
                                     double& top, double& nearValue, double& farValue, const CRect& viewport) const
{
    if (viewport.Width() == 0 || viewport.Height() == 0) return false;
    const double aspect = static_cast<double>(viewport.Width()) / viewport.Height();
    ON_BoundingBox box;
    if (!OnCalcViewVolumeBoundingBox(box) || !box.IsValid()) box = kUnitBox;
    if (m_pSymbolModel) {
        BoundingBoxCalculatorForScreenZ calculator(this, box);
        m_pSymbolModel->Traverse(calculator);
    }
    const ON_BoundingBox view = Transformed(modelView, box);
    // The eye looks along -z, so the nearest point has the largest z. For z from -10 to -4 this
    // gives 3.99 and 10.01, which the 2% margin below widens to about 3.87 and 10.13. The fixed
    // 0.01 keeps the range from collapsing when the box is flat in depth.
    nearValue = -view.m_max.z - 0.01;
    farValue = -view.m_min.z + 0.01;
    const double d = 0.02 * (farValue - nearValue);
    nearValue -= d;
    farValue += d;
    if (!m_bPerspective) {
        // In parallel mode the half height is 1 / m_dScale. Scale 0.5 in a viewport twice as wide
        // as high gives -4 to 4 across and -2 to 2 up. Perspective mode does not use the scale at
        // all.
        left = -aspect / m_dScale;
        right = aspect / m_dScale;
        bottom = -1.0 / m_dScale;
        top = 1.0 / m_dScale;
    } else {
        // Has to run before the sides are computed, because they are proportional to the near
        // distance.
        OnAdjustNearFar(nearValue, farValue);
        // h is the half height of the view per unit of depth, so the half height on the near plane
        // is nearValue * h.
        const double h = HalfTan(m_dViewAngle);
        left = -nearValue * h * aspect;
        right = nearValue * h * aspect;
        bottom = -nearValue * h;
        top = nearValue * h;
    }
    return true;
}

// Unlike GetProjector, this leaves the model view alone, so in parallel mode the depth range may
// start behind the eye.
bool KyvView::OnCalcProjectionMatrix(const ON_Xform& modelView, ON_Xform& projection, const CRect& viewport) const
{
    double l, r, b, t, n, f;
    if (!OnCalcProjectionParams(modelView, l, r, b, t, n, f, viewport)) return false;
    projection = m_bPerspective ? FrustumMatrix(l, r, b, t, n, f) : OrthoMatrix(l, r, b, t, n, f);
    return true;
}

// Returns a matching pair of matrices. In parallel mode modelView may be moved along the view axis
// relative to m_modelViewMatrix, so callers must use both outputs together. modelView is already
// written when the result is false.
bool KyvView::GetProjector(ON_Xform& modelView, ON_Xform& projection, double& nearValue, double& farValue,
                           const CRect* viewport) const
{
    modelView = m_modelViewMatrix;
    CRect rect;
    if (viewport)
        rect = *viewport;
    else if (!OnCalcViewport(rect, nullptr))
        return false;
    double l, r, b, t;
    if (!OnCalcProjectionParams(modelView, l, r, b, t, nearValue, farValue, rect)) return false;
    if (m_bPerspective) {
        projection = FrustumMatrix(l, r, b, t, nearValue, farValue);
        return true;
    }
    if (nearValue < 0.0) {
        // The camera moves back so that callers always get a positive near distance.
        const double shift = 0.001 - nearValue;
        // Moving along the view axis does not change a parallel image. A range of -4 to 6 gives a
        // shift of 4.001 and becomes 0.001 to 10.001, with the same depth of 10.
        modelView.m_xform[2][3] -= shift;
        farValue += shift;
        nearValue = 0.001;
    }
    projection = OrthoMatrix(l, r, b, t, nearValue, farValue);
    return true;
}

RECT KyvView::GetViewportRect() const
{
    CRect client(0, 0, 0, 0);
    GetClientRect(&client);
    return client;
}

bool KyvView::GetViewProjector(ON_Xform& modelView, ON_Xform& projection, double& nearValue, double& farValue) const
{
    return GetProjector(modelView, projection, nearValue, farValue, nullptr);
}

// Sets m_dScreenZ to the eye-space z of the scene's centre, negative when the centre lies ahead of
// the eye. Pivot and the view angle changes depend on it, and it reads m_modelViewMatrix, so the
// matrix must be final before this is called.
void KyvView::ReCalcScreenZ()
{
    ON_BoundingBox box;
    if (!OnCalcModelBoundingBox(box) || !box.IsValid()) box = kUnitBox;
    if (m_pSymbolModel) {
        BoundingBoxCalculatorForScreenZ calculator(this, box);
        m_pSymbolModel->Traverse(calculator);
    }
    m_dScreenZ = Transformed(m_modelViewMatrix, box).Center().z;
}

// Keeps the rotation of current and finds the translation, and in parallel mode the scale, that
// bring all points into view. The vector is used as working space and its points are overwritten.
// On false, out and scale are not written. A given aspect replaces the viewport's, but the
// viewport must still be non-empty.
bool KyvView::CalcFitParam(std::vector<ON_3fPoint>&& points, const ON_Xform& current, ON_Xform& out, double& scale,
                           const boost::optional<double>& aspect) const
{
    if (points.empty()) return false;
    CRect viewport;
    if (!OnCalcViewport(viewport, nullptr) || viewport.Width() == 0 || viewport.Height() == 0) return false;
    const double a = aspect ? *aspect : static_cast<double>(viewport.Width()) / viewport.Height();
    ON_Xform m = current;
    // The points are only rotated, so the translation found below can replace the old one outright
    // instead of being added to it.
    m.m_xform[0][3] = m.m_xform[1][3] = m.m_xform[2][3] = 0.0;
    const long long count = static_cast<long long>(points.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(points.size(), kParallelFrom))
    for (long long i = 0; i < count; ++i) points[i] = ON_3fPoint(m * ON_3dPoint(points[i]));
    if (!m_bPerspective) {
        ON_BoundingBox box;
        // The first point must start the box, because an empty box is not valid yet; the later
        // ones grow it.
        for (const ON_3fPoint& p : points) box.Set(ON_3dPoint(p), box.IsValid() ? TRUE : FALSE);
        const ON_3dPoint centre = box.Center();
        out = current;
        out.m_xform[0][3] = -centre.x;
        out.m_xform[1][3] = -centre.y;
        // The centre of the points lands on the eye itself, so about half the scene lies behind
        // the eye plane. In parallel mode that is allowed, and GetProjector makes up for it with
        // its shift.
        out.m_xform[2][3] = -centre.z;
        const double height = box.m_max.y - box.m_min.y, width = box.m_max.x - box.m_min.x;
        // The tighter direction decides. A box 4 wide and 1 high at aspect 2 gives min(2, 1) = 1,
        // where the visible width 2 * a / scale is exactly 4. The floor of 0.05 keeps a flat or
        // single-point set from giving an infinite scale.
        scale = std::min(2.0 / std::max(0.05, height), 2.0 * a / std::max(0.05, width));
        return true;
    }
    const double h = HalfTan(m_dViewAngle);
    // Side planes of the frustum: normals in the (z, x) and (z, y) planes, the extreme point for each.
    const ON_2dVector normals[4] = {{-h * a, -1}, {-h * a, 1}, {-h, -1}, {-h, 1}};
    ON_2dPoint extremes[4];
    for (int k = 0; k < 4; ++k) {
        const bool zx = k < 2;
        double best = std::numeric_limits<double>::infinity();
        ON_2dPoint found;
        std::mutex merge;
#pragma omp parallel if (Ky::Parallel::Worth(points.size(), kParallelFrom))
        {
            // Each thread searches its own share without locking. A thread that gets no points
            // keeps infinity and therefore cannot win the merge.
            double localBest = std::numeric_limits<double>::infinity();
            ON_2dPoint local;
#pragma omp for schedule(static)
            for (long long i = 0; i < count; ++i) {
                const ON_2dPoint q(points[i].z, zx ? points[i].x : points[i].y);
                const double dot = q.x * normals[k].x + q.y * normals[k].y;
                // Which of several equal points is kept may depend on the threads, but they all
                // lie on the same side plane, so the apex comes out the same.
                if (dot < localBest) {
                    localBest = dot;
                    local = q;
                }
            }
            // best and found are shared by the threads, so each one merges its result under the
            // lock, once per plane.
            std::lock_guard<std::mutex> lock(merge);
            if (localBest < best) {
                best = localBest;
                found = local;
            }
        }
        extremes[k] = found;
    }
    // The apex where the two lines through the extreme points (perpendicular to their normals) meet.
    auto apex = [&](int i, int j) {
        const ON_2dVector d1(-normals[i].y, normals[i].x), d2(-normals[j].y, normals[j].x);
        const ON_2dVector w = extremes[j] - extremes[i];
        // For both pairs this works out to twice the slope, 2 * h * a or 2 * h, so the lines meet
        // as long as the view angle gives a non-zero slope.
        const double det = d1.x * (-d2.y) - d1.y * (-d2.x);
        const double s = (w.x * (-d2.y) - w.y * (-d2.x)) / det;
        // With slope 1 and extreme points (z, x) of (0, 2) and (0, -2), det is 4 / 2 = 2, s is 2
        // and the apex is (2, 0): an eye two units in front sees both points exactly on its side
        // planes.
        return extremes[i] + s * d1;
    };
    const ON_2dPoint zx = apex(0, 1), zy = apex(2, 3);
    out = current;
    out.m_xform[0][3] = -zx.y;
    out.m_xform[1][3] = -zy.y;
    // The first coordinate of each apex is its z. The eye takes the larger one, the position
    // further back, since stepping back keeps points inside the other pair of planes while
    // stepping forward could cut them off.
    out.m_xform[2][3] = -std::max(zx.x, zy.x);
    // Perspective size comes from distance alone, so the scale passes through unchanged.
    scale = m_dScale;
    return true;
}

// Eight corners are enough, because a box lies inside a convex view volume whenever its corners
// do.
bool KyvView::CalcFitParam(const ON_BoundingBox& box, const ON_Xform& current, ON_Xform& out, double& scale,
                           const boost::optional<double>& aspect) const
{
    std::vector<ON_3fPoint> corners;
    AppendCorners(box, corners);
    return CalcFitParam(std::move(corners), current, out, scale, aspect);
}

// Each side moves out by margin times the extent of its own axis: at 0.03, an extent of 10 gains
// 0.3 at each end, while a flat axis stays flat.
ON_BoundingBox KyvView::FitBox(double margin) const
{
    ON_BoundingBox box;
    if (!OnCalcModelBoundingBox(box) || !box.IsValid()) box = kUnitBox;
    if (margin != 0.0) {
        // Taken before either corner moves; otherwise the shift of m_max would include the growth
        // already given to m_min.
        const ON_3dVector diagonal = box.Diagonal();
        box.m_min -= margin * diagonal;
        box.m_max += margin * diagonal;
    }
    return box;
}

// Pushes the points away from the centre of their box by one distance for all axes. For an extent
// of 3 x 4 x 0 and margin 0.03 that is 0.15. A coordinate equal to the centre's stays. There is no
// unit box fallback here, so an empty result makes CalcFitParam fail.
std::vector<ON_3fPoint> KyvView::FitPoints(double margin) const
{
    std::vector<ON_3fPoint> points;
    OnGetModelBoundingPoints(points);
    if (margin != 0.0 && !points.empty()) {
        ON_BoundingBox box;
        for (const ON_3fPoint& p : points) box.Set(ON_3dPoint(p), box.IsValid() ? TRUE : FALSE);
        const ON_3dPoint centre = box.Center();
        const double d = std::fabs(margin * box.Diagonal().Length());
        for (ON_3fPoint& p : points) {
            for (int k = 0; k < 3; ++k) {
                const double offset = p[k] - centre[k];
                if (offset > 0)
                    p[k] = static_cast<float>(p[k] + d);
                else if (offset < 0)
                    p[k] = static_cast<float>(p[k] - d);
            }
        }
    }
    return points;
}

// Fits the scene while keeping the present rotation. A false result leaves the camera untouched.
bool KyvView::Fit(bool animate, double margin, const boost::optional<double>& aspect)
{
    ON_Xform target;
    double scale = m_dScale;
    if (m_bFitByPoints) {
        if (!CalcFitParam(FitPoints(margin), m_modelViewMatrix, target, scale, boost::none)) return false;
    } else if (!CalcFitParam(FitBox(margin), m_modelViewMatrix, target, scale, aspect)) {
        return false;
    }
    if (animate) {
        Animate(m_modelViewMatrix, m_dScale, m_dViewAngle, target, scale, m_dViewAngle);
        ReCalcScreenZ();
    } else {
        m_modelViewMatrix = target;
        m_dScale = scale;
        InvalidateRect(nullptr, TRUE);
    }
    return true;
}

bool KyvView::ChangeViewDirection(EViewDirection direction)
{
    ON_3dVector right, up;
    // Negative values are refused as well as those above the table.
    if (!GetViewDirectionAxes(static_cast<int>(direction), right, up)) return false;
    return ChangeViewDirection(right, up);
}

// Looks against the cross product of right and up, refitting with a 3% margin. For right (1, 0, 0)
// and up (0, 0, 1) the product is (0, -1, 0), so the eye looks along +y. The two axes must not be
// parallel, or they span no view plane.
bool KyvView::ChangeViewDirection(const ON_3dVector& right, const ON_3dVector& up)
{
    ON_Xform rotation = OrthoNormalMatrix(right, up, ON_CrossProduct(right, up));
    // The axes describe the eye in model space, while the fit expects a matrix from model to eye
    // space, hence the inversion.
    rotation.Invert();
    ON_Xform target;
    double scale = 1.0;
    if (m_bFitByPoints) {
        if (!CalcFitParam(FitPoints(0.03), rotation, target, scale, boost::none)) return false;
    } else if (!CalcFitParam(FitBox(0.03), rotation, target, scale, boost::none)) {
        return false;
    }
    Animate(m_modelViewMatrix, m_dScale, m_dViewAngle, target, scale, m_dViewAngle);
    ReCalcScreenZ();
    return true;
}

bool KyvView::ChangeViewDirection(const ON_Xform& modelView, double scale, double viewAngle)
{
    Animate(m_modelViewMatrix, m_dScale, m_dViewAngle, modelView, scale, viewAngle);
    ReCalcScreenZ();
    return true;
}

// Reports only the parts that differ from the given old values and makes no call when nothing
// changed. The comparison is exact, without a tolerance.
void KyvView::CallCameraHook(const ON_Xform& oldModelView, double oldScale, double oldAngle)
{
    const bool matrix = oldModelView.Compare(m_modelViewMatrix) != 0;
    const bool scale = oldScale != m_dScale;
    const bool angle = oldAngle != m_dViewAngle;
    if (!matrix && !scale && !angle) return;
    OnCameraChanged(matrix ? &oldModelView : nullptr, scale ? &oldScale : nullptr, angle ? &oldAngle : nullptr);
}

// Moves the camera within the calling thread and returns only when m_nAnimateTime has passed.
// Progress follows the clock, so slow redraws give fewer frames, not a longer animation.
void KyvView::Animate(const ON_Xform& from, double fromScale, double fromAngle, const ON_Xform& to, double toScale,
                      double toAngle)
{
    if (IsScreenLocked()) {
        m_modelViewMatrix = to;
        m_dScale = toScale;
        m_dViewAngle = toAngle;
        CallCameraHook(from, fromScale, fromAngle);
        return;
    }
    const DWORD t0 = timeGetTime();
    ON_3dVector t0v, t1v;
    quaternion q0, q1;
    // In this decomposition the translation is minus the eye position. The callers pass
    // m_modelViewMatrix itself as from, so everything needed from it must be read before the loop
    // writes that matrix.
    DecomposeMatrixRotateAfterTranslate(from, t0v, q0);
    DecomposeMatrixRotateAfterTranslate(to, t1v, q1);
    auto eyeAndDir = [](const ON_Xform& m, ON_3dPoint& eye, ON_3dVector& dir) {
        ON_Xform inverse = m;
        inverse.Invert();
        // The eye is the point that the matrix sends to the origin, and the view direction is what
        // it turns into -z.
        eye = inverse * ON_3dPoint(0, 0, 0);
        dir = inverse * ON_3dPoint(0, 0, -1) - eye;
    };
    ON_3dPoint e0, e1;
    ON_3dVector d0, d1;
    eyeAndDir(from, e0, d0);
    eyeAndDir(to, e1, d1);
    Line3D l0(e0, d0), l1(e1, d1);
    // Parallel sight lines have no unique common perpendicular. Taking the directions slightly
    // inside the rotation, at 0.001 and 0.999, gives a turn to the opposite side an axis after
    // all. If the directions do not change, the lines stay parallel and the eye travels straight.
    if (l0.IsParallel(l1)) {
        quaternion qa, qb;
        Interpol(0.001, q0, q1, qa);
        Interpol(0.999, q0, q1, qb);
        ON_Xform ma, mb;
        ComposeMatrixRotateAfterTranslate(t0v, qa, ma);
        ComposeMatrixRotateAfterTranslate(t1v, qb, mb);
        ON_3dPoint ea, eb;
        ON_3dVector da, db;
        eyeAndDir(ma, ea, da);
        eyeAndDir(mb, eb, db);
        l0 = Line3D(e0, da);
        l1 = Line3D(e1, db);
    }
    std::unique_ptr<CylinderCoordinate> cylinder;
    CylinderCoordinate::Coord c0{}, c1{};
    Line3D perpendicular;
    // The common perpendicular becomes the axis of a cylinder around which the eye swings. For two
    // eyes at radius 10 and a quarter turn apart, the halfway point stays at radius 10, where a
    // straight path would cut in to about 7.07.
    if (!l0.IsParallel(l1) && l0.CreateBothPrpLine(l1, perpendicular)) {
        cylinder = std::make_unique<CylinderCoordinate>(perpendicular, -d1);
        cylinder->Convert(e0, c0);
        cylinder->Convert(e1, c1);
    }
    DWORD elapsed = 0;
    do {
        // Unsigned subtraction stays correct when the millisecond timer wraps round to zero.
        elapsed = timeGetTime() - t0;
        const ON_Xform oldMatrix = m_modelViewMatrix;
        const double oldScale = m_dScale, oldAngle = m_dViewAngle;
        if (elapsed < m_nAnimateTime) {
            const double s = static_cast<double>(elapsed) / static_cast<double>(m_nAnimateTime);
            quaternion q;
            Interpol(s, q0, q1, q);
            // Interpolates 1 / scale, the visible half height, so that the size changes evenly.
            // From 1 to 4, halfway gives 1 / 0.625 = 1.6.
            m_dScale = 1.0 / ((1.0 - s) / fromScale + s / toScale);
            m_dViewAngle = (1.0 - s) * fromAngle + s * toAngle;
            ON_3dVector t;
            if (cylinder) {
                CylinderCoordinate::Coord c{(1.0 - s) * c0.dHeight + s * c1.dHeight,
                                            (1.0 - s) * c0.dRadius + s * c1.dRadius,
                                            (1.0 - s) * c0.dAngle + s * c1.dAngle};
                ON_3dPoint eye;
                cylinder->Convert(c, eye);
                t = -ON_3dVector(eye);
            } else {
                t = (1.0 - s) * t0v + s * t1v;
            }
            ComposeMatrixRotateAfterTranslate(t, q, m_modelViewMatrix);
            SetScreening(true);
        } else {
            // The last pass takes the target values themselves rather than interpolated ones, so
            // no rounding from the quaternions remains. Screening is switched off before this pass
            // is drawn.
            m_modelViewMatrix = to;
            m_dScale = toScale;
            m_dViewAngle = toAngle;
            SetScreening(false);
        }
        if (m_dViewAngle != oldAngle) {
            // The plane at the screen depth keeps its apparent size.
            ON_3dVector t;
            quaternion q;
            DecomposeMatrixTranslateAfterRotate(m_modelViewMatrix, t, q);
            // Keeps depth times slope constant. If HalfTan drops from 1 to 0.5 with the plane at
            // -10, the plane moves to -20, and t.z, which runs along the view axis in this
            // decomposition, changes by -10.
            const double z = HalfTan(oldAngle) * m_dScreenZ / HalfTan(m_dViewAngle);
            t.z += z - m_dScreenZ;
            m_dScreenZ = z;
            ComposeMatrixTranslateAfterRotate(t, q, m_modelViewMatrix);
        }
        CallCameraHook(oldMatrix, oldScale, oldAngle);
        // RDW_UPDATENOW paints before the call returns; a plain invalidation would leave the
        // frames waiting while this loop holds the thread.
        if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    } while (elapsed < m_nAnimateTime);
}

}  // namespace Ky
