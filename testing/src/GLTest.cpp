#include "kytest/GLTest.h"

#include <GL/glew.h>

#include <mutex>

namespace KyTest {

namespace {

struct SharedContext {
    std::unique_ptr<kygl::OffscreenContext> context;
    std::string error;
};

SharedContext& Shared()
{
    // One context per process: EGL set-up is slow and tests run one at a time within a process.
    static SharedContext shared;
    static std::once_flag once;
    std::call_once(
        once, [] { shared.context = kygl::OffscreenContext::Create(GLTest::kWidth, GLTest::kHeight, &shared.error); });
    return shared;
}

}  // namespace

void GLTest::SetUp()
{
    SharedContext& shared = Shared();
    if (!shared.context) GTEST_SKIP() << "no off-screen GL context: " << shared.error;
    m_context = shared.context.get();
    ASSERT_TRUE(m_context->MakeCurrent());
    if (m_context->Width() != kWidth || m_context->Height() != kHeight) {
        ASSERT_TRUE(m_context->Resize(kWidth, kHeight));
    }
    m_context->BindFramebuffer();
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GLTest::TearDown()
{
    if (!m_context) return;
    // Leave no error behind for the next test.
    while (glGetError() != GL_NO_ERROR) {
    }
}

}  // namespace KyTest
