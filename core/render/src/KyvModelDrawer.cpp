// The model drawer's frame: the tree walk from the root instance to the shapes, the deferred display objects,
// texture and material binding, and the life of the drawer's texture manager and caches.
#include <GL/glew.h>

#include "kyrender/KyvModelDrawer.h"

#include <cstring>
#include <utility>

#include "kymodel/KymAnnotation.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymIVoxel.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymLineSet.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymPolyline.h"
#include "kymodel/KymShadingShape.h"
#include "kymodel/KymSurface.h"
#include "kymodel/KymTexture.h"
#include "kymodel/KymVertex.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvTextureManager.h"
#include "kyrender/KyvView.h"
#include "kyrender/ShapeDowncast.h"
#include "kyrender/VoxelElementBlender.h"
#include "kyrender/VoxelPrimitiveQuantizer.h"

namespace Ky {

namespace {

// Runs its callable however the scope ends.
template <class F>
class ExitScope {
public:
    // The callable is kept by value, but what it captures by reference must outlive this object.
    // It is called from a destructor, so an exception escaping it ends the program.
    explicit ExitScope(F f) : m_f(std::move(f)) {}
    ~ExitScope() { m_f(); }
    ExitScope(const ExitScope&) = delete;
    ExitScope& operator=(const ExitScope&) = delete;

private:
    F m_f;
};

// A model-view matrix whose axes are not of unit length scales normals: GL must renormalize them.
bool NeedsNormalize(const float m[16])
{
    // The first three columns are the axes, in GL's column-major order; the fourth holds the
    // translation and is left out. Squared lengths are compared: a scale of 1.004 gives 1.008 and
    // counts as unit, 1.01 gives 1.020 and does not.
    for (int c = 0; c < 3; ++c) {
        const double sq =
            double(m[4 * c]) * m[4 * c] + double(m[4 * c + 1]) * m[4 * c + 1] + double(m[4 * c + 2]) * m[4 * c + 2];
        if (std::abs(sq - 1.0) > 0.01) return true;
    }
    return false;
}

void SetNormalize(bool on)
{
    if (on)
        glEnable(GL_NORMALIZE);
    else
        glDisable(GL_NORMALIZE);
}

}  // namespace

KyvModelDrawer::KyvModelDrawer() : m_xform(1.0), m_blender(std::make_shared<VoxelElementBlender>())
{
    m_displayCaches.max_load_factor(1.0f);
    m_displayCaches.rehash(8);
}

KyvModelDrawer::~KyvModelDrawer()
{
    // Clearing the map skips the caches' OnDestory hook, which takes the rendering context.
    // Terminate is the call that hands a context to the caches and the texture manager, so it
    // belongs before destruction.
    m_displayCaches.clear();
    delete m_pTextureManager;
}

void KyvModelDrawer::OnCreateModelObject(KymModelObject*) {}

void KyvModelDrawer::OnDeleteModelObject(KymModelObject* object)
{
    // The notice may come without a current context: the cache goes at the next Draw.
    if (m_displayCaches.count(object)) {
        // From here on the pointer serves only as a key for DestroyUnusedDisplayCaches. The object
        // may be gone by then and must not be dereferenced.
        m_unusedObjects.push_back(object);
        return;
    }
    // The cast reads the object's runtime type, so the notice has to arrive while the object is
    // still alive.
    const auto* texture = dynamic_cast<const KymTexture*>(object);
    if (texture && m_pTextureManager) m_pTextureManager->DeleteTexture(texture);
}

void KyvModelDrawer::OnDeleteModelRemainModelObject(KymModelObject* object)
{
    OnDeleteModelObject(object);
}

void KyvModelDrawer::DrawBackGroundColor(KyvRenderingContext* rc, const std::array<vector4, 4>& colors)
{
    rc->DrawBackGroundColor(colors);
}

void KyvModelDrawer::Draw(boost::intrusive_ptr<KymModel> model, KyvRenderingContext* rc, KyvPickOperation* pick)
{
    // Set first, because the clean-up and drawing steps below reach the context and the pick
    // through these members. Initialize must have run before, as the status and the texture
    // manager are used unchecked.
    m_pRC = rc;
    m_pPickOperation = pick;
    // Runs also when a drawing step throws: objects still queued are dropped rather than turning
    // up in the next frame, and the null context marks that no frame is running. The lists are
    // emptied, but their keys stay.
    ExitScope exit([this] {
        if (m_status && m_status->IsEnabledBackfaceCulling()) glDisable(GL_CULL_FACE);
        for (auto& [key, objects] : m_displayObjects) objects.clear();
        m_pRC = nullptr;
        m_pPickOperation = nullptr;
    });
    // shared_from_this requires that a shared_ptr already owns the drawer.
    model->AddEventListener(shared_from_this());
    DestroyUnusedDisplayCaches();
    DestroyUnusedTextures();
    rc->EnableDepthTest();
    if (m_status->IsEnabledBackfaceCulling()) glEnable(GL_CULL_FACE);
    // Both start anew here, so that the skipped count read at the end of Draw covers this frame
    // alone.
    m_pTextureManager->ResetTimer();
    m_pTextureManager->ResetSkippedCount();
    OnPreDraw(model);
    OnDrawModel(model);
    OnDrawDisplayObjects();
    OnPostDraw(model);
    // The rest load in one more frame; a context without a view (off-screen) asks for none.
    if (m_pTextureManager->GetSkippedCount() > 0 && rc->GetView()) rc->GetView()->InvalidateEX();
}

void KyvModelDrawer::Initialize()
{
    delete m_pTextureManager;
    // Nulled before the new manager is made: if OnCreateTextureManager throws, the destructor does
    // not delete the old one a second time.
    m_pTextureManager = nullptr;
    m_pTextureManager = OnCreateTextureManager();
    // The status has to exist before the colour tables are filled, since filling one raises a
    // change counter in the status.
    m_status = OnCreateStatus();
    SetDefaultVolumeColorTable();
    SetDefaultSegmentColorTable();
}

void KyvModelDrawer::Terminate(KyvRenderingContext* rc)
{
    // The destroy calls pass m_pRC on to each cache and to the texture manager, so the context is
    // set for just as long as they run.
    m_pRC = rc;
    DestroyAllDisplayCaches();
    DestroyAllTextures();
    m_pRC = nullptr;
}

void KyvModelDrawer::DestroyUnusedTextures()
{
    if (m_pTextureManager) m_pTextureManager->DestroyUnusedTextures(m_pRC);
}

void KyvModelDrawer::DestroyAllTextures()
{
    if (m_pTextureManager) m_pTextureManager->DestroyAllTextures(m_pRC);
}

KyvTextureManager* KyvModelDrawer::OnCreateTextureManager()
{
    return new KyvTextureManager;
}

void KyvModelDrawer::OnPreDraw(boost::intrusive_ptr<KymModel>) {}
void KyvModelDrawer::OnPostDraw(boost::intrusive_ptr<KymModel>) {}

void KyvModelDrawer::OnDrawModel(boost::intrusive_ptr<KymModel> model)
{
    m_pRC->EnableTransparencyTest(false);
    // m_xform gathers the instance transforms alone, starting from identity, whereas the
    // model-view matrix builds on whatever the context already holds.
    m_xform = ON_Xform(1.0);
    if (model) OnDrawInstance(model->GetRootInstance());
}

void KyvModelDrawer::OnDrawInstance(boost::intrusive_ptr<KymInstance> instance)
{
    if (!instance || !instance->IsVisible()) return;
    const boost::optional<ON_Xform>& transform = instance->GetTransform();
    const ON_Xform savedModelView = m_pRC->GetModelViewMatrix();
    const ON_Xform savedXform = m_xform;
    bool normalize = false;
    if (transform) {
        // The parent's matrix stands on the left, so a point passes through the instance's own
        // transform first and then through those of its parents.
        m_pRC->SetModelViewMatrix(savedModelView * *transform);
        // Remembers whether normalizing was already on, for example through an outer instance; a
        // nested instance then leaves it on when it restores.
        normalize = glIsEnabled(GL_NORMALIZE);
        glEnable(GL_NORMALIZE);
        m_xform = savedXform * *transform;
        if (m_pPickOperation) PickInstance(instance, true);
    }
    // Tests the same condition as the block above, so that each PickInstance call with true is
    // answered by one with false.
    auto restore = [&] {
        if (!transform) return;
        m_pRC->SetModelViewMatrix(savedModelView);
        m_xform = savedXform;
        if (!normalize) glDisable(GL_NORMALIZE);
        if (m_pPickOperation) PickInstance(instance, false);
    };
    ExitScope exit(restore);
    if (auto body = instance->GetChildBody())
        OnDrawBody(body);
    else if (auto assembly = instance->GetChildAssembly())
        OnDrawAssembly(assembly);
}

void KyvModelDrawer::OnDrawAssembly(boost::intrusive_ptr<KymAssembly> assembly)
{
    for (const auto& instance : assembly->GetChildInstances()) OnDrawInstance(instance);
}

void KyvModelDrawer::OnDrawBody(boost::intrusive_ptr<KymBody> body)
{
    // A new number for each visit to a body: a body placed by two instances is drawn twice, while
    // an edge shared by two of its faces bears the number after the first and is skipped at the
    // second.
    ++m_drawID;
    for (const auto& shape : body->GetShapes())
        if (shape->IsVisible() || m_pDrawingSelection) OnDrawShape(shape);
}

void KyvModelDrawer::OnDrawShape(boost::intrusive_ptr<KymShape> shape)
{
    // Stops edges and vertices that were already drawn along with their faces and are also listed
    // as shapes of the body. A shape of none of the kinds below is passed over silently.
    if (IsDrawn(shape.get())) return;
    if (auto p = ShapeDowncast<KymMesh>(shape)) return OnDrawMesh(p);
    if (auto p = ShapeDowncast<KymFace>(shape)) return OnDrawFace(p);
    if (auto p = ShapeDowncast<KymEdge>(shape)) return OnDrawEdge(p);
    if (auto p = ShapeDowncast<KymPolyline>(shape)) return OnDrawPolyline(p);
    if (auto p = ShapeDowncast<KymLineSet>(shape)) return OnDrawLineSet(p);
    if (auto p = ShapeDowncast<KymPointSet>(shape)) return OnDrawPointSet(p);
    if (auto p = ShapeDowncast<KymVertex>(shape)) return OnDrawVertex(p);
    if (auto p = ShapeDowncast<KymAnnotation>(shape)) return OnDrawAnnotation(p);
    if (auto p = ShapeDowncast<KymSurface>(shape)) return OnDrawSurface(p);
    if (auto p = ShapeDowncast<KymIVoxel>(shape)) return OnDrawVolume(p);
}

// The voxel kinds belong to the voxel display (core/voxel/src/KyvVoxelDrawer.cpp and KyvVoxelSliceDrawer.cpp).

bool KyvModelDrawer::IsDrawn(const KymShape* shape) const
{
    return shape->IsEqualLastDrawer(this, m_drawID);
}

void KyvModelDrawer::PushDisplayObject(const DisplayObject& object)
{
    // Each order spans four key values: order 2 gives 8 without a texture entry, 9 for true and 10
    // for false, and order 3 starts at 12, so whole-number orders do not mix.
    double key = 4.0 * object.order;
    if (object.texture) key += *object.texture ? 1.0 : 2.0;
    m_displayObjects[key].push_back(object);
}

void KyvModelDrawer::LimitCreateTextureTime(unsigned long milliseconds)
{
    m_pTextureManager->LimitCreateTextureTime(milliseconds);
}

void KyvModelDrawer::OnDrawDisplayObjects()
{
    glMatrixMode(GL_MODELVIEW);
    float saved[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, saved);
    const ON_Xform savedXform = m_xform;
    const bool savedNormalize = glIsEnabled(GL_NORMALIZE);
    SetNormalize(NeedsNormalize(saved));
    // Mirrors the matrix GL holds at the moment, so a run of objects queued under the same matrix
    // loads it once.
    float loaded[16];
    std::memcpy(loaded, saved, sizeof loaded);
    ExitScope exit([&] {
        m_xform = savedXform;
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(saved);
        SetNormalize(savedNormalize);
    });
    for (auto& [key, objects] : m_displayObjects) {
        if (objects.empty()) continue;
        for (DisplayObject& object : objects) {
            if (std::memcmp(object.modelView, loaded, sizeof loaded) != 0) {
                glLoadMatrixf(object.modelView);
                std::memcpy(loaded, object.modelView, sizeof loaded);
                SetNormalize(NeedsNormalize(loaded));
            }
            m_xform = object.xform;
            // Stamps written meanwhile carry the pass that queued the object.
            std::swap(m_drawID, object.drawID);
            // A guard rather than a plain swap after the call, so the drawer gets its own number
            // back even if the draw throws.
            ExitScope swapBack([&] { std::swap(m_drawID, object.drawID); });
            object.draw(object.drawer, object.shape);
        }
        // Drawing a group may leave texturing and the alpha test on; the next key has to start
        // with both off.
        m_pRC->DisableTexture2D();
        m_pRC->DisableAlphaTest();
        objects.clear();
    }
}

bool KyvModelDrawer::OnBindTexture(KymShadingShape* shape)
{
    bool bound = false;
    const boost::intrusive_ptr<KymTexture> texture = shape->GetTexture();
    if (m_status->IsEnabledTexture() && texture) {
        // Without auto-loading the manager is only asked for a texture it already has. A status
        // other than Created or Known leads to the untextured branch below, so the shape is still
        // drawn.
        const auto [name, status] = m_status->IsAutoLoadTexture()
                                        ? m_pTextureManager->CreateTexture(texture.get(), m_pRC)
                                        : m_pTextureManager->FindTexture(texture.get(), m_pRC);
        if (status == KyvTextureManager::Created || status == KyvTextureManager::Known) {
            m_pRC->EnableTexture2D();
            m_pRC->BindTexture2D(name);
            const int wrap = texture->GetTextureWrapType();
            // These settings belong to the texture object bound just before, and the minifying
            // filter depends on the context's mipmap switch, so they are renewed at each bind.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                            m_pRC->IsEnabledMipmap() ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
            m_pRC->EnableAlphaTest();
            bound = true;
        }
    }
    if (!bound) {
        m_pRC->DisableTexture2D();
        m_pRC->BindTexture2D(0);
    }
    const boost::intrusive_ptr<KymMaterial> material = shape->GetMaterial();
    if (!material) {
        m_pRC->SetupDefaultMaterial();
        return bound;
    }
    const std::shared_ptr<const ON_Material> front = material->GetPrimitive(0), back = material->GetPrimitive(1);
    // If the back material is missing or is the same object as the front one, a single setup for
    // GL_FRONT_AND_BACK serves both sides.
    const bool twoSided = back && back != front;
    const std::pair<const ON_Material*, unsigned int> faces[2] = {
        {front.get(), twoSided ? GL_FRONT : GL_FRONT_AND_BACK}, {back.get(), GL_BACK}};
    for (int i = 0; i < (twoSided ? 2 : 1); ++i) {
        const ON_Material* m = faces[i].first;
        if (!m) continue;
        if (bound) {
            const double maxShine = ON_Material::MaxShine();
            const double shininess = maxShine != 0.0 ? (1.0 - m->Shine() / maxShine) * 128.0 : 0.0;
            // White stands in for the material's own diffuse colour, which would tint the texels
            // where GL multiplies the two.
            m_pRC->SetupMaterial(shininess, m->Transparency(), m->Ambient(), ON_Color(255, 255, 255, 255),
                                 m->Emission(), m->Specular(), faces[i].second);
        } else {
            m_pRC->SetupMaterial(m, faces[i].second);
        }
    }
    return bound;
}

void KyvModelDrawer::OnBeginShader(boost::intrusive_ptr<KymShadingShape>, bool) {}
void KyvModelDrawer::OnEndShader(boost::intrusive_ptr<KymShadingShape>, bool) {}

double KyvModelDrawer::ScreenLengthToWorld(double pixels) const
{
    // The pixel count comes back unchanged when no frame is running or the context has no view,
    // and also in perspective, where the world length of a pixel depends on depth.
    if (!m_pRC || !m_pRC->GetView() || m_pRC->GetView()->IsPerspectiveMode()) return pixels;
    std::vector<ON_Line> lines;
    // In a parallel view the two pixels give parallel lines of sight, and the distance between
    // them is the length sought: 10 pixels at 0.5 units per pixel give 5.
    m_pRC->CalcScreenToWorld(std::vector<ON_2dPoint>{ON_2dPoint(0, 0), ON_2dPoint(pixels, 0)}, lines);
    return lines.size() == 2 ? lines[0].DistanceTo(lines[1].from) : pixels;
}

}  // namespace Ky
