/*
 * Checks the rendering context and its GLSL manager against a live GL context, comparing what they
 * report with what GL itself returns and with pixels in the DIB. The fixture opens a frame before
 * each test, and tests about frame boundaries close it and open further ones themselves. Two kinds
 * of state run through the cases: the context's cached copy of GL switches, lights and flags, and
 * the manager's list of released shader and program handles, which are deleted only at a frame
 * boundary. Most GL queries therefore have to be made while a frame is open.
 */
#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <optional>

#include "RenderTestSupport.h"
#include "kyrender/KyvGLException.h"
#include "kyrender/KyvGLSL.h"
#include "kyrender/KyvVboManager.h"

namespace {

using namespace KyRenderTest;
using Ky::KyvGLSLProgramObject;
using Ky::KyvGLSLShaderObject;

// Every test body starts inside an open frame, so it can call GL at once.
class StateTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_TRUE(BeginFrame());
    }
    void TearDown() override
    {
        // A test may have ended its frame or terminated the context already, so the frame is
        // closed only if one is still open, and before the base class tears down.
        if (m_context->IsDrawing()) m_context->EndDraw(m_target->Dc(), false);
        RenderTest::TearDown();
    }
};

const char* kVertex = "void main() { gl_Position = ftransform(); }";
// The output depends on the uniform alone, so a pixel read back proves that SetUniform4f reached
// the program.
const char* kFragment = "uniform vec4 colour; void main() { gl_FragColor = colour; }";

TEST_F(StateTest, ProgramsCompileLinkUseAndDeleteAtTheNextFrame)
{
    Ky::KyvGLSLManager* glsl = m_context->GetGlslMan();
    GLuint programHandle = 0, shaderHandle = 0;
    {
        KyvGLSLProgramObject program = glsl->CreateProgramObject();
        {
            // The named shader ends with this inner block and the fragment shader is a temporary,
            // so from there on only the copies inside the program hold them.
            KyvGLSLShaderObject vertex = glsl->CreateShaderObject(kVertex, GL_VERTEX_SHADER_ARB);
            program.Attach(vertex);
            program.Attach(glsl->CreateShaderObject(kFragment, GL_FRAGMENT_SHADER_ARB));
            // Kept as a bare number, which owns nothing, to ask GL about the shader after its
            // wrappers are gone.
            shaderHandle = vertex.GetHandle();
        }
        // The program's copies keep the shaders alive.
        EXPECT_EQ(glsl->GetReleasedCount(), 0u);
        EXPECT_TRUE(glIsShader(shaderHandle));
        EXPECT_EQ(program.Link(), 0);
        program.Use();
        // A copy stands for the same GL program but is a separate object; using it while the first
        // one is in use must throw.
        KyvGLSLProgramObject second = program;
        EXPECT_STREQ(
            [&] {
                try {
                    second.Use();
                } catch (const std::runtime_error& e) {
                    // Static, because the returned pointer has to outlive the lambda until
                    // EXPECT_STREQ has compared it. If nothing is thrown, the empty string makes
                    // the comparison fail.
                    static std::string text;
                    text = e.what();
                    return text.c_str();
                }
                return "";
            }(),
            "cannot use program object: other program object is working");
        program.SetUniform4f("colour", 0, 0, 1, 1);
        program.SetUniform1f("no such uniform", 1.0f);  // location -1: ignored
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // One triangle with legs of length 4 that covers the whole square from -1 to 1.
        glBegin(GL_TRIANGLES);
        glVertex2f(-1, -1);
        glVertex2f(3, -1);
        glVertex2f(-1, 3);
        glEnd();
        program.Disable();
        // Disable frees the program for a new Use, which must not throw this time.
        EXPECT_NO_THROW(program.Use());
        program.Disable();
        programHandle = program.GetHandle();
        // The frame ends inside the block on purpose of order: both program copies are destroyed
        // after it, outside any frame, and the handles have to wait in the list.
        m_context->EndDraw(m_target->Dc(), false);
        EXPECT_EQ(m_target->Rgb(5, 5), 0x0000FFu);
        // The last copies go outside a frame: nothing is deleted yet.
    }
    // One program and two shaders.
    EXPECT_EQ(glsl->GetReleasedCount(), 3u);
    EXPECT_THROW(glsl->CreateProgramObject(), std::runtime_error) << "not drawing";
    // Starting a frame empties the list. The handles can be checked afterwards because a context
    // is current again.
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    EXPECT_EQ(glsl->GetReleasedCount(), 0u);
    EXPECT_FALSE(glIsProgram(programHandle));
    EXPECT_FALSE(glIsShader(shaderHandle));
}

// Contexts sharing objects share one manager. A handle let go waits for a frame boundary of the context that made
// it (the driver's per-context copies of a program go safely only with a deletion there), or of any context of the
// manager once its own is terminated.
TEST_F(StateTest, ReleasedHandlesWaitForTheContextThatMadeThem)
{
    m_context->EndDraw(m_target->Dc(), false);
    DibTarget otherTarget(kSize, kSize);
    Ky::KyvRenderingContext other(true, 0, nullptr);
    ASSERT_TRUE(KyRenderTest::ShareObjectsOf(*m_context, other, otherTarget));
    ASSERT_EQ(other.GetGlslMan(), m_context->GetGlslMan());
    Ky::KyvGLSLManager* glsl = m_context->GetGlslMan();
    // Runs the body in one complete frame of the given context, so each call passes two
    // boundaries, its begin and its end. A failed ASSERT leaves only the lambda.
    auto frameOf = [&](Ky::KyvRenderingContext& rc, DibTarget& target, auto&& body) {
        ASSERT_TRUE(rc.BeginDraw(target.Dc(), true));
        body();
        ASSERT_TRUE(rc.EndDraw(target.Dc(), false));
    };

    // Optionals let the test choose the exact moment, and so the context, in which a program is
    // let go.
    std::optional<KyvGLSLProgramObject> first, second;
    GLuint firstHandle = 0, secondHandle = 0;
    frameOf(*m_context, *m_target, [&] {
        first = glsl->CreateProgramObject();
        firstHandle = first->GetHandle();
    });
    frameOf(other, otherTarget, [&] {
        second = glsl->CreateProgramObject();
        secondHandle = second->GetHandle();
        // Made in the first context but let go while the other one is drawing: it has to stay in
        // the list until the first context reaches a boundary.
        first.reset();
    });
    // Two boundaries of the other context have passed; the first context's program is still there.
    frameOf(other, otherTarget, [&] {
        EXPECT_TRUE(glIsProgram(firstHandle));
        EXPECT_EQ(glsl->GetReleasedCount(), 1u);
    });
    frameOf(*m_context, *m_target, [&] {
        EXPECT_FALSE(glIsProgram(firstHandle));
        EXPECT_EQ(glsl->GetReleasedCount(), 0u);
        // Let go in the first context's frame, made in the other one: it waits for that one.
        second.reset();
        first = glsl->CreateProgramObject();
        // Read again, since this is a new program; the old handle was deleted at the start of this
        // frame.
        firstHandle = first->GetHandle();
    });
    EXPECT_EQ(glsl->GetReleasedCount(), 1u);
    // From here on the first context has no more boundaries, so programs it made can only be
    // deleted through the other one.
    m_context->Terminate(m_target->Dc());
    frameOf(other, otherTarget, [&] {
        EXPECT_FALSE(glIsProgram(secondHandle));
        // Made by the terminated context, let go now: any context of the manager deletes it.
        EXPECT_TRUE(glIsProgram(firstHandle));
        // Let go in the middle of a frame, so it is deleted at the next boundary, the end of this
        // frame or the start of the next.
        first.reset();
    });
    frameOf(other, otherTarget, [&] {
        EXPECT_FALSE(glIsProgram(firstHandle));
        EXPECT_EQ(glsl->GetReleasedCount(), 0u);
    });
    // The fixture knows nothing of this second context, so the test terminates it itself, while
    // its target still exists.
    other.Terminate(otherTarget.Dc());
}

// A context's token stays the same over its frames and is another context's or a later context's with the same
// handle (after the termination) never.
TEST_F(StateTest, ContextTokensLastUntilTheContextIsTerminated)
{
    Ky::KyvGLSLManager* glsl = m_context->GetGlslMan();
    // Holding the shared pointer keeps the token alive, so a later token cannot turn up at the
    // same address and compare equal by chance.
    const std::shared_ptr<const void> token = glsl->GetCurrentContextToken();
    ASSERT_NE(token, nullptr);
    m_context->EndDraw(m_target->Dc(), false);
    EXPECT_EQ(glsl->GetCurrentContextToken(), nullptr) << "no context current";
    DibTarget otherTarget(kSize, kSize);
    Ky::KyvRenderingContext other(true, 0, nullptr);
    ASSERT_TRUE(KyRenderTest::ShareObjectsOf(*m_context, other, otherTarget));
    ASSERT_TRUE(other.BeginDraw(otherTarget.Dc(), true));
    EXPECT_NE(glsl->GetCurrentContextToken(), token);
    ASSERT_TRUE(other.EndDraw(otherTarget.Dc(), false));
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    EXPECT_EQ(glsl->GetCurrentContextToken(), token);
    // As if this handle were a later context's.
    glsl->OnContextTerminated(m_context->GetGLRC());
    EXPECT_NE(glsl->GetCurrentContextToken(), token);
    m_context->EndDraw(m_target->Dc(), false);
    other.Terminate(otherTarget.Dc());
}

TEST_F(StateTest, CompileFailureCarriesTheLogAndPendingErrorsStopCompileAndLink)
{
    Ky::KyvGLSLManager* glsl = m_context->GetGlslMan();
    try {
        glsl->CreateShaderObject("void main() { this is not glsl; }", GL_FRAGMENT_SHADER_ARB);
        FAIL();
    } catch (const Ky::KyvGLSLException& e) {
        const std::string prefix = "cannot compile shader code: ";
        // Only the prefix is fixed; the text after it comes from the driver and differs between
        // machines.
        EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix);
        EXPECT_GT(std::string(e.what()).size(), prefix.size()) << "the driver's log follows";
    }
    KyvGLSLProgramObject program = glsl->CreateProgramObject();
    program.Attach(glsl->CreateShaderObject(kVertex, GL_VERTEX_SHADER_ARB));
    // An invalid enum leaves an error pending in GL without any other effect. Link finds it and
    // returns -1.
    glEnable(0xFFFF);
    EXPECT_EQ(program.Link(), -1);
    // Raised anew for the next check, because reading a GL error clears it.
    glEnable(0xFFFF);
    try {
        glsl->CreateShaderObject(kVertex, GL_VERTEX_SHADER_ARB);
        FAIL();
    } catch (const std::runtime_error& e) {
        // The pending error is seen by the object's creation or by Compile, whichever reads it first.
        const std::string what = e.what();
        EXPECT_TRUE(what == "cannot create glsl object" || what == "errors occurred before compiling") << what;
    }
}

TEST_F(StateTest, CachedSwitchesChangeGLOnlyOnChange)
{
    m_context->EnableLighting();
    m_context->EnableLighting();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    glDisable(GL_LIGHTING);  // behind the cache's back
    // Makes no GL call, as the cached flag already says on; that is why the query below still
    // finds lighting off.
    m_context->EnableLighting();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << "the cache still says enabled";
    // Reads the real state back into the cache, after which EnableLighting sees a difference and
    // calls GL again.
    m_context->SyncCachedGLStatus(true);
    EXPECT_FALSE(m_context->IsEnabledLighting());
    m_context->EnableLighting();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    m_context->DisableLighting();
    m_context->SetDepthRange(0.25, 0.75);
    double range[2];
    glGetDoublev(GL_DEPTH_RANGE, range);
    EXPECT_DOUBLE_EQ(range[0], 0.25);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    m_context->BindTexture2D(texture);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    // The parameter has to be registered before the sync, which then reads its value from the
    // texture bound at that moment. The list holds pairs of name and value.
    m_context->AddCachedTextureParameter(GL_TEXTURE_MIN_FILTER);
    m_context->SetTexParameter2D(GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    m_context->SyncCachedGLStatus(true);
    ASSERT_EQ(m_context->GetCachedGLStatus().textureParameters.size(), 1u);
    EXPECT_EQ(m_context->GetCachedGLStatus().textureParameters[0].second, GL_NEAREST);
    // Unbound through the context before deletion, so the cache does not go on naming a texture
    // that is gone.
    m_context->BindTexture2D(0);
    glDeleteTextures(1, &texture);
    m_context->SetDepthRange(0, 1);
}

TEST_F(StateTest, LightSlotsSpotsAndErasing)
{
    const Ky::vector4 white(1, 1, 1, 1);
    // Eight lights fill slots 0 to 7 in order, so identifier n starts out in slot n - 1.
    for (std::uint64_t id = 1; id <= 8; ++id) EXPECT_TRUE(m_context->SetupLight(id, 0.2f, white, 0.8f, true)) << id;
    EXPECT_FALSE(m_context->SetupLight(9, 0.2f, white, 0.8f, true)) << "the ninth light";
    EXPECT_TRUE(m_context->SetupLight(3, 0.5f, white, 1.0f, true)) << "a known identifier keeps its slot";
    // Frees slot 3, the only gap, which identifier 9 then takes.
    EXPECT_TRUE(m_context->EraseLight(4));
    EXPECT_TRUE(m_context->SetupLight(9, 0.2f, white, 0.8f, false));
    float ambient[4];
    glGetLightfv(GL_LIGHT2, GL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 0.5f);  // identifier 3 lives in slot 2
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3)) << "identifier 9 took the freed slot, disabled";
    EXPECT_FALSE(m_context->EraseLight(42));
    // Identifiers 1 to 3 and 5 to 9 hold all eight slots by now, so a new one is refused.
    EXPECT_FALSE(m_context->SetupLight(0x100000000ull, 0.2f, white, 0.8f, true)) << "no slot is left";

    // Empties every slot, so that the spot light lands in GL_LIGHT0, where it is queried.
    // Identifier 4 is already gone, so the results are not checked.
    for (std::uint64_t id = 1; id <= 9; ++id) m_context->EraseLight(id);
    const float pi = static_cast<float>(ON_PI);
    ASSERT_TRUE(m_context->SetupSpotLight(5, Ky::vector3(1, 0, 0), 30 * pi / 180, 45 * pi / 180, Ky::vector3(0, 0, -2),
                                          Ky::vector3(1, 2, 3), 0));
    float exponent = 0, cutoff = 0, direction[3];
    glGetLightfv(GL_LIGHT0, GL_SPOT_EXPONENT, &exponent);
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
    glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, direction);
    // The angles go in as radians and the cutoff comes back in degrees, 45 for the outer one. The
    // direction of length 2 comes back with length 1.
    EXPECT_NEAR(exponent, 2.41, 0.01);
    EXPECT_NEAR(cutoff, 45.0, 1e-4);
    EXPECT_NEAR(direction[2], -1.0, 1e-6);
    ASSERT_TRUE(m_context->EraseLight(5));
    // Erasing must reset the cutoff to 180, GL's value for no cone; otherwise the next light in
    // this slot would still be a spot.
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
    EXPECT_FLOAT_EQ(cutoff, 180.0f);

    // The default light keeps its screen direction under any model-view matrix.
    ON_Xform rotation;
    // GL transforms a light position by the model-view matrix in force when it is set. Without
    // compensation this quarter turn about z would turn (-1, 1, 5) into (-1, -1, 5), and the check
    // on y would fail.
    rotation.Rotation(ON_PI / 2, ON_3dVector(0, 0, 1), ON_3dPoint(0, 0, 0));
    m_context->SetModelViewMatrix(rotation);
    m_context->SetupDefaultLight();
    float position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);  // eye coordinates
    ON_3dVector expected(-1, 1, 5);
    expected.Unitize();
    EXPECT_NEAR(position[0], expected.x, 1e-5);
    EXPECT_NEAR(position[1], expected.y, 1e-5);
    EXPECT_NEAR(position[2], expected.z, 1e-5);
    // A fourth component of 0 marks a directional light.
    EXPECT_FLOAT_EQ(position[3], 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(m_context->EraseDefaultLight());
}

TEST_F(StateTest, MaterialsAndTheTransparencyTestSkipDrawing)
{
    ON_Material material;
    material.SetShine(ON_Material::MaxShine());
    m_context->SetupMaterial(&material, GL_FRONT_AND_BACK);
    // Starts at a value GL does not return, so a query that writes nothing is noticed. The shine
    // is reversed on its way to GL: the maximum gives 0, and 0 gives 128.
    float shininess = -1;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, 0.0f);
    material.SetShine(0);
    m_context->SetupMaterial(&material, GL_FRONT_AND_BACK);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, 128.0f);

    const std::vector<ON_3dPoint> line{{-1, 0.05, 0}, {1, 0.05, 0}};
    const Ky::vector4 half(1, 1, 1, 0.5f), opaque(1, 1, 1, 1), none(0, 0, 0, 0.5f), noneOpaque(0, 0, 0, 1);
    struct Case {
        bool mode;  // true: a pass of transparent materials only
        bool transparent;
        bool drawn;
    };
    // Drawn exactly when the material's transparency equals the mode of the pass: the opaque pass
    // skips transparent materials and the transparent pass skips opaque ones.
    const Case cases[] = {{false, true, false}, {false, false, true}, {true, true, true}, {true, false, false}};
    for (const Case& c : cases) {
        // The first round still has the frame from SetUp open, which IsDrawing accepts; later
        // rounds need a new one, since each ends its frame to read the pixels. The test flags are
        // set again in every frame because a full frame clears them.
        ASSERT_TRUE(BeginFrame() || m_context->IsDrawing());
        m_context->EnableTransparencyTest(true);
        m_context->SetTransparencyTestMode(c.mode);
        if (c.transparent)
            m_context->SetupMaterial(0.2f, 10.0f, half, none, half, GL_FRONT_AND_BACK);
        else
            m_context->SetupMaterial(0.2f, 10.0f, opaque, noneOpaque, opaque, GL_FRONT_AND_BACK);
        EXPECT_EQ(m_context->IsSkipDrawing(), !c.drawn);
        // With lighting off the line takes the plain white of glColor3f whatever the material, so
        // white pixels tell only whether it was drawn.
        m_context->DisableLighting();
        glColor3f(1, 1, 1);
        m_context->DrawPolyline(line, boost::none);
        m_context->EndDraw(m_target->Dc(), false);
        EXPECT_EQ(m_target->Count(0xFFFFFF) > 0, c.drawn) << c.mode << c.transparent;
    }
    // A full frame clears the flags.
    ASSERT_TRUE(BeginFrame());
    EXPECT_FALSE(m_context->IsSkipDrawing());
}

TEST_F(StateTest, ClipPlanesAreLastInFirstOut)
{
    const double a[4] = {1, 0, 0, 0}, b[4] = {0, 1, 0, 0};
    EXPECT_EQ(m_context->AddClipPlane(a), GL_CLIP_PLANE0);
    EXPECT_EQ(m_context->AddClipPlane(b), GL_CLIP_PLANE0 + 1);
    EXPECT_EQ(m_context->GetClipPlaneCount(), 2);
    // Planes are removed in reverse order of adding, using the GL name that AddClipPlane returned;
    // the earlier plane must stay enabled.
    m_context->RemoveClipPlane(GL_CLIP_PLANE0 + 1);
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE1));
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));
    EXPECT_EQ(m_context->GetClipPlaneCount(), 1);
    m_context->RemoveClipPlane(GL_CLIP_PLANE0);
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
    m_context->EndDraw(m_target->Dc(), false);
    ASSERT_TRUE(BeginFrame());
    EXPECT_EQ(m_context->GetClipPlaneCount(), 0);
}

}  // namespace
