/*
 * Checks the rendering context's matrix work against values worked out by hand: world, window,
 * view volume and clip conversions, the pick matrix, frustum culling, and finally occlusion
 * queries and pixel reads. A fixture opens a frame before each test, so GL calls have a current
 * context, and ends it afterwards. Within a test, SetupMatrix has to come first, because the
 * conversions and culling that follow answer for the matrices it last set. Identity matrices make
 * the view volume the cube from -1 to 1, which keeps most expected numbers simple.
 */
#include <GL/glew.h>

#include "RenderTestSupport.h"
#include "kyfoundation/XformBuilders.h"

namespace {

using namespace KyRenderTest;
using Ky::KyvRenderingContext;

class MatrixTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp fails, so the frame is ended only if one
        // is open.
        if (m_context->IsDrawing()) m_context->EndDraw(m_target->Dc(), false);
        RenderTest::TearDown();
    }
    // The viewport is 800 by 600 whatever the target's real size, which serves the tests that only
    // calculate. A null pick leaves the projection as given.
    void Setup(const ON_Xform& modelView, const ON_Xform& projection, const CRect* pick = nullptr)
    {
        m_context->SetupMatrix(modelView, projection, CRect(0, 0, 800, 600), pick);
    }
};

ON_Xform Identity()
{
    return ON_Xform(1.0);
}

TEST_F(MatrixTest, WorldAndWindowIn800By600)
{
    Setup(Identity(), Identity());
    std::vector<ON_3dPoint> screen;
    // With identity matrices x maps to (x + 1) * 400 and y to (1 - y) * 300, since window y runs
    // downwards: (-1, 1) lands on (0, 0). The z comes back unchanged as 0.5, not remapped to the 0
    // to 1 window range, where it would be 0.75.
    m_context->CalcWorldToScreen({ON_3dPoint(0, 0, 0), ON_3dPoint(-1, 1, 0.5)}, screen);
    EXPECT_NEAR(screen[0].x, 400, 1e-9);
    EXPECT_NEAR(screen[0].y, 300, 1e-9);
    EXPECT_NEAR(screen[1].x, 0, 1e-9);
    EXPECT_NEAR(screen[1].y, 0, 1e-9);
    EXPECT_NEAR(screen[1].z, 0.5, 1e-9);

    // 0.5 is added, then the value is truncated towards zero.
    std::vector<CPoint> pixels;
    // These are world x values that land on window x 99.5 and -0.7. Adding 0.5 gives 100.0 and
    // -0.2, hence pixels 100 and 0; rounding down instead of truncating would turn the second into
    // -1.
    const double x995 = (99.5 - 400) / 400, xm07 = (-0.7 - 400) / 400;
    m_context->CalcWorldToScreen({ON_3dPoint(x995, 0, 0), ON_3dPoint(xm07, 0, 0)}, pixels);
    EXPECT_EQ(pixels[0].x, 100);
    EXPECT_EQ(pixels[1].x, 0);
    EXPECT_EQ(pixels[0].y, 300);

    // A window point's line ends project back onto it at depths 0 and 1, also in perspective.
    Setup(Identity(), Ky::FrustumMatrix(-1, 1, -0.75, 0.75, 1, 100));
    std::vector<ON_Line> lines;
    m_context->CalcScreenToWorld(std::vector<CPoint>{CPoint(10, 20)}, lines);
    std::vector<ON_3dPoint> back;
    m_context->CalcWorldToScreen({lines[0].from, lines[0].to}, back);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(back[i].x, 10, 1e-6);
        EXPECT_NEAR(back[i].y, 20, 1e-6);
        EXPECT_NEAR(back[i].z, i, 1e-6);
    }
    std::vector<ON_3dPoint> ndc, world;
    m_context->CalcWorldToViewVolume({lines[0].to}, ndc);
    EXPECT_NEAR(ndc[0].z, 1, 1e-6);
    m_context->CalcViewVolumeToWorld(ndc, world);
    EXPECT_NEAR(world[0].DistanceTo(lines[0].to), 0, 1e-6);
    std::vector<ON_4dPoint> clip;
    // A frustum matrix puts -z into w, so a point at z = -2 has w = 2. Had the result been divided
    // by w, it would read 1.
    m_context->CalcWorldToClippingCoordinate({ON_3dPoint(0, 0, -2)}, clip);
    EXPECT_NEAR(clip[0].w, 2, 1e-12) << "no division";
}

TEST_F(MatrixTest, SixtyThreePointsSeriallySixtyFourInParallelSameResults)
{
    Setup(Identity(), Ky::FrustumMatrix(-1, 1, -0.75, 0.75, 1, 100));
    for (std::size_t n : {63u, 64u, 200u}) {
        std::vector<ON_3dPoint> points;
        // The z values start at -2 and fall by 0.1 a point, so each point lies in front of the eye
        // and w never reaches 0.
        for (std::size_t i = 0; i < n; ++i) points.emplace_back(0.01 * i, -0.02 * i, -2.0 - 0.1 * i);
        std::vector<ON_3dPoint> all;
        m_context->CalcWorldToScreen(points, all);
        ASSERT_EQ(all.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
            std::vector<ON_3dPoint> one;
            m_context->CalcWorldToScreen({points[i]}, one);
            // Equality is exact, without a tolerance: a point must give the same bits whether it
            // is converted alone or within a batch of any of the three sizes.
            EXPECT_EQ(all[i], one[0]) << n << " " << i;
        }
    }
}

TEST_F(MatrixTest, PickRectangleNarrowsTheProjection)
{
    // The rectangle has its origin at the top left, while GL windows count y from the bottom. The
    // pick's centre (102, 102) is therefore GL y 600 - 102 = 498, and its top edge 100 is GL y
    // 500.
    const CRect pick(100, 100, 104, 104);
    Setup(Identity(), Identity(), &pick);
    double p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // SetupMatrix leaves the projection stack selected when a pick is given; GL matrix calls made
    // after it act on that stack.
    EXPECT_EQ(mode, GL_PROJECTION);
    const ON_Xform projection(p);  // column-major array read as rows: transpose back
    ON_Xform narrowed = projection;
    narrowed.Transpose();
    // GL window (102, 498) is the centre of the pick, (104, 500) its corner.
    auto ndc = [&](double wx, double wy) { return narrowed * ON_3dPoint(wx / 400.0 - 1.0, wy / 300.0 - 1.0, 0); };
    const ON_3dPoint centre = ndc(102, 498), corner = ndc(104, 500);
    EXPECT_NEAR(centre.x, 0, 1e-9);
    EXPECT_NEAR(centre.y, 0, 1e-9);
    EXPECT_NEAR(corner.x, 1, 1e-9);
    EXPECT_NEAR(corner.y, 1, 1e-9);
}

TEST_F(MatrixTest, CullingTable)
{
    struct Case {
        const char* what;
        bool perspective;
        ON_3dPoint min, max;
        KyvRenderingContext::CullState expected;
    };
    // The orthographic cases test against the cube from -1 to 1. The edge case has its corners at
    // z = -3 and 3, all outside, yet it overlaps the cube, so testing box corners alone would cull
    // it wrongly. The perspective cases test against eye depths from z = -1 to z = -100.
    const Case cases[] = {
        {"inside", false, {-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}, KyvRenderingContext::CULL_VISIBLE},
        {"beyond the left face", false, {-3, -0.5, -0.5}, {-2, 0.5, 0.5}, KyvRenderingContext::CULL_CULLED},
        {"across an edge, no corner inside",
         false,
         {-1.2, 0.95, -3},
         {-0.95, 1.2, 3},
         KyvRenderingContext::CULL_VISIBLE},
        {"around the whole frustum", false, {-5, -5, -5}, {5, 5, 5}, KyvRenderingContext::CULL_VISIBLE},
        {"off a corner", false, {1.5, 1.5, -0.5}, {2, 2, 0.5}, KyvRenderingContext::CULL_CULLED},
        {"just beyond the near plane", true, {-0.1, -0.1, -1.3}, {0.1, 0.1, -1.2}, KyvRenderingContext::CULL_VISIBLE},
        {"before the near plane", true, {-0.1, -0.1, -0.9}, {0.1, 0.1, -0.5}, KyvRenderingContext::CULL_CULLED},
        {"behind the far plane", true, {-0.1, -0.1, -300}, {0.1, 0.1, -200}, KyvRenderingContext::CULL_CULLED},
    };
    for (const Case& c : cases) {
        Setup(Identity(), c.perspective ? Ky::FrustumMatrix(-1, 1, -1, 1, 1, 100) : Identity());
        EXPECT_EQ(m_context->CullObject(ON_BoundingBox(c.min, c.max)), c.expected) << c.what;
    }
    // Unchanged GL matrices: the frustum is built once.
    const auto builds = m_context->GetCullInfoBuildCount();
    m_context->CullObject(ON_BoundingBox(ON_3dPoint(0, 0, -2), ON_3dPoint(1, 1, -1.5)));
    m_context->CullObject(ON_BoundingBox(ON_3dPoint(0, 0, -2), ON_3dPoint(1, 1, -1.5)));
    EXPECT_EQ(m_context->GetCullInfoBuildCount(), builds);
    const ON_3dPoint nearCorner = m_context->GetCullInfo().corners[0];
    EXPECT_NEAR(nearCorner.z, -1, 1e-6) << "corner 0 lies on the near plane";
}

TEST_F(MatrixTest, RenderBorderPointsAreTheBoxInsideTheViewVolume)
{
    Setup(Identity(), Identity());
    std::vector<ON_3dPoint> model, view;
    m_context->CalcRenderBorderPoints(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 3, 3)), &model, &view);
    ASSERT_FALSE(model.empty());
    ON_BoundingBox bounds;
    // A default bounding box is invalid, so the first Set takes the point as it is and later ones
    // grow the box. The input box from 0 to 3 is cut by the view volume at 1.
    for (const ON_3dPoint& p : model) bounds.Set(p, true);
    EXPECT_NEAR(bounds.m_min.x, 0, 1e-9);
    EXPECT_NEAR(bounds.m_max.x, 1, 1e-9);
    EXPECT_NEAR(bounds.m_max.z, 1, 1e-9);
}

TEST_F(MatrixTest, OcclusionQueryAndPixelReads)
{
    m_context->SetupMatrix(Identity(), Identity(), CRect(0, 0, kSize, kSize), nullptr);
    boost::intrusive_ptr<Ky::KyaMeshPrimitive> mesh(new Ky::KyaMesh);
    mesh->SetVertexArray(std::make_shared<Ky::KyaMeshPrimitive::VertexArray>(
        Ky::KyaMeshPrimitive::VertexArray{{-0.5, -0.5, 0.5}, {0.5, -0.5, 0.5}, {0, 0.5, 0.5}}));
    mesh->SetVertexIndexArray(
        std::make_shared<Ky::KyaMeshPrimitive::TriangleArray>(Ky::KyaMeshPrimitive::TriangleArray{{{0, 1, 2}}}));
    m_context->DrawMesh(mesh.get(), boost::none, boost::none, boost::none, boost::none);
    EXPECT_FLOAT_EQ(m_context->GetPixelColor(CPoint(16, 12)).x, 1.0f) << "drawn";
    EXPECT_FALSE(m_context->IsOcclusionCulled(*mesh, true)) << "nothing in front";
    // A nearer full-screen triangle hides it: the query counts without the depth test, so the mesh still lies
    // inside the view; one beside the view leaves no sample.
    m_context->DisableBlending();
    glColor3f(0, 1, 0);
    glBegin(GL_TRIANGLES);
    // This one triangle covers the whole view, because its long side passes through (1, 1). At z =
    // -0.5 its window depth is (-0.5 + 1) / 2 = 0.25, the value read back below; the mesh at z =
    // 0.5 has 0.75.
    glVertex3f(-1, -1, -0.5f);
    glVertex3f(3, -1, -0.5f);
    glVertex3f(-1, 3, -0.5f);
    glEnd();
    EXPECT_FALSE(m_context->IsOcclusionCulled(*mesh, true)) << "hidden, inside the view";
    boost::intrusive_ptr<Ky::KyaMeshPrimitive> beside(new Ky::KyaMesh);
    beside->SetVertexArray(std::make_shared<Ky::KyaMeshPrimitive::VertexArray>(
        Ky::KyaMeshPrimitive::VertexArray{{1.5, -0.5, 0.5}, {2.5, -0.5, 0.5}, {2, 0.5, 0.5}}));
    beside->SetVertexIndexArray(
        std::make_shared<Ky::KyaMeshPrimitive::TriangleArray>(Ky::KyaMeshPrimitive::TriangleArray{{{0, 1, 2}}}));
    EXPECT_TRUE(m_context->IsOcclusionCulled(*beside, true)) << "outside the view";
    // The query works without the depth test, so it has to switch the test on again before
    // returning.
    EXPECT_TRUE(m_context->IsEnabledDepthTest());
    const Ky::vector4 colour = m_context->GetPixelColor(CPoint(3, 3));
    EXPECT_FLOAT_EQ(colour.y, 1.0f);
    EXPECT_NEAR(m_context->GetPixelDepth(CPoint(3, 3)), 0.25f, 1e-4);
    std::vector<ON_Color> colours;
    // The right and bottom edges of a CRect are exclusive: 4 columns by 2 rows give 8 colours, and
    // 2 by 3 gives 6 depths.
    m_context->GetPixelColors(CRect(0, 0, 4, 2), colours);
    ASSERT_EQ(colours.size(), 8u);
    EXPECT_EQ(colours[5].Green(), 255);
    std::vector<float> depths;
    m_context->GetPixelDepths(CRect(0, 0, 2, 3), depths);
    EXPECT_EQ(depths.size(), 6u);
}

}  // namespace
