// The texture manager over a window-format context (a bitmap-format one makes no textures).
#include <GL/glew.h>

#include <atlimage.h>

#include <chrono>
#include <thread>

#include "RenderTestSupport.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymTexture.h"
#include "kyrender/KyvTextureManager.h"

namespace {

using namespace KyRenderTest;
using Ky::KymMemTexture;
using Ky::KymTexture;
using Ky::KyvTextureManager;

// Only the size is chosen here and no pixel is written, so tests can compare sizes, names and
// counts but not colours.
std::shared_ptr<const CImage> Image(int width, int height)
{
    auto image = std::make_shared<CImage>();
    image->Create(width, height, 24);
    return image;
}

// Each image takes 8 ms to load.
class SlowManager : public KyvTextureManager {
public:
    // The count goes up before the wait and the real load, so a call that was skipped or answered
    // from a record shows as an unchanged count.
    std::shared_ptr<const ATL::CImage> LoadImageW(const KymTexture* texture) override
    {
        ++loads;
        // sleep_for waits at least the given time but may wait longer. The tests can therefore
        // rely on lower bounds such as 8 and 16 ms, but not on upper ones.
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
        return KyvTextureManager::LoadImageW(texture);
    }
    int loads = 0;
};

class TextureManagerTest : public RenderTest {
protected:
    // The base fixture's context is replaced by a new one, and its frame stays open for the test
    // body, where glIsTexture and the manager's GL work need a current context. If BeginDraw
    // fails, the fatal assertion keeps the body from running, though TearDown still runs.
    void SetUp() override
    {
        RenderTest::SetUp();
        m_context = std::make_unique<Ky::KyvRenderingContext>(false, 0, nullptr);
        ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
    }
    void TearDown() override
    {
        // The check covers a SetUp whose BeginDraw failed: there is then no frame to end.
        if (m_context->IsDrawing()) m_context->EndDraw(m_target->Dc(), false);
        RenderTest::TearDown();
    }
    // A null image leaves the texture without one, which is how the test of imageless textures
    // gets its subject.
    boost::intrusive_ptr<KymMemTexture> Texture(std::shared_ptr<const CImage> image)
    {
        auto texture = m_model->Create<KymMemTexture>();
        if (image) texture->SetImage(std::move(image));
        return texture;
    }
    boost::intrusive_ptr<Ky::KymModel> m_model = Ky::KymModel::CreateModel();
};

// The budget is compared when a texture is about to start, not while it loads. With a limit of 10
// ms, a brings the time to at least 8, b may still start and brings it to at least 16, and c is
// then turned away without a load, so the load count stays at 2.
TEST_F(TextureManagerTest, TimeBudgetSkipsTexturesStartedAfterItIsSpent)
{
    // GL's first texture of the context costs more than the rest: made once before the budget counts.
    m_context->DeleteTexture(m_context->CreateTexture(*Image(2, 2), false));
    // The third image is 4 wide where the others are 2, so the size checked at the end can only
    // have come from c.
    const auto a = Texture(Image(2, 2)), b = Texture(Image(2, 2)), c = Texture(Image(4, 2));
    // A loaded machine can oversleep the first 8 ms past the 10 ms budget; such a run is tried again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        SlowManager manager;
        manager.LimitCreateTextureTime(10);
        EXPECT_EQ(manager.CreateTexture(a.get(), m_context.get()).second, KyvTextureManager::Created);
        EXPECT_GE(manager.GetElapsedTime(), 8u);
        if (manager.GetElapsedTime() > 10) {
            // The textures outlive this attempt's manager, so it has to let go of them before it
            // goes out of scope. The next attempt then starts with a new manager and a load count
            // of zero.
            manager.DestroyAllTextures(m_context.get());
            continue;
        }
        EXPECT_EQ(manager.CreateTexture(b.get(), m_context.get()).second, KyvTextureManager::Created);
        EXPECT_GE(manager.GetElapsedTime(), 16u);
        EXPECT_EQ(manager.CreateTexture(c.get(), m_context.get()).second, KyvTextureManager::Skipped);
        EXPECT_EQ(manager.GetSkippedCount(), 1u);
        EXPECT_EQ(manager.loads, 2);
        // A skipped texture gets no record, so a later call can still create it.
        EXPECT_EQ(c->GetTextureInfo(&manager), nullptr);

        // The spent time and the number of skips are reset by separate calls. Without the first, c
        // would be skipped again; without the second, the final check would still see the earlier
        // skip.
        manager.ResetTimer();
        manager.ResetSkippedCount();
        KymTexture::TextureInfo info{};
        EXPECT_EQ(manager.CreateTexture(c.get(), m_context.get(), info), KyvTextureManager::Created);
        EXPECT_TRUE(glIsTexture(info.m_nTextureName));
        EXPECT_EQ(info.m_nWidth, 4);
        EXPECT_EQ(info.m_nHeight, 2);
        EXPECT_EQ(manager.GetSkippedCount(), 0u);
        manager.DestroyAllTextures(m_context.get());
        return;
    }
    FAIL() << "every first texture took longer than the budget";
}

// Three loads take at least 24 ms together, yet the elapsed time stays 0: without a limit the
// manager counts no time, so nothing can be skipped.
TEST_F(TextureManagerTest, NoLimitNeverSkips)
{
    SlowManager manager;
    // The manager knows its textures until it lets go of them: they outlive it here.
    std::vector<boost::intrusive_ptr<KymMemTexture>> textures;
    for (int i = 0; i < 3; ++i) {
        textures.push_back(Texture(Image(2, 2)));
        EXPECT_EQ(manager.CreateTexture(textures.back().get(), m_context.get()).second, KyvTextureManager::Created);
    }
    EXPECT_EQ(manager.GetElapsedTime(), 0u);
    EXPECT_EQ(manager.GetSkippedCount(), 0u);
    manager.DestroyAllTextures(m_context.get());
}

// The GL texture is shared by URL, while each texture object holds its own share. Creating a and b
// gives one name and a shared count of 1. Deleting a leaves the queue empty because b still holds
// the name; deleting b queues it, and DestroyUnusedTextures then frees it.
TEST_F(TextureManagerTest, TexturesOfOneUrlShareOneGLTextureUntilBothAreDeleted)
{
    KyvTextureManager manager;
    const auto a = Texture(Image(2, 2));
    const auto b = boost::static_pointer_cast<KymMemTexture>(a->Duplicate(m_model));
    // This is the precondition for the rest: sharing goes by URL, so a duplicate with another URL
    // would get a GL texture of its own.
    ASSERT_EQ(a->GetTextureUrl(), b->GetTextureUrl());
    const auto [nameA, statusA] = manager.CreateTexture(a.get(), m_context.get());
    const auto [nameB, statusB] = manager.CreateTexture(b.get(), m_context.get());
    EXPECT_EQ(statusA, KyvTextureManager::Created);
    // The status is Created and not Known, although the GL texture exists already, because b had
    // no record of its own before this call.
    EXPECT_EQ(statusB, KyvTextureManager::Created);
    EXPECT_EQ(nameA, nameB);
    EXPECT_EQ(manager.GetSharedCount(), 1u);

    manager.DeleteTexture(a.get());
    EXPECT_EQ(a->GetTextureInfo(&manager), nullptr);
    // The lookup goes by the texture's own record. The GL texture is still alive through b, but a
    // no longer finds it.
    EXPECT_EQ(manager.FindTexture(a.get(), m_context.get()).second, KyvTextureManager::NotAvailable);
    EXPECT_EQ(manager.GetDeletionQueueSize(), 0u);
    manager.DestroyUnusedTextures(m_context.get());
    EXPECT_TRUE(glIsTexture(nameA)) << "the second texture still holds it";

    manager.DeleteTexture(b.get());
    EXPECT_EQ(manager.GetDeletionQueueSize(), 1u);
    EXPECT_TRUE(glIsTexture(nameA)) << "deletion waits for DestroyUnusedTextures";
    manager.DestroyUnusedTextures(m_context.get());
    EXPECT_FALSE(glIsTexture(nameA));
    EXPECT_EQ(manager.GetSharedCount(), 0u);
    manager.DeleteTexture(b.get());  // nothing held any more: no effect
    EXPECT_EQ(manager.GetDeletionQueueSize(), 0u);
}

// The first call loads the image and leaves a record in the texture. The second finds that record,
// returns the same name with the status Known, and loads nothing.
TEST_F(TextureManagerTest, SecondCreateAnswersFromTheTexturesOwnRecord)
{
    SlowManager manager;
    const auto a = Texture(Image(2, 2));
    const auto first = manager.CreateTexture(a.get(), m_context.get());
    const auto second = manager.CreateTexture(a.get(), m_context.get());
    EXPECT_EQ(second.second, KyvTextureManager::Known);
    EXPECT_EQ(second.first, first.first);
    EXPECT_EQ(manager.loads, 1);
    // The comparison covers both name and status, so FindTexture has to answer Known as well.
    EXPECT_EQ(manager.FindTexture(a.get(), m_context.get()), second);
    // One share only: a single delete releases the GL texture.
    manager.DeleteTexture(a.get());
    manager.DestroyUnusedTextures(m_context.get());
    EXPECT_FALSE(glIsTexture(first.first));
}

// A failed load is remembered too. The first call tries the load once and keeps an entry without a
// GL texture; the second is answered from that entry, so the load count stays at 1.
TEST_F(TextureManagerTest, ImagelessTextureIsNotAvailableEveryTime)
{
    SlowManager manager;
    const auto none = Texture(nullptr);
    KymTexture::TextureInfo info{};
    EXPECT_EQ(manager.CreateTexture(none.get(), m_context.get(), info), KyvTextureManager::NotAvailable);
    // The info starts zeroed, so this value must have been written by the manager. It marks the
    // absence of a texture.
    EXPECT_EQ(info.m_nTextureName, 0xFFFFFFFFu);
    EXPECT_EQ(manager.CreateTexture(none.get(), m_context.get(), info), KyvTextureManager::NotAvailable);
    EXPECT_EQ(info.m_nTextureName, 0xFFFFFFFFu);
    EXPECT_EQ(manager.loads, 1) << "not retried while its entry is held";
    EXPECT_EQ(manager.CreateTexture(nullptr, m_context.get()).second, KyvTextureManager::NotAvailable);
    manager.DeleteTexture(none.get());
    EXPECT_EQ(manager.GetDeletionQueueSize(), 0u) << "there is no GL texture to delete";
    EXPECT_EQ(manager.GetSharedCount(), 0u);
}

// One texture is still held and the other already waits in the deletion queue when everything is
// destroyed, so both states are covered.
TEST_F(TextureManagerTest, DestroyAllDeletesEverythingAndForgetsTheRecords)
{
    KyvTextureManager manager;
    const auto a = Texture(Image(2, 2)), b = Texture(Image(2, 2));
    const GLuint nameA = manager.CreateTexture(a.get(), m_context.get()).first;
    const GLuint nameB = manager.CreateTexture(b.get(), m_context.get()).first;
    manager.DeleteTexture(b.get());
    manager.DestroyAllTextures(m_context.get());
    EXPECT_FALSE(glIsTexture(nameA));
    EXPECT_FALSE(glIsTexture(nameB));
    EXPECT_EQ(a->GetTextureInfo(&manager), nullptr);
    EXPECT_EQ(manager.GetSharedCount(), 0u);
}

// This test uses the base fixture's own context. The refusal comes before the image is asked for,
// so three attempts leave the load count at 0 and nothing shared.
TEST_F(RenderTest, BitmapContextGetsNoTextures)
{
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
    auto model = Ky::KymModel::CreateModel();
    SlowManager manager;
    for (int i = 0; i < 3; ++i) {
        auto texture = model->Create<KymMemTexture>();
        texture->SetImage(Image(2, 2));
        KymTexture::TextureInfo info{};
        EXPECT_EQ(manager.CreateTexture(texture.get(), m_context.get(), info), KyvTextureManager::NotAvailable);
        EXPECT_EQ(manager.FindTexture(texture.get(), m_context.get()).second, KyvTextureManager::NotAvailable);
    }
    EXPECT_EQ(manager.loads, 0);
    EXPECT_EQ(manager.GetSharedCount(), 0u);
    m_context->EndDraw(m_target->Dc(), false);
}

}  // namespace
