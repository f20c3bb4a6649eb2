/*
 * Exercises the buffer manager inside an open frame, from creating and filling buffers to drawing
 * with them and releasing them. The fixture opens the frame, takes the manager from the context
 * and closes the frame again unless the test has done so. A draw needs the vertex, normal, colour
 * and texture coordinate pointers to have been set equally often, so the tests set all four even
 * when only the vertices matter. A buffer name becomes valid once data has been stored under it,
 * and a released one waits in a queue until a frame begins.
 */
#include <GL/glew.h>

#include <functional>
#include "RenderTestSupport.h"
#include "kyrender/KyvGLException.h"
#include "kyrender/KyvGLSL.h"
#include "kyrender/KyvVboManager.h"

namespace {

using namespace KyRenderTest;
using Ky::KyvVboHeader;
using Ky::KyvVboHolder;
using Ky::KyvVboManager;

// Passed as a buffer name, this switches an array off while its setter still counts. It differs
// from the name 0, which reads from client memory.
constexpr unsigned kOff = KyvVboManager::kDisabled;

class VboManagerTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_TRUE(BeginFrame());
        m = m_context->GetVboMan();
    }
    void TearDown() override
    {
        // Some tests end the frame themselves, so it is closed here only if it is still open.
        if (m_context->IsDrawing()) m_context->EndDraw(m_target->Dc(), false);
        RenderTest::TearDown();
    }
    // Storing the data makes the name valid for the manager, while the header tells the holder's
    // users how to read it. Three floats make one element: {0, 0, 0} is stored as 12 bytes with a
    // count of 1. A length that is not a multiple of 3 would be rounded down in the count.
    KyvVboHolder Filled(std::vector<float> data)
    {
        KyvVboHolder h = m->CreateVbo();
        m->SetBufferData(h.GetName(), GL_ARRAY_BUFFER, static_cast<long long>(data.size() * 4), data.data(),
                         GL_STATIC_DRAW);
        h.SetHeader(KyvVboHeader({{GL_VERTEX_ARRAY, GL_FLOAT, 3}}, data.size() / 3));
        return h;
    }
    // Calls each of the four setters once, which keeps their counts equal for the next draw. Only
    // the vertices are read; the other three arrays are switched off.
    void SetAll(unsigned vertex, const void* pointer)
    {
        m->SetVertexPointer(vertex, 3, GL_FLOAT, 0, pointer);
        m->SetNormalPointer(kOff, 0, 0, nullptr);
        m->SetColorPointer(kOff, 0, 0, 0, nullptr);
        m->SetTexCoordPointer(kOff, 0, 0, 0, nullptr);
    }
    // Borrowed from the context in SetUp and not deleted here.
    KyvVboManager* m = nullptr;
};

// Returns an empty string if nothing is thrown, so a call that wrongly succeeds shows up as a
// mismatch with the expected message.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The frame is ended first, because a buffer can be created only while drawing. TearDown then
// finds no open frame and leaves it at that.
TEST_F(VboManagerTest, CreationOutsideFramesIsRefused)
{
    m_context->EndDraw(m_target->Dc(), false);
    EXPECT_EQ(ErrorOf([&] { m->CreateVbo(); }), "not drawing");
    Ky::KyvGLSLManager* glsl = m_context->GetGlslMan();
    EXPECT_FALSE(m->IsDrawing());
    (void)glsl;
}

TEST_F(VboManagerTest, FailureMessagesTable)
{
    // This holder has a name but no data, which is the state that several of the cases need. None
    // of them may fill it.
    KyvVboHolder unfilled = m->CreateVbo();
    float vertex[3] = {};
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"never filled", [&] { m->SetVertexPointer(unfilled.GetName(), 3, GL_FLOAT, 0, nullptr); }, "invalid vbo"},
        {"draw unfilled",
         [&] {
             // The pointers are set first so that their counts agree and the error can only come
             // from the index buffer's name.
             SetAll(0, vertex);
             m->DrawElements(unfilled.GetName(), GL_POINTS, 1, GL_UNSIGNED_INT, nullptr);
         },
         "invalid vbo"},
        {"sub data", [&] { m->SetBufferSubData(unfilled.GetName(), GL_ARRAY_BUFFER, 0, 4, vertex); }, "invalid vbo"},
        {"name 0", [&] { m->SetBufferData(0, GL_ARRAY_BUFFER, 4, vertex, GL_STATIC_DRAW); }, "invalid vbo bind"},
        {"bad target", [&] { m->SetBufferData(unfilled.GetName(), GL_TEXTURE_2D, 4, vertex, GL_STATIC_DRAW); },
         "invalid vbo bind"},
        {"only vertex",
         [&] {
             // This case and the next two each set one pointer more than the last. The draw
             // compares the counts in the order normal, colour, texture coordinate, and the
             // message names the first that lags behind.
             m->SetVertexPointer(0, 3, GL_FLOAT, 0, vertex);
             m->DrawArrays(GL_POINTS, 0, 1);
         },
         "SetNormalPointer count != SetVertexPointer count"},
        {"no colour",
         [&] {
             m->SetVertexPointer(0, 3, GL_FLOAT, 0, vertex);
             m->SetNormalPointer(kOff, 0, 0, nullptr);
             m->DrawArrays(GL_POINTS, 0, 1);
         },
         "SetColorPointer count != SetVertexPointer count"},
        {"no texture",
         [&] {
             m->SetVertexPointer(0, 3, GL_FLOAT, 0, vertex);
             m->SetNormalPointer(kOff, 0, 0, nullptr);
             m->SetColorPointer(kOff, 0, 0, 0, nullptr);
             m->DrawArrays(GL_POINTS, 0, 1);
         },
         "SetTexCoordPointer count != SetVertexPointer count"},
        {"array type", [&] { m->SetIgnorePointer(GL_INDEX_ARRAY, 1); }, "invalid array type"},
        {"data type",
         [&] {
             KyvVboHeader({{GL_VERTEX_ARRAY, GL_HALF_FLOAT, 3}}, 1).GetStride();
         },
         "unknown type"},
        {"no index entry",
         [&] {
             // The headers made by Filled describe a vertex array only, so the second holder has
             // no index entry to draw from.
             Ky::VboUtils::Draw(m, GL_POINTS, Filled({0, 0, 0}), Filled({0, 0, 0}));
         },
         "index array not found in vbo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(c.call), c.message) << c.what;
        // The counts are equal again: a full set of pointers draws.
        SetAll(0, vertex);
        // A failed call must leave no count behind. SetAll adds one to each of the four, so a
        // vertex count left over from the case would still make this draw throw.
        EXPECT_NO_THROW(m->DrawArrays(GL_POINTS, 0, 1)) << c.what;
    }
}

// The size is 2 to the power of 32, or 4,294,967,296 bytes. The GL error, 0x0505 for out of
// memory, arrives as an exception, and the name must not count as valid afterwards. A negative
// size throws as well.
TEST_F(VboManagerTest, HugeBufferIsOutOfMemoryAndStaysInvalid)
{
    KyvVboHolder h = m->CreateVbo();
    try {
        m->SetBufferData(h.GetName(), GL_ARRAY_BUFFER, 1ll << 32, nullptr, GL_STATIC_DRAW);
        FAIL();
    } catch (const Ky::KyvGLException& e) {
        EXPECT_EQ(e.GetCode(), 0x0505u);
        // The reported place is compared as literal text, so a change to what the manager reports
        // here breaks the test.
        EXPECT_NE(e.GetWhere().find("KyvVboManager.cpp(115)"), std::string::npos) << e.GetWhere();
    }
    EXPECT_FALSE(m->IsValidName(h.GetName()));
    EXPECT_THROW(m->SetBufferData(h.GetName(), GL_ARRAY_BUFFER, -1, nullptr, GL_STATIC_DRAW), Ky::KyvGLException);
}

// Copies of a holder share one buffer, and only the last release gives it up. From then on the
// manager treats the name as invalid, but the GL buffer itself lives until the next BeginDraw
// empties the queue.
TEST_F(VboManagerTest, ReleasedBuffersWaitForTheNextFrameBoundary)
{
    KyvVboHolder h = Filled({0, 0, 0});
    const unsigned name = h.GetName();
    KyvVboHolder copy = h;
    h.Reset();
    EXPECT_TRUE(m->IsValidName(name)) << "a copy keeps the buffer";
    m_context->EndDraw(m_target->Dc(), false);
    copy.Reset();  // between frames: queued, no GL call
    EXPECT_EQ(m->GetDeletionQueueSize(), 1u);
    EXPECT_FALSE(m->IsValidName(name));
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    EXPECT_EQ(m->GetDeletionQueueSize(), 0u);
    // glIsBuffer needs a current context, so it is asked only after the new frame has begun.
    EXPECT_FALSE(glIsBuffer(name));
}

// The two points land around pixels (8, 8) and (24, 24) of the 32 pixel view. The first draw would
// light both if it drew at all. The second starts at the index value 1 and lights only the point
// at (24, 24), so a black pixel at (8, 8) shows that the first drew nothing.
TEST_F(VboManagerTest, DrawElementsWithDisabledNameDrawsNothingAndZeroReadsClientIndices)
{
    const float points[6] = {-0.5f, -0.5f, 0, 0.5f, 0.5f, 0};
    const unsigned indices[2] = {0, 1};
    m_context->SetPointSize(3.0f);
    glColor3f(1, 1, 1);
    SetAll(0, points);
    m->DrawElements(kOff, GL_POINTS, 2, GL_UNSIGNED_INT, indices);
    SetAll(0, points);
    m->DrawElements(0, GL_POINTS, 1, GL_UNSIGNED_INT, indices + 1);
    m_context->EndDraw(m_target->Dc(), false);
    EXPECT_EQ(m_target->Rgb(24, 24), 0xFFFFFFu);
    EXPECT_EQ(m_target->Rgb(8, 8), 0x000000u);
}

// Passing a pointer does not by itself enable its array. Normals follow lighting, texture
// coordinates follow 2D texturing, and colours are off in GL_SELECT or while their ignore flag is
// set.
TEST_F(VboManagerTest, ArraysFollowLightingTextureRenderModeAndIgnoreFlags)
{
    float data[12] = {};
    KyvVboHeader header({{GL_VERTEX_ARRAY, GL_FLOAT, 3}, {GL_NORMAL_ARRAY, GL_FLOAT, 3}}, 1);
    auto enabled = [](GLenum array) { return glIsEnabled(array) == GL_TRUE; };
    // The GL state is looked at when a pointer is set, so this runs again after a change of state
    // and before the arrays are checked.
    auto set = [&] {
        m->SetVertexPointer(0, 3, GL_FLOAT, 12, data);
        m->SetNormalPointer(0, GL_FLOAT, 12, data);
        m->SetColorPointer(0, 4, GL_FLOAT, 12, data);
        m->SetTexCoordPointer(0, 2, GL_FLOAT, 12, data);
    };
    m_context->DisableLighting();
    m_context->DisableTexture2D();
    set();
    EXPECT_TRUE(enabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(enabled(GL_NORMAL_ARRAY));
    EXPECT_TRUE(enabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(enabled(GL_TEXTURE_COORD_ARRAY));
    m_context->EnableLighting();
    m_context->EnableTexture2D();
    GLuint select[16];
    // GL requires a selection buffer before it will enter GL_SELECT, so this has to come before
    // glRenderMode.
    glSelectBuffer(16, select);
    glRenderMode(GL_SELECT);
    set();
    EXPECT_TRUE(enabled(GL_NORMAL_ARRAY));
    EXPECT_TRUE(enabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(enabled(GL_COLOR_ARRAY)) << "no colours in GL_SELECT";
    glRenderMode(GL_RENDER);
    set();
    EXPECT_TRUE(enabled(GL_COLOR_ARRAY));
    // The ignore flag disables an enabled array without upsetting the counts.
    m->SetIgnorePointer(GL_COLOR_ARRAY, 1);
    EXPECT_FALSE(enabled(GL_COLOR_ARRAY));
    EXPECT_TRUE(m->IsIgnorePointer(GL_COLOR_ARRAY));
    set();
    EXPECT_FALSE(enabled(GL_COLOR_ARRAY));
    EXPECT_NO_THROW(m->DrawArrays(GL_POINTS, 0, 1));
    m_context->DisableLighting();
    m_context->DisableTexture2D();
    // Ending the frame clears the ignore flag and leaves all four pointer kinds without a current
    // buffer.
    m_context->EndDraw(m_target->Dc(), false);
    EXPECT_FALSE(m->IsIgnorePointer(GL_COLOR_ARRAY)) << "cleared at the frame boundary";
    for (auto type : {KyvVboManager::Vertex, KyvVboManager::Normal, KyvVboManager::Color, KyvVboManager::TexCoord})
        EXPECT_EQ(m->GetCurrentBuffer(type), kOff);
}

TEST_F(VboManagerTest, HeaderStridesOffsetsAndValidSetGrowth)
{
    // The entries take 12, 4, 16 and 6 bytes and follow one another without padding. The third
    // therefore starts at 12 + 4 = 16, one element is 38 bytes, and ten elements are 380.
    KyvVboHeader h({{GL_VERTEX_ARRAY, GL_FLOAT, 3},
                    {GL_COLOR_ARRAY, GL_UNSIGNED_BYTE, 4},
                    {GL_TEXTURE_COORD_ARRAY, GL_DOUBLE, 2},
                    {GL_NORMAL_ARRAY, GL_SHORT, 3}},
                   10);
    EXPECT_EQ(h.GetStride(), 12u + 4u + 16u + 6u);
    EXPECT_EQ(h.GetOffset(2), 16u);
    EXPECT_EQ(h.GetDataSize(), 380u);
    // Names beyond the first 65,536 grow the valid set before they are used.
    std::vector<GLuint> names(70000);
    // These names are taken straight from GL and held, so that the next buffer gets a number above
    // 65,536. They are given back at the end.
    glGenBuffers(static_cast<GLsizei>(names.size()), names.data());
    KyvVboHolder high = Filled({0, 0, 0});
    EXPECT_GT(high.GetName(), 65536u);
    EXPECT_GT(m->GetValidSetSize(), high.GetName());
    EXPECT_TRUE(m->IsValidName(high.GetName()));
    glDeleteBuffers(static_cast<GLsizei>(names.size()), names.data());
}

}  // namespace
