/*
 * Exercises the life of a rendering context: opening and closing frames, the lock around them, the
 * choice of pixel format, GL error reporting and extension lookup. Most tests use the fixture's
 * m_context and m_target: BeginDraw makes the context current, GL calls draw, EndDraw closes the
 * frame, and the pixels are then read from the DIB. The missing ARB entry and the old GL version
 * affect a whole process, so they run in children: a FrameTestChildren test starts the FrameChild
 * test that does the work.
 */
#include <GL/glew.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "RenderTestSupport.h"
#include "kygl/Wgl.h"
#include "kyrender/KyvGLException.h"
#include "kyrender/KyvGLSL.h"
#include "kyrender/KyvVboManager.h"
#include "kytest/QtTest.h"
#include "kywin32/DebugOutput.h"

namespace {

using namespace KyRenderTest;
using Ky::KyvRenderingContext;
using Ky::KyvVboHolder;
using Ky::KyvVboManager;

// Needs a current context. The clear colour stays set in that context after the call.
void ClearTo(float r, float g, float b)
{
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

using FrameTest = RenderTest;

TEST_F(FrameTest, KeepStateFrameLeavesBuffersAndPendingTexturesFullFrameClearsThem)
{
    // The second argument selects the kind of frame: false opens a full frame, which clears and
    // frees pending textures, and true keeps the state.
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
    ClearTo(1, 0, 0);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name. The texture exists for glIsTexture once it has been
    // bound, so without this line the check below would fail.
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Only queues the texture: it lives until the next full frame begins.
    m_context->SetUnusedTexture(texture);
    ASSERT_TRUE(m_context->EndDraw(m_target->Dc(), false));
    EXPECT_EQ(m_target->Rgb(3, 3), kRed);

    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(m_context->GetUnusedTextureCount(), 1u);
    ASSERT_TRUE(m_context->EndDraw(m_target->Dc(), false));
    EXPECT_EQ(m_target->Rgb(3, 3), kRed) << "a keep-state frame does not clear";

    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
    // The full BeginDraw has already emptied the queue, before anything is drawn in this frame.
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(m_context->GetUnusedTextureCount(), 0u);
    EXPECT_TRUE(m_context->IsEnabledDepthTest());
    ASSERT_TRUE(m_context->EndDraw(m_target->Dc(), false));
    EXPECT_EQ(m_target->Rgb(3, 3), kBlack) << "a full frame clears to black";
}

TEST_F(FrameTest, NestedBeginDrawOnSecondContextIsRefusedAndLeavesTheFirstFrame)
{
    // Has to exist before the refused BeginDraw so that its message is recorded.
    MessageRecorder messages;
    DibTarget other(8, 8);
    KyvRenderingContext second(true, 0, nullptr);
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
    // Kept to show that the refused calls leave the first context current.
    const HGLRC first = wglGetCurrentContext();
    EXPECT_FALSE(second.BeginDraw(other.Dc(), false));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], L"描画中に再度描画を開始しようとするのはNG");
    // The refused context's EndDraw must not close the other frame.
    EXPECT_FALSE(second.EndDraw(other.Dc(), false));
    EXPECT_EQ(wglGetCurrentContext(), first);
    // Drawing still reaches the first target, so the frame survived the refusal with more than its
    // handle.
    ClearTo(0, 1, 0);
    EXPECT_TRUE(m_context->EndDraw(m_target->Dc(), false));
    EXPECT_EQ(m_target->Rgb(1, 1), kGreen);
    EXPECT_FALSE(m_context->IsDrawing());
    // Both locks are free: each context opens a frame again.
    ASSERT_TRUE(second.BeginDraw(other.Dc(), false));
    EXPECT_TRUE(second.EndDraw(other.Dc(), false));
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    EXPECT_TRUE(m_context->EndDraw(m_target->Dc(), false));
    // The fixture knows nothing of this context, so the test ends it itself, with the DC it was
    // used on and while that target still exists.
    second.Terminate(other.Dc());
}

TEST_F(FrameTest, AnotherThreadsBeginDrawWaitsForEndDraw)
{
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    // Atomic because this thread reads entered while the other one may be writing it.
    std::atomic<bool> entered{false};
    std::atomic<bool> ended{false};
    // The thread only records results, and the checks stay in the test's own thread. Its BeginDraw
    // has to block here, not fail: a refusal would leave entered false to the end.
    std::thread other([&] {
        if (m_context->BeginDraw(m_target->Dc(), true)) {
            entered = true;
            ended = m_context->EndDraw(m_target->Dc(), false);
        }
    });
    // Gives the other thread time to reach BeginDraw. If it starts late, entered is still false
    // and the check below holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(entered);
    // Another thread cannot close this thread's frame either.
    EXPECT_TRUE(m_context->EndDraw(m_target->Dc(), false));
    // The join must follow EndDraw. With the frame still open the other thread would wait for the
    // lock and this one for the thread.
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_TRUE(ended);
}

TEST_F(FrameTest, ManagerThrowingAtEndDrawReleasesContextAndLock)
{
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    float vertex[3] = {};
    // One vertex pointer call without a normal pointer call makes the two counts differ, 1 against
    // 0. The mismatch is only reported by EndDraw.
    m_context->GetVboMan()->SetVertexPointer(0, 3, GL_FLOAT, 0, vertex);
    try {
        m_context->EndDraw(m_target->Dc(), false);
        FAIL() << "the count check did not throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "SetNormalPointer count != SetVertexPointer count");
    }
    // The exception leaves EndDraw after the context has been released, so the caller has nothing
    // to clean up.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false)) << "the lock stayed held";
    EXPECT_TRUE(m_context->EndDraw(m_target->Dc(), false));
}

TEST_F(FrameTest, TerminateThenBeginDrawInitializesAgainAndOldHoldersAreDropped)
{
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    ASSERT_NE(m_context->GetGLRC(), nullptr);
    // The holder and the program below are kept past Terminate on purpose, to outlive the managers
    // that made them.
    KyvVboHolder holder = m_context->GetVboMan()->CreateVbo();
    const float data[3] = {};
    m_context->GetVboMan()->SetBufferData(holder.GetName(), GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
    Ky::KyvGLSLProgramObject program = m_context->GetGlslMan()->CreateProgramObject();
    ASSERT_TRUE(m_context->EndDraw(m_target->Dc(), false));
    EXPECT_TRUE(m_context->Terminate(m_target->Dc()));
    EXPECT_EQ(m_context->GetGLRC(), nullptr);
    EXPECT_NE(m_context->GetVboMan(), nullptr) << "the managers stay until the next Initialize";

    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
    EXPECT_NE(m_context->GetGLRC(), nullptr);
    // The old managers are gone: their holders and programs drop their names instead of queueing them.
    holder.Reset();
    // Assigning an empty object releases the old program, as Reset does for the buffer holder.
    program = Ky::KyvGLSLProgramObject();
    // GL reuses small numbers as names, so an old name queued in a new manager could delete an
    // object of the new context. Both queues must stay empty.
    EXPECT_EQ(m_context->GetVboMan()->GetDeletionQueueSize(), 0u);
    EXPECT_EQ(m_context->GetGlslMan()->GetReleasedCount(), 0u);
    EXPECT_TRUE(m_context->EndDraw(m_target->Dc(), false));
}

TEST_F(FrameTest, EndDrawWithoutFrameIsFalse)
{
    EXPECT_FALSE(m_context->EndDraw(m_target->Dc(), true));
}

// Pixel formats.

struct ArbCall {
    // A flat list in which each name is followed by its value; Value reads it.
    std::vector<int> attributes;
    // Compared below with 1 for the call that ends the search and 0 for those before it.
    int found;
};

// Copies the recorded calls, so the result stays valid after the record is cleared.
std::vector<ArbCall> ArbCalls()
{
    int n = 0;
    const kygl::ChoosePixelFormatCall* calls = kygl::GetChoosePixelFormatCalls(&n);
    std::vector<ArbCall> out;
    for (int i = 0; i < n; ++i)
        out.push_back({std::vector<int>(calls[i].attributes, calls[i].attributes + calls[i].count), calls[i].found});
    return out;
}

// Looks at even positions only, so a value that equals the wanted name is not taken for it.
// Returns -1 for a name that was not passed. In a list of five entries positions 0 and 2 are
// tried, and a lone last entry, such as a terminator, is never read as a name.
int Value(const std::vector<int>& attributes, int name)
{
    for (std::size_t i = 0; i + 1 < attributes.size(); i += 2)
        if (attributes[i] == name) return attributes[i + 1];
    return -1;
}

TEST_F(FrameTest, PixelFormatRequestsTable)
{
    struct Case {
        bool bitmap;
        int samples;
        std::vector<int> tried;  // WGL_SAMPLES_ARB of each call
        int sampleBuffers;       // -1: not passed
    };
    // The first row expects a fallback: the request for 8 samples finds nothing and the one for 4
    // succeeds, so it relies on a driver with that range. Without multisampling the sample count
    // is still passed as 0, but the sample buffers attribute is left out.
    const Case cases[] = {
        {false, 8, {8, 4}, 1},
        {false, 0, {0}, -1},
        {false, 2, {2}, 1},
        {true, 0, {0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bitmap " << c.bitmap << " samples " << c.samples);
        DibTarget target(8, 8);
        KyvRenderingContext context(c.bitmap, c.samples, nullptr);
        // The probe runs with the first context of the process.
        if (!m_context->IsDrawing()) {
            // This frame must be closed before the context under test begins, because a nested
            // BeginDraw is refused.
            ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
            m_context->EndDraw(m_target->Dc(), false);
        }
        // Cleared after the fixture's frame, so that only the calls of the context under test are
        // counted.
        kygl::ClearChoosePixelFormatCalls();
        ASSERT_TRUE(context.BeginDraw(target.Dc(), false));
        ClearTo(0, 1, 0);
        ASSERT_TRUE(context.EndDraw(target.Dc(), false));
        const std::vector<ArbCall> calls = ArbCalls();
        ASSERT_EQ(calls.size(), c.tried.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(Value(calls[i].attributes, WGL_SAMPLES_ARB), c.tried[i]);
            EXPECT_EQ(Value(calls[i].attributes, WGL_SAMPLE_BUFFERS_ARB), c.sampleBuffers);
            EXPECT_EQ(Value(calls[i].attributes, WGL_DOUBLE_BUFFER_ARB), c.bitmap ? 0 : 1);
            EXPECT_EQ(Value(calls[i].attributes, WGL_DRAW_TO_BITMAP_ARB), c.bitmap ? 1 : -1);
            EXPECT_EQ(Value(calls[i].attributes, WGL_STENCIL_BITS_ARB), 0);
            // The search stops at the first hit, so only the last call may have found a format.
            EXPECT_EQ(calls[i].found, i + 1 == calls.size() ? 1 : 0);
        }
        // The checks above cover what was asked for; these read the format that the DC really has.
        PIXELFORMATDESCRIPTOR pfd{};
        ASSERT_GT(DescribePixelFormat(target.Handle(), GetPixelFormat(target.Handle()), sizeof pfd, &pfd), 0);
        EXPECT_EQ((pfd.dwFlags & PFD_DOUBLEBUFFER) != 0, !c.bitmap);
        EXPECT_EQ((pfd.dwFlags & PFD_DRAW_TO_BITMAP) != 0, c.bitmap);
        EXPECT_EQ(pfd.cDepthBits, 24);
        EXPECT_EQ(pfd.cStencilBits, 0);
        EXPECT_EQ(target.Rgb(4, 4), kGreen) << "the frame reaches the 32-bit DIB";
        // Ends the context while its target, a local of the same pass, still has a valid DC.
        context.Terminate(target.Dc());
    }
}

TEST(FrameChild, LegacyPathWithoutArbEntry)
{
    // The switch below changes the whole process, so this body must not run among the other tests.
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    // Has to precede the first context, because the probe for the ARB entry runs with that one.
    kygl::SetChoosePixelFormatARBAvailable(false);
    KyTest::QtApp();
    DibTarget target(8, 8);
    KyvRenderingContext context(false, 4, nullptr);
    ASSERT_TRUE(context.BeginDraw(target.Dc(), false));
    ClearTo(1, 0, 0);
    ASSERT_TRUE(context.EndDraw(target.Dc(), false));
    // No recorded call shows that the format was chosen without the ARB entry.
    EXPECT_TRUE(ArbCalls().empty());
    PIXELFORMATDESCRIPTOR pfd{};
    ASSERT_GT(DescribePixelFormat(target.Handle(), GetPixelFormat(target.Handle()), sizeof pfd, &pfd), 0);
    // Compares the whole flag word, so an additional flag fails as well. The 4 samples asked for
    // have no counterpart in this descriptor.
    EXPECT_EQ(pfd.dwFlags, static_cast<DWORD>(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER));
    EXPECT_EQ(target.Rgb(2, 2), kRed);
    context.Terminate(target.Dc());
}

TEST(FrameTestChildren, NoArbEntryTakesTheLegacyPath)
{
    // Keeps a child from starting children of its own.
    if (IsChild()) GTEST_SKIP();
    KyTest::ProcessResult result;
    // The child's output goes into the failure text, since its own checks are not visible here.
    EXPECT_TRUE(RunChildTest("FrameChild.LegacyPathWithoutArbEntry", {}, &result)) << result.output << result.errors;
}

TEST(FrameChild, OldGLShowsTheMessageOnceAndDrawsOn)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    KyTest::QtApp();
    MessageRecorder messages;
    DibTarget target(8, 8);
    KyvRenderingContext first(false, 0, nullptr);
    // A second context shows that the message appears once for the process and not once for each
    // context.
    KyvRenderingContext second(false, 0, nullptr);
    for (KyvRenderingContext* context : {&first, &second}) {
        // The old version is no reason to refuse: both contexts still open frames and draw.
        ASSERT_TRUE(context->BeginDraw(target.Dc(), false));
        ClearTo(0, 1, 0);
        ASSERT_TRUE(context->EndDraw(target.Dc(), false));
        EXPECT_EQ(target.Rgb(1, 1), kGreen);
    }
    ASSERT_EQ(messages.Texts().size(), 1u);
    const std::wstring& text = messages.Texts()[0];
    // The fixed start of the message: one sentence, a rule of 59 dashes and a line break.
    const std::wstring head = L"Display driver doesn't support OpenGL 2.1.\n" + std::wstring(59, L'-') + L"\n";
    EXPECT_EQ(text.substr(0, head.size()), head) << std::string(text.begin(), text.end());
    // Each label carries a leading line break, so it has to begin a line. The version label
    // includes 2.0, which ties the text to the override set by the parent; the other values depend
    // on the driver and are not compared.
    for (const wchar_t* label :
         {L"\nVendor : ", L"\nRenderer : ", L"\nOpenGL ver : 2.0", L"\nGLSL ver  : ", L"\nOpenGL extensions : "})
        EXPECT_NE((L"\n" + text).find(label), std::wstring::npos) << std::wstring(label).size();
    EXPECT_EQ(text.back(), L'\n');
    first.Terminate(target.Dc());
    second.Terminate(target.Dc());
}

TEST(FrameTestChildren, OldGLMessage)
{
    if (IsChild()) GTEST_SKIP();
    KyTest::ProcessResult result;
    // The override makes Mesa report version 2.0, below the 2.1 that the message names. The
    // language is fixed because the child compares the English text.
    EXPECT_TRUE(RunChildTest("FrameChild.OldGLShowsTheMessageOnceAndDrawsOn",
                             {{"MESA_GL_VERSION_OVERRIDE", "2.0"}, {"LANGUAGE", "en"}}, &result))
        << result.output << result.errors;
}

// GL errors.

std::wstring g_debug;
// Appends instead of replacing, so a second output would show up as surplus text in the
// comparison.
void Sink(std::wstring_view text)
{
    g_debug += text;
}

TEST_F(FrameTest, GLErrorCheckTextsAndQueuedErrors)
{
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    g_debug.clear();
    // The former sink is kept and put back below, so later tests do not write to g_debug.
    auto previous = kywin32::SetDebugSink(&Sink);
    glEnable(0xFFFF);  // GL_INVALID_ENUM, 0x0500
    // The stack holds a single matrix here, so the pop underflows and raises an error that differs
    // from the first.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();  // GL_STACK_UNDERFLOW, 0x0504
    int line = 0;
    try {
        // The exception names the line of the macro, so KY_GL_CHECK must stay directly below this
        // statement. Anything inserted between them makes the expected number wrong.
        line = __LINE__ + 1;
        KY_GL_CHECK();
        FAIL() << "no exception";
    } catch (const Ky::KyvGLException& e) {
        EXPECT_EQ(e.GetCode(), 0x0500u);
        const std::string where = std::string(__FILE__) + "(" + std::to_string(line) + ")";
        EXPECT_EQ(e.GetWhere(), where);
        EXPECT_EQ(std::string(e.what()), "GLError " + where + " 0x0500");
    }
    // The debug text prints the code in decimal and the exception in hexadecimal: 1280 is 0x0500.
    EXPECT_EQ(g_debug, L"GLError: 1280\n");
    // The check took the first error; CheckError consumes a new one once.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Starts again from an empty error queue with exactly one new error.
    glPopMatrix();
    // False means that an error was found. Reading it removes it, so the second call returns true.
    EXPECT_FALSE(KyvRenderingContext::CheckError());
    EXPECT_TRUE(KyvRenderingContext::CheckError());
    EXPECT_NO_THROW(KY_GL_CHECK());
    kywin32::SetDebugSink(previous);
    const Ky::KyvGLException copy(0x0502, "x.cpp(7)");
    // The copy must carry both the text and the code, as throwing and catching by value would
    // need.
    const Ky::KyvGLException copied = copy;  // NOLINT(performance-unnecessary-copy-initialization): the copy is tested
    EXPECT_STREQ(copied.what(), "GLError x.cpp(7) 0x0502");
    EXPECT_EQ(copied.GetCode(), 0x0502u);
    EXPECT_TRUE(m_context->EndDraw(m_target->Dc(), false));
}

TEST_F(FrameTest, ExtensionNamesAreWholeWords)
{
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    const std::string all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // With a single name in the list, find returns npos and substr takes the whole string.
    const std::string firstName = all.substr(0, all.find(' '));
    EXPECT_TRUE(KyvRenderingContext::IsExtensionSupported(firstName.c_str()));
    EXPECT_TRUE(KyvRenderingContext::IsExtensionSupported("GL_ARB_vertex_buffer_object"));
    // The shortened name still occurs in the list, so a plain substring search would wrongly
    // accept it.
    EXPECT_FALSE(KyvRenderingContext::IsExtensionSupported(firstName.substr(0, firstName.size() - 1).c_str()));
    EXPECT_FALSE(KyvRenderingContext::IsExtensionSupported("GL_ARB_vertex_buffer"));      // only a prefix of a name
    EXPECT_FALSE(KyvRenderingContext::IsExtensionSupported("ARB_vertex_buffer_object"));  // the end of a name
    EXPECT_FALSE(KyvRenderingContext::IsExtensionSupported(""));
    // A name with the separator behind it also occurs in the raw list when more names follow, yet
    // it is not a name.
    EXPECT_FALSE(KyvRenderingContext::IsExtensionSupported((firstName + " ").c_str()));
    EXPECT_TRUE(m_context->EndDraw(m_target->Dc(), false));
}

}  // namespace
