/*
 * Draws small models through a model drawer into a 64 x 64 bitmap and gives tests the means to
 * judge the pixels. The fixture makes the context, an empty model and the drawer; a test hangs
 * instances, bodies and meshes in the model, draws a frame and looks pixels up by view position.
 * Expected colours are worked out from live GL material and light state, so that has to happen
 * inside the frame callback.
 */
#include "DrawerTestSupport.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "kyfoundation/XformBuilders.h"

namespace KyRenderTest {

void DrawerTest::SetUp()
{
    RenderTest::SetUp();
    m_target = std::make_unique<DibTarget>(kFrame, kFrame);
    m_context = std::make_unique<Ky::KyvRenderingContext>(false, 0, nullptr);
    m_model = Ky::KymModel::CreateModel();
    m_drawer = std::make_shared<Ky::KyvModelDrawer>();
    m_drawer->Initialize();
}

void DrawerTest::TearDown()
{
    if (m_drawer && m_context) {
        // Terminate is handed the context inside a frame, so one is opened unless the test left
        // its own open. EndDraw then closes whichever it was.
        if (!m_context->IsDrawing()) m_context->BeginDraw(m_target->Dc(), true);
        m_drawer->Terminate(m_context.get());
        m_context->EndDraw(m_target->Dc(), false);
    }
    m_model.reset();
    m_drawer.reset();
    RenderTest::TearDown();
}

boost::intrusive_ptr<Ky::KymInstance> DrawerTest::AddInstance(boost::intrusive_ptr<Ky::KymBody> body,
                                                              const boost::optional<ON_Xform>& transform)
{
    auto instance = m_model->Create<Ky::KymInstance>();
    instance->SetChildBody(body);
    instance->SetTransform(transform);
    m_model->GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    return instance;
}

boost::intrusive_ptr<Ky::KymBody> DrawerTest::AddBody(const boost::optional<ON_Xform>& transform,
                                                      boost::intrusive_ptr<Ky::KymInstance>* instance)
{
    auto body = m_model->Create<Ky::KymBody>();
    auto made = AddInstance(body, transform);
    if (instance) *instance = made;
    return body;
}

boost::intrusive_ptr<Ky::KymMesh> DrawerTest::AddMesh(Ky::KymBody& body, boost::intrusive_ptr<Ky::KyaMesh> primitive)
{
    auto mesh = m_model->Create<Ky::KymMesh>();
    mesh->SetPrimitive(std::move(primitive));
    body.AddShape(mesh);
    return mesh;
}

void DrawerTest::DrawFrame(const std::function<void()>& inFrame)
{
    // A failed ASSERT returns from this function only; the calling test goes on to its next line.
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
    // Four units across 64 pixels give 16 pixels a unit, the scale that At and Centre rely on.
    m_context->SetupMatrix(m_modelView, Ky::OrthoMatrix(-2, 2, -2, 2, -10, 10), CRect(0, 0, kFrame, kFrame), nullptr);
    m_context->SetupDefaultLight();
    try {
        m_drawer->Draw(m_model, m_context.get(), nullptr);
        if (inFrame) inFrame();
    } catch (...) {
        // The frame is closed before the exception travels on, so that it is not still open at the
        // next BeginDraw.
        m_context->EndDraw(m_target->Dc(), false);
        throw;
    }
    EXPECT_TRUE(m_context->EndDraw(m_target->Dc(), false));
}

std::uint32_t DrawerTest::At(double x, double y) const
{
    // Undoes the orthographic projection only, not m_modelView. x = 0.5 gives 2.5 / 4 * 64 = 40; x
    // = 2 gives 64, which the clamp brings back to the last pixel, 63.
    const int px = std::clamp(static_cast<int>((x + 2.0) / 4.0 * kFrame), 0, kFrame - 1);
    const int py = std::clamp(static_cast<int>((y + 2.0) / 4.0 * kFrame), 0, kFrame - 1);
    return m_target->Rgb(px, py);
}

boost::intrusive_ptr<Ky::KyaMesh> Quad(double z, bool facingViewer, bool normals, double size, double cx)
{
    boost::intrusive_ptr<Ky::KyaMesh> mesh(new Ky::KyaMesh);
    auto vertices = std::make_shared<std::vector<ON_3dPoint>>(std::vector<ON_3dPoint>{
        {cx - size, -size, z}, {cx + size, -size, z}, {cx + size, size, z}, {cx - size, size, z}});
    using T = Ky::KyaMeshPrimitive::TriangleIndex;
    // Swapping the last two corners of each triangle reverses the winding and so turns the quad
    // away from +z.
    auto faces = std::make_shared<std::vector<T>>(facingViewer ? std::vector<T>{{{0, 1, 2}}, {{0, 2, 3}}}
                                                               : std::vector<T>{{{0, 2, 1}}, {{0, 3, 2}}});
    mesh->SetVertexArray(vertices);
    mesh->SetVertexIndexArray(faces);
    if (normals) {
        mesh->SetNormalArray(std::make_shared<std::vector<ON_3dVector>>(
            std::vector<ON_3dVector>{ON_3dVector(0, 0, facingViewer ? 1 : -1)}));
        // One index per triangle, both naming the single normal.
        mesh->SetNormalIndexArray(std::make_shared<Ky::KyaMeshPrimitive::IndexArray>(std::vector<std::size_t>{0, 0}));
    }
    return mesh;
}

std::array<int, 3> LitColor(const ON_3dVector& eyeNormal, unsigned int face)
{
    float ambient[4], diffuse[4], specular[4], emission[4], shininess = 0;
    glGetMaterialfv(face, GL_AMBIENT, ambient);
    glGetMaterialfv(face, GL_DIFFUSE, diffuse);
    glGetMaterialfv(face, GL_SPECULAR, specular);
    glGetMaterialfv(face, GL_EMISSION, emission);
    glGetMaterialfv(face, GL_SHININESS, &shininess);
    float la[4], ld[4], ls[4], lp[4], global[4];
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, la);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, ld);
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, ls);
    // GL returns the position in eye space, the space of eyeNormal. Its w is left out below, so
    // the light is taken as directional.
    glGetLightfv(GL_LIGHT0, GL_POSITION, lp);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, global);
    ON_3dVector n = eyeNormal, l(lp[0], lp[1], lp[2]);
    n.Unitize();
    l.Unitize();
    // Half vector for a viewer at infinity along +z.
    ON_3dVector h = l + ON_3dVector(0, 0, 1);
    h.Unitize();
    const double nl = std::max(0.0, n * l), nh = std::max(0.0, n * h);
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i) {
        double c = emission[i] + global[i] * ambient[i] + la[i] * ambient[i] + nl * ld[i] * diffuse[i];
        // A surface turned from the light gets no highlight; without this test a shininess of 0
        // would add the full specular term, as pow(nh, 0) is 1.
        if (nl > 0) c += std::pow(nh, shininess) * ls[i] * specular[i];
        out[i] = static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
    }
    return out;
}

::testing::AssertionResult Near(std::uint32_t rgb, const std::array<int, 3>& expected, int tolerance)
{
    const int got[3] = {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - expected[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << got[0] << ", " << got[1] << ", " << got[2] << ") expected (" << expected[0] << ", "
                   << expected[1] << ", " << expected[2] << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace KyRenderTest
