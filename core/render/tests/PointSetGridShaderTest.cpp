// Point grids drawn as cells by the geometry shader, read back as pixels and depths.
#include <GL/glew.h>

#include "RenderTestSupport.h"
#include "kyfoundation/XformBuilders.h"
#include "kyrender/KyvPointSetGridShader.h"

namespace {

using namespace KyRenderTest;
using Ky::KyvPointSetGridShader;
using Ky::PointSetGridShaderGuard;

const std::array<ON_3dVector, 3> kAxes{ON_3dVector(0.5, 0, 0), ON_3dVector(0, 0.5, 0), ON_3dVector(0, 0, 0.5)};

// Points at -0.5, 0 and 0.5 on each axis; colour by column and row, blue by layer.
struct Grid {
    std::vector<ON_3fPoint> points;
    std::vector<ON_Color> colors;
    static ON_Color ColorOf(int ix, int iy, int iz) { return ON_Color(60 + 80 * ix, 60 + 80 * iy, 40 + 100 * iz, 255); }
    Grid()
    {
        for (int iz = 0; iz < 3; ++iz)
            for (int iy = 0; iy < 3; ++iy)
                for (int ix = 0; ix < 3; ++ix) {
                    points.emplace_back(0.5f * (ix - 1), 0.5f * (iy - 1), 0.5f * (iz - 1));
                    colors.push_back(ColorOf(ix, iy, iz));
                }
    }
    std::size_t Index(int ix, int iy, int iz) const { return static_cast<std::size_t>(iz * 9 + iy * 3 + ix); }
};

std::uint32_t Rgb(const ON_Color& c)
{
    return (c.Red() << 16) | (c.Green() << 8) | c.Blue();
}

class GridShaderTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_TRUE(Begin(ON_Xform(1.0)));
    }
    void TearDown() override
    {
        if (m_context->IsDrawing()) m_context->EndDraw(m_target->Dc(), false);
        RenderTest::TearDown();
    }
    // An orthographic view of [-1, 1]^3 looking down -z of the model view.
    bool Begin(const ON_Xform& modelView)
    {
        if (!m_context->BeginDraw(m_target->Dc(), false)) return false;
        m_context->SetupMatrix(modelView, Ky::OrthoMatrix(-1, 1, -1, 1, -1, 1), CRect(0, 0, kSize, kSize), nullptr);
        m_context->DisableBlending();
        m_context->DisableLighting();
        return true;
    }
    void Draw(const std::vector<ON_3fPoint>& points, const std::vector<ON_Color>& colors)
    {
        PointSetGridShaderGuard guard;
        Ky::BeginPointSetGridShader(guard, m_context.get(), kAxes);
        ASSERT_NE(guard.program, nullptr);
        m_context->DrawPointSet(points, boost::none, colors, boost::none, boost::none, boost::none, boost::none);
        Ky::EndPointSetGridShader(guard);
        EXPECT_EQ(guard.program, nullptr);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    void Show() { m_context->EndDraw(m_target->Dc(), false); }
    // The pixel over model x and y (ortho of [-1, 1]), at a pixel centre.
    std::uint32_t Over(double x, double y) const
    {
        return m_target->Rgb(static_cast<int>((x + 1) * kSize / 2), static_cast<int>((y + 1) * kSize / 2));
    }
};

TEST_F(GridShaderTest, GridDrawsTouchingCellsWithTheFrontLayerInFront)
{
    Grid grid;
    Draw(grid.points, grid.colors);
    Show();
    // Cells cover [-0.75, 0.75]: pixels 4 to 27; the nearest layer (z = 0.5) is seen.
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
            const double cx = 0.5 * (ix - 1), cy = 0.5 * (iy - 1);
            for (double d : {-0.2, 0.0, 0.2})
                EXPECT_EQ(Over(cx + d, cy - d), Rgb(Grid::ColorOf(ix, iy, 2))) << ix << " " << iy << " " << d;
        }
    EXPECT_EQ(m_target->Count(0), kSize * kSize - 24 * 24) << "cells touch: no gap, nothing outside";
    EXPECT_EQ(m_target->Rgb(3, 16), 0u);
    EXPECT_EQ(m_target->Rgb(4, 16), Rgb(Grid::ColorOf(0, 1, 2)));
    EXPECT_EQ(m_target->Rgb(27, 16), Rgb(Grid::ColorOf(2, 1, 2)));
    EXPECT_EQ(m_target->Rgb(28, 16), 0u);
}

TEST_F(GridShaderTest, EveryFaceIsFrontFacingFromOutsideAndBackFacesAreCulled)
{
    // The farthest fragment wins: only culling keeps the far faces out.
    const ON_Xform views[] = {
        ON_Xform(1.0),
        ON_Xform::RotationTransformation(ON_PI, ON_3dVector(0, 1, 0), ON_3dPoint(0, 0, 0)),
        ON_Xform::RotationTransformation(ON_PI / 2, ON_3dVector(0, 1, 0), ON_3dPoint(0, 0, 0)),
        ON_Xform::RotationTransformation(-ON_PI / 2, ON_3dVector(0, 1, 0), ON_3dPoint(0, 0, 0)),
        ON_Xform::RotationTransformation(ON_PI / 2, ON_3dVector(1, 0, 0), ON_3dPoint(0, 0, 0)),
        ON_Xform::RotationTransformation(-ON_PI / 2, ON_3dVector(1, 0, 0), ON_3dPoint(0, 0, 0)),
    };
    for (std::size_t v = 0; v < std::size(views); ++v) {
        SCOPED_TRACE(v);
        EndFrame();
        ASSERT_TRUE(Begin(views[v]));
        glClearDepth(0.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDepthFunc(GL_GEQUAL);
        Draw({ON_3fPoint(0, 0, 0)}, {ON_Color(255, 0, 0, 255)});
        const float depth = m_context->GetPixelDepth(CPoint(16, 16));
        glDepthFunc(GL_LEQUAL);
        glClearDepth(1.0);
        // The near face at 0.25 toward the viewer: NDC -0.25, window depth 0.375 (the far one is 0.625).
        EXPECT_NEAR(depth, 0.375f, 0.01f);
    }
}

TEST_F(GridShaderTest, TransparentPointsAndCentresOutsideTheViewMakeNoCell)
{
    Grid grid;
    grid.colors[grid.Index(1, 1, 2)] = ON_Color(255, 255, 255, 0);
    // A cell reaching into the view from a centre outside it, and one whose centre is just inside.
    grid.points.emplace_back(1.1f, 0.0f, 0.0f);
    grid.colors.push_back(ON_Color(255, 255, 255, 255));
    grid.points.emplace_back(-0.95f, 0.95f, 0.0f);
    grid.colors.push_back(ON_Color(255, 255, 0, 255));
    Draw(grid.points, grid.colors);
    Show();
    EXPECT_EQ(Over(0, 0), Rgb(Grid::ColorOf(1, 1, 1))) << "the layer behind shows through";
    EXPECT_EQ(Over(0.95, 0), 0u);
    EXPECT_EQ(m_target->Count(0xFFFFFF), 0);
    EXPECT_EQ(Over(-0.95, 0.95), 0xFFFF00u);
}

TEST_F(GridShaderTest, ClippedCentresDropTheirCellOthersStayWhole)
{
    // Keeps x >= 0.1; the centre column's cells (x = 0) are clipped, the right column's stay.
    const double equation[4] = {1, 0, 0, -0.1};
    const int plane = m_context->AddClipPlane(equation);
    ASSERT_EQ(plane, GL_CLIP_PLANE0);
    // One cell straddling the plane with its centre on the kept side.
    std::vector<ON_3fPoint> points{ON_3fPoint(0.2f, 0.5f, 0), ON_3fPoint(0.0f, -0.5f, 0), ON_3fPoint(-0.5f, -0.5f, 0)};
    std::vector<ON_Color> colors{ON_Color(255, 0, 0, 255), ON_Color(0, 255, 0, 255), ON_Color(0, 0, 255, 255)};
    Draw(points, colors);
    m_context->RemoveClipPlane(plane);
    Show();
    EXPECT_EQ(Over(-0.02, 0.5), 0xFF0000u) << "the kept cell is not cut at the plane";
    EXPECT_EQ(Over(0.4, 0.5), 0xFF0000u);
    EXPECT_EQ(m_target->Count(0xFF0000), 8 * 8);
    EXPECT_EQ(m_target->Count(0x00FF00), 0);
    EXPECT_EQ(m_target->Count(0x0000FF), 0);
}

// A context sharing another one's objects builds its own grid programs: a program is used only by the context
// that made it (the driver's per-context copies go safely only with a deletion there) and goes with that context.
TEST_F(GridShaderTest, ASharingContextBuildsItsOwnProgramsThatGoWithIt)
{
    m_context->EndDraw(m_target->Dc(), false);
    DibTarget otherTarget(kSize, kSize);
    Ky::KyvRenderingContext other(true, 0, nullptr);
    ASSERT_TRUE(KyRenderTest::ShareObjectsOf(*m_context, other, otherTarget));
    ASSERT_EQ(other.GetGlslMan(), m_context->GetGlslMan());
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    const unsigned int mine = m_context->GetPointSetGridShader()->GetProgram(false, false).GetHandle();
    ASSERT_TRUE(m_context->EndDraw(m_target->Dc(), false));
    ASSERT_TRUE(other.BeginDraw(otherTarget.Dc(), true));
    const unsigned int theirs = other.GetPointSetGridShader()->GetProgram(false, false).GetHandle();
    ASSERT_TRUE(other.EndDraw(otherTarget.Dc(), false));
    EXPECT_NE(theirs, mine);
    other.Terminate(otherTarget.Dc());
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    EXPECT_FALSE(glIsProgram(theirs));
    EXPECT_TRUE(glIsProgram(mine));
}

TEST_F(GridShaderTest, EndRestoresTheCullingStateAndLeavesNoProgram)
{
    glDisable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    KyvPointSetGridShader* shader = m_context->GetPointSetGridShader();
    ASSERT_NE(shader, nullptr);
    KyvPointSetGridShader::CullFaceState saved;
    Ky::KyvGLSLProgramObject& program = shader->GetProgram(false, false);
    shader->Begin(program, kAxes, saved, 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint mode = 0, current = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &mode);
    EXPECT_EQ(mode, GL_BACK);
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<unsigned int>(current), program.GetHandle());
    shader->End(saved);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_CULL_FACE_MODE, &mode);
    EXPECT_EQ(mode, GL_FRONT);
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    // Programs are made once per variant; each variant has its own.
    EXPECT_EQ(&shader->GetProgram(false, false), &program);
    EXPECT_NE(shader->GetProgram(true, true).GetHandle(), program.GetHandle());
    EXPECT_EQ(shader->GetProgram(true, true).GetAttachedShaders().size(), 3u);
}

}  // namespace
