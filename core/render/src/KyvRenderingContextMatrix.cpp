// Matrices, screen-world conversion, frustum culling and pixel reads of the rendering context.
#include <GL/glew.h>

#include <GL/glu.h>

#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvView.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "kyfoundation/ParallelPolicy.h"
#include "kygeometry/ModelViewBoxIntersection.h"
#include "kyrender/KyvVboManager.h"

namespace Ky {

// Keeps the model-view matrix, projection and viewport twice, in GL and in members. SetupMatrix
// and SetModelViewMatrix write both copies, while SyncCachedGLMatrix refills the members from GL.
// The Calc conversions work from the members, whereas CullObject reads GL's own matrices through
// UpdateCullInfo and reuses the frustum until they change. IsOcclusionCulled either hands the mesh
// to the function declared here, which calls back into the Calc conversions, or draws it inside a
// GL query. The pixel reads pass the caller's coordinates to GL unchanged.
bool IsOcclusionCulledOnProcessor(const KyvRenderingContext& rc, const KyaMeshPrimitive& mesh, bool perspective);

namespace {

// Row-major ON_Xform to and from GL's column-major arrays.
void ToGL(const ON_Xform& x, double m[16])
{
    // The row index moves fastest in the GL array: a translation in x, held at [0][3], lands at
    // m[12].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[c * 4 + r] = x.m_xform[r][c];
}

// Undoes ToGL for float or double arrays, so m[12] goes back to [0][3].
template <class T>
ON_Xform FromGL(const T m[16])
{
    ON_Xform x;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) x.m_xform[r][c] = static_cast<double>(m[c * 4 + r]);
    return x;
}

// Takes the matrix by value because Invert works in place; the caller's matrix stays as it was.
ON_Xform Inverse(ON_Xform x)
{
    x.Invert();
    return x;
}

ON_4dPoint Apply(const ON_Xform& x, double px, double py, double pz, double pw)
{
    return x * ON_4dPoint(px, py, pz, pw);
}

ON_3dPoint Divide(const ON_4dPoint& p)
{
    // A w of 0 leaves the coordinates undivided instead of making infinities. A negative w, from a
    // point behind the eye in perspective, still divides and flips the signs;
    // CalcWorldToClippingCoordinate keeps w for callers that must tell such points apart.
    const double w = p.w != 0.0 ? 1.0 / p.w : 1.0;
    return ON_3dPoint(p.x * w, p.y * w, p.z * w);
}

// One loop over the points, parallel from 64 points on.
constexpr std::ptrdiff_t kParallelPoints = 64;

// Each result goes to the slot of its input, so the order holds however the loop is split. f may
// run on several threads at once and must not change shared state.
template <class In, class Out, class F>
void Convert(const std::vector<In>& in, std::vector<Out>& out, F f)
{
    // Sized before the loop, as growing the vector inside it would move the storage under the
    // other threads.
    out.resize(in.size());
    const auto n = static_cast<std::ptrdiff_t>(in.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(in.size(), kParallelPoints))
    for (std::ptrdiff_t i = 0; i < n; ++i) out[i] = f(in[i]);
}

// Corner order of boxes and frusta: x fastest, then y, then z.
constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
// The two corner numbers of an edge differ in one bit: the first four edges run along x, the next
// four along y, the last four along z.
constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The result is not of unit length: it is twice the area long, so a unit square gives 2 and a
// collapsed one 0, which SegmentCrossesQuad rejects.
ON_3dVector QuadNormal(const ON_3dPoint q[4])
{
    // Newell's normal: robust for any planar quadrilateral.
    ON_3dVector n(0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        const ON_3dPoint& a = q[i];
        const ON_3dPoint& b = q[(i + 1) % 4];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Whether the segment a-b crosses the quadrilateral q (end points strictly on opposite sides of its plane and the
// crossing inside it).
bool SegmentCrossesQuad(const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint q[4])
{
    const ON_3dVector n = QuadNormal(q);
    const double length = n.Length();
    if (length == 0.0) return false;
    // These are distances scaled by the length of n. Only their signs and their ratio are used, so
    // n needs no normalizing.
    const double da = (a - q[0]) * n;
    const double db = (b - q[0]) * n;
    // An end point on the plane gives 0 and does not count as a crossing. Opposite signs also keep
    // da - db from being 0 in the next step.
    if (!((da < 0.0 && db > 0.0) || (da > 0.0 && db < 0.0))) return false;
    // With da = 2 and db = -1 the factor is 2/3, so p lies two thirds of the way from a to b.
    const ON_3dPoint p = a + (da / (da - db)) * (b - a);
    // Drop the largest component of the normal.
    int drop = 0;
    if (std::fabs(n.y) > std::fabs(n[drop])) drop = 1;
    if (std::fabs(n.z) > std::fabs(n[drop])) drop = 2;
    // u and v are the two axes left over; dropping 1, for example, leaves 0 and 2. Dropping the
    // largest component keeps a quadrilateral with area from collapsing to a line in the u-v
    // plane.
    const int u = drop == 0 ? 1 : 0;
    const int v = drop == 2 ? 1 : 2;
    auto cross = [&](const ON_3dPoint& s, const ON_3dPoint& e, const ON_3dPoint& t) {
        return (e[u] - s[u]) * (t[v] - s[v]) - (e[v] - s[v]) * (t[u] - s[u]);
    };
    // Twice the signed area in the u-v plane. Its sign gives the winding, so the corners may run
    // either way round.
    double area = 0.0;
    for (int i = 0; i < 4; ++i) {
        const ON_3dPoint& s = q[i];
        const ON_3dPoint& e = q[(i + 1) % 4];
        area += s[u] * e[v] - e[u] * s[v];
    }
    if (area == 0.0) return false;
    for (int i = 0; i < 4; ++i) {
        // p must not lie on the outer side of any edge, which is a valid inside test for convex
        // quadrilaterals. A value of 0, with p on an edge line, does not reject it.
        const double c = cross(q[i], q[(i + 1) % 4], p);
        if ((area > 0.0 && c < 0.0) || (area < 0.0 && c > 0.0)) return false;
    }
    return true;
}

// Tests 12 edges of one solid against 6 faces of the other, at most 72 pairs. It looks in one
// direction, so CullObject calls it twice with the roles swapped.
bool AnyCrossing(const ON_3dPoint edgesOf[8], const ON_3dPoint facesOf[8])
{
    for (const auto& e : kEdges) {
        for (const auto& f : kFaces) {
            const ON_3dPoint quad[4] = {facesOf[f[0]], facesOf[f[1]], facesOf[f[2]], facesOf[f[3]]};
            if (SegmentCrossesQuad(edgesOf[e[0]], edgesOf[e[1]], quad)) return true;
        }
    }
    return false;
}

}  // namespace

bool KyvRenderingContext::SetupMatrix(const ON_Xform& modelView, const ON_Xform& projection, const CRect& viewport,
                                      const CRect* pick)
{
    // The pointer is kept, not the rectangle: a pick rectangle must outlive the drawing, as
    // ScreenModeFor reads it later.
    m_pickRect = pick;
    m_projection = projection;
    m_viewport = viewport;
    glViewport(viewport.left, viewport.top, viewport.right - viewport.left, viewport.bottom - viewport.top);
    // Must come before the switch to GL_PROJECTION, because SetModelViewMatrix leaves GL_MODELVIEW
    // as the current matrix mode.
    SetModelViewMatrix(modelView);
    glMatrixMode(GL_PROJECTION);
    double p[16];
    ToGL(projection, p);
    if (pick) {
        // gluPickMatrix multiplies the current matrix, so that has to start as identity, and the
        // projection follows it. The pick matrix goes to GL but not into m_projection: the Calc
        // conversions ignore it, while CullObject sees the narrowed frustum.
        glLoadIdentity();
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        const int centreX = (pick->left + pick->right) / 2;
        // Turns y from counting downwards to GL's counting upwards: in a viewport 600 high, a pick
        // from 100 to 110 is centred at 600 - 105 = 495.
        const int centreY = vp[3] - (pick->top + pick->bottom) / 2;
        gluPickMatrix(centreX, centreY, pick->right - pick->left, pick->bottom - pick->top, vp);
        glMultMatrixd(p);
    } else {
        glLoadMatrixd(p);
    }
    return true;
}

void KyvRenderingContext::SetModelViewMatrix(const ON_Xform& modelView)
{
    m_modelView = modelView;
    glMatrixMode(GL_MODELVIEW);
    double m[16];
    ToGL(modelView, m);
    glLoadMatrixd(m);
}

// Builds world to screen from the members. For a viewport of 0, 0, 800, 600, the normalized point
// (1, 1) goes to (800, 0) and (-1, -1) to (0, 600). The scale must act before the translation,
// hence its place on the right. z passes through as normalized depth.
void KyvRenderingContext::GetGLMatrix(ON_Xform& matrix) const
{
    const double l = m_viewport.left, t = m_viewport.top, r = m_viewport.right, b = m_viewport.bottom;
    ON_Xform scale(1.0);
    scale.m_xform[0][0] = (r - l) / 2.0;
    scale.m_xform[1][1] = (t - b) / 2.0;
    ON_Xform translate(1.0);
    translate.m_xform[0][3] = l + (r - l) / 2.0;
    translate.m_xform[1][3] = t + (b - t) / 2.0;
    matrix = translate * scale * m_projection * m_modelView;
}

void KyvRenderingContext::GetCurrentGLMatrix(ON_Xform& modelView, ON_Xform& projection, CRect& viewport) const
{
    float m[16], p[16];
    GLint vp[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetIntegerv(GL_VIEWPORT, vp);
    modelView = FromGL(m);
    projection = FromGL(p);
    // GL's lower y becomes top, which matches SetupMatrix handing top to glViewport as y.
    viewport = CRect(vp[0], vp[1], vp[0] + vp[2], vp[1] + vp[3]);
}

void KyvRenderingContext::SyncCachedGLMatrix(bool)
{
    // The matrices come back through floats, so the members lose digits beyond float precision.
    // After a pick setup the projection taken over includes the pick matrix.
    GetCurrentGLMatrix(m_modelView, m_projection, m_viewport);
}

void KyvRenderingContext::CalcWorldToScreen(const std::vector<ON_3dPoint>& in, std::vector<ON_3dPoint>& out) const
{
    ON_Xform m;
    GetGLMatrix(m);
    Convert(in, out, [&](const ON_3dPoint& p) { return Divide(Apply(m, p.x, p.y, p.z, 1.0)); });
}

void KyvRenderingContext::CalcWorldToScreen(const std::vector<ON_3dPoint>& in, std::vector<CPoint>& out) const
{
    ON_Xform m;
    GetGLMatrix(m);
    Convert(in, out, [&](const ON_3dPoint& p) {
        // Adding 0.5 and truncating turns 12.5 into 13 and -1.7 into -1.
        const ON_3dPoint s = Divide(Apply(m, p.x, p.y, p.z, 1.0));
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): + 0.5 truncated toward zero, as the callers expect
        return CPoint(static_cast<int>(s.x + 0.5), static_cast<int>(s.y + 0.5));
    });
}

void KyvRenderingContext::CalcWorldToScreen(const std::vector<ON_3dPoint>& in, std::vector<ON_2dPoint>& out) const
{
    ON_Xform m;
    GetGLMatrix(m);
    Convert(in, out, [&](const ON_3dPoint& p) {
        const ON_3dPoint s = Divide(Apply(m, p.x, p.y, p.z, 1.0));
        return ON_2dPoint(s.x, s.y);
    });
}

void KyvRenderingContext::CalcScreenToWorld(const std::vector<CPoint>& in, std::vector<ON_3dPoint>& out) const
{
    ON_Xform m;
    GetGLMatrix(m);
    // Inverted once and then shared by all points; the loop only reads it.
    const ON_Xform inverse = Inverse(m);
    Convert(in, out, [&](const CPoint& p) { return Divide(Apply(inverse, p.x, p.y, 0.0, 1.0)); });
}

void KyvRenderingContext::CalcScreenToWorld(const std::vector<CPoint>& in, std::vector<ON_Line>& out) const
{
    ON_Xform m;
    GetGLMatrix(m);
    const ON_Xform inverse = Inverse(m);
    Convert(in, out, [&](const CPoint& p) {
        // The line runs from normalized depth 0 to 1, the far face, both taken at the same pixel.
        return ON_Line(Divide(Apply(inverse, p.x, p.y, 0.0, 1.0)), Divide(Apply(inverse, p.x, p.y, 1.0, 1.0)));
    });
}

void KyvRenderingContext::CalcScreenToWorld(const std::vector<ON_2dPoint>& in, std::vector<ON_Line>& out) const
{
    ON_Xform m;
    GetGLMatrix(m);
    const ON_Xform inverse = Inverse(m);
    Convert(in, out, [&](const ON_2dPoint& p) {
        return ON_Line(Divide(Apply(inverse, p.x, p.y, 0.0, 1.0)), Divide(Apply(inverse, p.x, p.y, 1.0, 1.0)));
    });
}

// Points inside the view come out with x, y and z from -1 to 1, whatever the viewport is.
void KyvRenderingContext::CalcWorldToViewVolume(const std::vector<ON_3dPoint>& in, std::vector<ON_3dPoint>& out) const
{
    const ON_Xform pv = m_projection * m_modelView;
    Convert(in, out, [&](const ON_3dPoint& p) { return Divide(Apply(pv, p.x, p.y, p.z, 1.0)); });
}

void KyvRenderingContext::CalcViewVolumeToWorld(const std::vector<ON_3dPoint>& in, std::vector<ON_3dPoint>& out) const
{
    const ON_Xform inverse = Inverse(m_projection * m_modelView);
    Convert(in, out, [&](const ON_3dPoint& p) { return Divide(Apply(inverse, p.x, p.y, p.z, 1.0)); });
}

void KyvRenderingContext::CalcWorldToClippingCoordinate(const std::vector<ON_3dPoint>& in,
                                                        std::vector<ON_4dPoint>& out) const
{
    const ON_Xform pv = m_projection * m_modelView;
    // Without Divide, w keeps its sign, which the perspective branch of the processor test needs
    // to cut triangles before dividing.
    Convert(in, out, [&](const ON_3dPoint& p) { return Apply(pv, p.x, p.y, p.z, 1.0); });
}

void KyvRenderingContext::CalcRenderBorderPoints(const ON_BoundingBox& box, std::vector<ON_3dPoint>* modelPoints,
                                                 std::vector<ON_3dPoint>* viewPoints) const
{
    const ON_BoundingBox cube(ON_3dPoint(-1, -1, -1), ON_3dPoint(1, 1, 1));
    KyaCalcIntersectonModelViewBox(box, cube, m_projection * m_modelView, modelPoints, viewPoints);
}

void KyvRenderingContext::UpdateCullInfo(CullInfo* info)
{
    double modelView[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // The matrices are compared byte by byte. A pair such as 0.0 and -0.0 therefore counts as a
    // change and costs a rebuild, but gives no stale frustum.
    if (std::memcmp(modelView, info->modelView, sizeof modelView) == 0 &&
        std::memcmp(projection, info->projection, sizeof projection) == 0)
        return;
    std::memcpy(info->modelView, modelView, sizeof modelView);
    std::memcpy(info->projection, projection, sizeof projection);
    const ON_Xform inverse = Inverse(FromGL(projection) * FromGL(modelView));
    // GL's normalized depth runs from -1 (near face) to 1 (far face).
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the sides, in the corner order of kFaces: i = 5 is x = 1, y = -1, z
        // = 1.
        const double x = (i & 1) ? 1.0 : -1.0;
        const double y = (i & 2) ? 1.0 : -1.0;
        const double z = (i & 4) ? 1.0 : -1.0;
        info->corners[i] = Divide(Apply(inverse, x, y, z, 1.0));
    }
    // Three corners for each plane, in the order near, far, left, right, top, bottom. Their
    // winding need not agree, since the planes are turned below.
    static constexpr int kTriples[6][3] = {{0, 1, 2}, {6, 7, 5}, {2, 6, 4}, {7, 3, 5}, {2, 3, 6}, {1, 0, 4}};
    ON_3dPoint centre(0, 0, 0);
    for (const ON_3dPoint& c : info->corners) centre += c;
    centre *= 1.0 / 8.0;
    for (int k = 0; k < 6; ++k) {
        const ON_3dPoint* c = info->corners;
        info->planes[k] = ON_Plane(c[kTriples[k][0]], c[kTriples[k][1]], c[kTriples[k][2]]);
        // The centre lies inside the frustum, so flipping on a negative value makes every plane
        // positive inwards. CullObject relies on that sign.
        if (info->planes[k].plane_equation.ValueAt(centre) < 0.0) info->planes[k].Flip();
    }
    ++m_cullInfoBuilds;
}

KyvRenderingContext::CullState KyvRenderingContext::CullObject(const ON_BoundingBox& box)
{
    UpdateCullInfo(&m_cullInfo);
    ON_3dPoint corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = box.Corner(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    // Each corner gets a code with bit k set when it is outside plane k. A box wholly to the left
    // has bit 2 in all eight codes, so all keeps it and the box is culled; a corner with code 0 is
    // inside and settles the matter at once.
    unsigned all = 0x3F;
    for (const ON_3dPoint& p : corners) {
        unsigned code = 0;
        for (int k = 0; k < 6; ++k)
            if (m_cullInfo.planes[k].plane_equation.ValueAt(p) < 0.0) code |= 1u << k;
        if (code == 0) return CULL_VISIBLE;
        all &= code;
    }
    if (all != 0) return CULL_CULLED;
    // Here the corners lie outside different planes, so the box may still pass through the frustum
    // or just miss it near an edge.
    if (AnyCrossing(m_cullInfo.corners, corners) || AnyCrossing(corners, m_cullInfo.corners)) return CULL_VISIBLE;
    // With no crossings, what remains is a box around the whole frustum or one apart from it, and
    // one frustum corner tells which.
    return box.IsPointIn(m_cullInfo.corners[0]) ? CULL_VISIBLE : CULL_CULLED;
}

bool KyvRenderingContext::IsOcclusionCulled(const KyaMeshPrimitive& mesh, bool query)
{
    if (!query) {
        // The conversion depends on the owning view's projection.
        if (!m_view) throw std::logic_error("IsOcclusionCulled without a query needs the owning view");
        return IsOcclusionCulledOnProcessor(*this, mesh, m_view->IsPerspectiveMode());
    }
    // Without the depth test: the samples say whether any of the mesh lies inside the view, as the processor
    // branch does, not whether it shows past what is drawn already.
    DisableDepthTest();
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glDepthMask(GL_FALSE);
    // With colour and depth writes off, the query counts samples and leaves the picture unchanged.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    GLuint id = 0;
    glGenQueries(1, &id);
    glBeginQuery(GL_SAMPLES_PASSED, id);
    DrawMesh(&mesh, boost::none, boost::none, boost::none, boost::none);
    glEndQuery(GL_SAMPLES_PASSED);
    // Waits until GL has the count, so this call stalls the processor until the drawing is done.
    GLint available = 0;
    while (!available) glGetQueryObjectiv(id, GL_QUERY_RESULT_AVAILABLE, &available);
    GLuint samples = 0;
    glGetQueryObjectuiv(id, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &id);
    glDepthMask(depthMask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    EnableDepthTest();
    return samples == 0;
}

vector4 KyvRenderingContext::GetPixelColor(const CPoint& point) const
{
    vector4 color;
    glReadPixels(point.x, point.y, 1, 1, GL_RGBA, GL_FLOAT, &color.x);
    return color;
}

void KyvRenderingContext::GetPixelColors(const CRect& rect, std::vector<vector4>& colors) const
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // A negative side becomes 0 and leaves the vector empty, so glReadPixels is not called. The
    // cast comes before the product: 50000 by 50000 would overflow an int.
    colors.resize(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0));
    if (colors.empty()) return;
    // GL writes straight into the vector, which works only if vector4 is four floats without
    // padding.
    static_assert(sizeof(vector4) == 4 * sizeof(float));
    glReadPixels(rect.left, rect.top, width, height, GL_RGBA, GL_FLOAT, colors.data());
}

void KyvRenderingContext::GetPixelColors(const CRect& rect, std::vector<ON_Color>& colors) const
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const std::size_t n = static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0);
    colors.resize(n);
    if (n == 0) return;
    // Four bytes a pixel keep each row a multiple of 4, so GL's default pack alignment adds no
    // gaps and pixel i starts at i * 4.
    std::vector<unsigned char> bytes(n * 4);
    glReadPixels(rect.left, rect.top, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    for (std::size_t i = 0; i < n; ++i)
        colors[i].SetRGBA(bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], bytes[i * 4 + 3]);
}

float KyvRenderingContext::GetPixelDepth(const CPoint& point) const
{
    float depth = 0.0f;
    glReadPixels(point.x, point.y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

void KyvRenderingContext::GetPixelDepths(const CRect& rect, std::vector<float>& depths) const
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    depths.resize(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0));
    if (depths.empty()) return;
    // Rows arrive bottom first, as GL window coordinates count upwards, with rect.top as the
    // lowest row read.
    glReadPixels(rect.left, rect.top, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
}

}  // namespace Ky
