// The model drawer's frame: the tree walk, the display-object queue, its exit scope, and the display caches
// across frames and model deletions.
#include <GL/glew.h>

#include <atlimage.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "DrawerTestSupport.h"
#include "kymodel/KymTexture.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvTextureManager.h"
#include "kyrender/KyvVboManager.h"

namespace {

using namespace KyRenderTest;
using boost::intrusive_ptr;
using Ky::KymMesh;
using Ky::KyvModelDrawer;

// Records the meshes it draws, by name, and throws on the one named "throw".
class RecordingDrawer : public KyvModelDrawer {
public:
    void OnDrawMesh_impl(KymMesh* mesh) override
    {
        // A mesh already drawn in this pass returns before it is recorded, so the list counts real
        // draws and not requests. The name goes in ahead of the throw, so a failing mesh is listed
        // too.
        if (IsDrawn(mesh)) return;
        drawn.push_back(mesh->GetName());
        if (mesh->GetName() == L"throw") {
            // The mesh is marked as drawn before the throw. The failure test expects the same mesh
            // in the next draw, so the mark must hold for the failed pass alone.
            mesh->SetLastDrawer(this, GetDrawID());
            throw std::runtime_error("shape drawer failed");
        }
        KyvModelDrawer::OnDrawMesh_impl(mesh);
    }
    void OnDrawShape(boost::intrusive_ptr<Ky::KymShape> shape) override
    {
        KyvModelDrawer::OnDrawShape(shape);
        // The second request for the same shape must end at the IsDrawn check above, leaving one
        // entry per pass.
        if (twice) KyvModelDrawer::OnDrawShape(shape);
    }
    std::vector<std::wstring> drawn;
    bool twice = false;
};

class ModelDrawerTest : public DrawerTest {
protected:
    // m_recorder and m_drawer share one object; the first gives access to the recorded names. Call
    // this before configuring m_drawer or queuing on it, since the former drawer is replaced
    // together with its settings.
    void UseRecorder()
    {
        m_recorder = std::make_shared<RecordingDrawer>();
        m_recorder->Initialize();
        m_drawer = m_recorder;
    }
    intrusive_ptr<KymMesh> Named(Ky::KymBody& body, const wchar_t* name, double cx = 0.0)
    {
        auto mesh = AddMesh(body, Quad(0, true, false, 0.4, cx));
        mesh->SetName(name);
        return mesh;
    }
    intrusive_ptr<Ky::KymMemTexture> Texture(const wchar_t* url)
    {
        auto image = std::make_shared<CImage>();
        // The pixels are never written, so a test may rely on a texture being present but not on
        // its colour.
        image->Create(2, 2, 24);
        auto texture = m_model->Create<Ky::KymMemTexture>();
        texture->SetImage(image);
        (void)url;
        return texture;
    }
    std::shared_ptr<RecordingDrawer> m_recorder;
};

TEST_F(ModelDrawerTest, ABodyPlacedTwiceIsDrawnAtBothPlaces)
{
    UseRecorder();
    m_recorder->twice = true;
    auto body = m_model->Create<Ky::KymBody>();
    Named(*body, L"placed twice");
    AddInstance(body, ON_Xform::TranslationTransformation(ON_3dVector(-1, 0, 0)));
    // Were the first translation still in force, this copy would land at (-1, 0) + (1, 1) = (0,
    // 1), and the pixel at (1, 1) would stay black.
    AddInstance(body, ON_Xform::TranslationTransformation(ON_3dVector(1, 1, 0)));
    DrawFrame([&] {
        // The instance transforms are undone after the walk.
        EXPECT_TRUE(m_context->GetModelViewMatrix() == ON_Xform(1.0));
        EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    });
    EXPECT_EQ(At(-1, 0), kWhite);
    EXPECT_EQ(At(1, 1), kWhite);
    EXPECT_EQ(At(0, 0), 0u);
    EXPECT_EQ(At(1, 0), 0u);
    // Once per body pass, though each pass asked twice.
    EXPECT_EQ(m_recorder->drawn, (std::vector<std::wstring>{L"placed twice", L"placed twice"}));
}

TEST_F(ModelDrawerTest, InvisibleInstancesAndHiddenShapesAreNotDrawn)
{
    intrusive_ptr<Ky::KymInstance> left;
    auto hiddenSubtree = AddBody(ON_Xform::TranslationTransformation(ON_3dVector(-1, 0, 0)), &left);
    AddMesh(*hiddenSubtree, Quad(0, true, false, 0.4));
    left->SetVisible(false);
    auto body = AddBody();
    auto hidden = Named(*body, L"hidden", 1.0);
    hidden->SetVisible(false);
    Named(*body, L"shown", -1.0);
    UseRecorder();
    DrawFrame();
    // The invisible instance would put its quad where the shown mesh lies, so this list, and not
    // the pixel at (-1, 0), proves that its subtree was skipped.
    EXPECT_EQ(m_recorder->drawn, std::vector<std::wstring>{L"shown"});
    EXPECT_EQ(At(1, 0), 0u);
    EXPECT_EQ(At(-1, 0), kWhite);
}

TEST_F(ModelDrawerTest, TexturedDisplayObjectsFirstThenLowerKeys)
{
    UseRecorder();
    auto body = AddBody();
    Named(*body, L"plain");
    // Added second but expected first: order 0 gives this mesh the key 4 x 0 + 1 = 1, while the
    // plain meshes share key 2 and keep the order in which they were added.
    Named(*body, L"textured")->SetTexture(Texture(L"mem://a"));
    Named(*body, L"plain again");
    std::vector<std::wstring> later;
    // One object of order 1, queued before the walk: drawn after every order-0 one.
    KyvModelDrawer::DisplayObject object;
    // No texture is assigned to this object, not even a null one, so its key is 4 x 1 = 4.
    object.order = 1.0;
    object.drawer = m_drawer.get();
    object.draw = [&](KyvModelDrawer*, Ky::KymShape*) { later.push_back(L"order 1"); };
    m_drawer->PushDisplayObject(object);
    DrawFrame([&] {
        // Drawing empties each list but leaves its key in the map, which the key check after the
        // frame depends on.
        for (const auto& [key, objects] : m_drawer->GetDisplayObjects()) EXPECT_TRUE(objects.empty()) << key;
    });
    EXPECT_EQ(m_recorder->drawn, (std::vector<std::wstring>{L"textured", L"plain", L"plain again"}));
    EXPECT_EQ(later, std::vector<std::wstring>{L"order 1"});
    // Keys: 4 x order, plus 1 for a texture, 2 for a null one.
    std::vector<double> keys;
    for (const auto& entry : m_drawer->GetDisplayObjects()) keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<double>{1.0, 2.0, 4.0}));
}

TEST_F(ModelDrawerTest, AThrowingShapeDrawerLeavesAnEmptyQueueAndNoCulling)
{
    UseRecorder();
    m_drawer->EnabledBackfaceCulling(true);
    auto body = AddBody();
    auto failing = Named(*body, L"throw");
    Named(*body, L"after");
    // The frame is opened by hand so that the context stays in it when Draw throws and can take
    // the second Draw below.
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
    m_context->SetupMatrix(m_modelView, ON_Xform(1.0), CRect(0, 0, kFrame, kFrame), nullptr);
    EXPECT_THROW(m_drawer->Draw(m_model, m_context.get(), nullptr), std::runtime_error);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(m_drawer->GetRC(), nullptr);
    for (const auto& [key, objects] : m_drawer->GetDisplayObjects()) EXPECT_TRUE(objects.empty()) << key;
    // The mesh named "after" is missing because the exception ends the pass: what was still queued
    // is dropped, not drawn.
    EXPECT_EQ(m_recorder->drawn, std::vector<std::wstring>{L"throw"});

    // The next frame draws each mesh once: nothing is left over from the failed one.
    failing->SetName(L"fixed");
    m_recorder->drawn.clear();
    m_drawer->Draw(m_model, m_context.get(), nullptr);
    EXPECT_EQ(m_recorder->drawn, (std::vector<std::wstring>{L"fixed", L"after"}));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(m_context->EndDraw(m_target->Dc(), false));
}

TEST_F(ModelDrawerTest, ADrawerNotHeldBySharedPointerFails)
{
    // No shared_ptr owns this local object, and std::bad_weak_ptr is what the standard library
    // throws when such an object is asked for a shared_ptr to itself.
    KyvModelDrawer loose;
    loose.Initialize();
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
    EXPECT_THROW(loose.Draw(m_model, m_context.get(), nullptr), std::bad_weak_ptr);
    EXPECT_EQ(loose.GetRC(), nullptr);
    loose.Terminate(m_context.get());
    EXPECT_TRUE(m_context->EndDraw(m_target->Dc(), false));
}

TEST_F(ModelDrawerTest, CachesAreReusedAndFollowThePrimitive)
{
    auto body = AddBody();
    auto mesh = AddMesh(*body, Quad(0, true));
    std::size_t buffers = 0;
    Ky::KyvVboHolder held;
    // Returns a copy of the first chunk's holder, which counts as one more use while it lives.
    // Without a linked mesh cache the result is an empty holder.
    auto chunk = [&] {
        const auto* cache = dynamic_cast<const KyvModelDrawer::MeshDisplayCache*>(
            std::as_const(*m_drawer).FindLinkedDisplayCache(mesh.get()));
        return cache ? cache->chunkHolders.at(0) : Ky::KyvVboHolder();
    };
    DrawFrame([&] {
        buffers = m_context->GetVboMan()->GetValidSetSize();
        held = chunk();
    });
    ASSERT_TRUE(held.IsValid());
    // One use is the cache's and the other is held, so 2 means that the cache still has these
    // buffers and 1 that it has let them go.
    EXPECT_EQ(held.UseCount(), 2);
    DrawFrame([&] { EXPECT_EQ(m_context->GetVboMan()->GetValidSetSize(), buffers); });
    EXPECT_EQ(chunk().GetName(), held.GetName());

    // Colour and name belong to the shape, not to its buffers.
    mesh->SetColor(ON_Color(10, 20, 30));
    mesh->SetName(L"renamed");
    DrawFrame();
    EXPECT_EQ(held.UseCount(), 2);
    // A changed primitive makes new buffers.
    mesh->GetModifiablePrimitive();
    DrawFrame([&] { EXPECT_TRUE(chunk().IsValid()); });
    EXPECT_EQ(held.UseCount(), 1);
    EXPECT_EQ(m_drawer->GetDisplayCacheCount(), 1u);
}

TEST_F(ModelDrawerTest, DeletedShapesKeepTheirCacheUntilTheNextDraw)
{
    auto body = AddBody();
    auto mesh = AddMesh(*body, Quad(0, true));
    DrawFrame();
    ASSERT_EQ(m_drawer->GetDisplayCacheCount(), 1u);
    const Ky::KymShape* address = mesh.get();
    body->EraseShape(mesh);
    // The body and this test each held a reference, so the mesh is deleted only here, after
    // EraseShape has dropped the other one.
    mesh.reset();
    // The notice came outside a frame: the cache waits.
    EXPECT_EQ(m_drawer->GetDisplayCacheCount(), 1u);
    (void)address;
    // GL objects can be freed only with their context current, so the count is expected to fall
    // inside the next frame and not at the deletion.
    DrawFrame([&] { EXPECT_EQ(m_drawer->GetDisplayCacheCount(), 0u); });
}

TEST_F(ModelDrawerTest, ADeletedTextureLosesItsGLTexture)
{
    auto body = AddBody();
    auto mesh = AddMesh(*body, Quad(0, true));
    auto texture = Texture(L"mem://deleted");
    mesh->SetTexture(texture);
    unsigned int name = 0;
    DrawFrame([&] {
        name = m_drawer->GetTextureManager()->FindTexture(texture.get(), m_context.get()).first;
        EXPECT_TRUE(glIsTexture(name));
    });
    ASSERT_NE(name, 0u);
    mesh->SetTexture(nullptr);
    // The mesh has just let go of the texture, so this drops the last reference. The GL texture
    // then waits in the deletion queue for the next draw.
    texture.reset();
    EXPECT_EQ(m_drawer->GetTextureManager()->GetDeletionQueueSize(), 1u);
    DrawFrame([&] { EXPECT_FALSE(glIsTexture(name)); });
    EXPECT_EQ(m_drawer->GetTextureManager()->GetSharedCount(), 0u);
}

TEST_F(ModelDrawerTest, TerminateReleasesCachesAndTextures)
{
    auto body = AddBody();
    AddMesh(*body, Quad(0, true))->SetTexture(Texture(L"mem://t"));
    // This frame fills both the display cache and the texture table, so the zeros after Terminate
    // show a real release.
    DrawFrame();
    EXPECT_EQ(m_drawer->GetDisplayCacheCount(), 1u);
    EXPECT_EQ(m_drawer->GetTextureManager()->GetSharedCount(), 1u);
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), true));
    m_drawer->Terminate(m_context.get());
    EXPECT_EQ(m_drawer->GetDisplayCacheCount(), 0u);
    EXPECT_EQ(m_drawer->GetTextureManager()->GetSharedCount(), 0u);
    EXPECT_EQ(m_drawer->GetRC(), nullptr);
    EXPECT_TRUE(m_context->EndDraw(m_target->Dc(), false));
}

}  // namespace
