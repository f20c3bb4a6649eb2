// The 3D view window: creation and destruction, the paint handler and the frame routine with its frame-buffer
// cache, coalesced redraws, the screen lock and the export of the window contents.
#include <GL/glew.h>

#include "kyrender/KyvView.h"

#include <atlimage.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "kyfoundation/KyuDeveloperMessageBox.h"
#include "kyfoundation/ScopeExit.h"
#include "kyfoundation/Strings.h"
#include "kygl/Wgl.h"
#include "kymodel/KymModel.h"
#include "kyrender/KycTool.h"
#include "kyrender/KyvLockImageFBO.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/KyvTextureManager.h"
#include "kyrender/KyvWidgetHolder.h"
#include "kyrender/KywDocument.h"
#include "kyrender/WindowsHelpers.h"
#include "kywin32/Timing.h"

namespace Ky {

IMPLEMENT_DYNCREATE(KyvView, CView)

BEGIN_MESSAGE_MAP(KyvView, CView)
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDBLCLK()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_SETCURSOR()
ON_WM_TIMER()
END_MESSAGE_MAP()

KyvView::FBOUsePolicy KyvView::s_nFBOUsePolicy = KyvView::FBO_WHEN_GL30;
bool KyvView::s_bFBOUsed = false;

namespace {

bool SameColors(const std::array<vector4, 4>& a, const std::array<vector4, 4>& b)
{
    for (std::size_t i = 0; i < 4; ++i) {
        // Plain comparisons: a NaN makes the colours unequal.
        if (!(a[i].x == b[i].x && a[i].y == b[i].y && a[i].z == b[i].z && a[i].w == b[i].w)) return false;
    }
    return true;
}

// Frame buffer 0 of the current context (a stand-in buffer on contexts without a window surface).
GLuint WindowFramebuffer()
{
    return kygl::GetDefaultFramebuffer();
}

}  // namespace

// Tells whether the cached picture still shows what a new frame would draw. Any difference in
// model, change count, matrices, viewport, background or drawer status makes it stale.
bool KyvView::FBOCache::IsValid(const KymModel* model, const ON_Xform& modelView, const ON_Xform& projection,
                                const CRect& viewport, const std::array<vector4, 4>& bg,
                                std::shared_ptr<const KyvModelDrawerStatus> status) const
{
    if (!m_bValid || model != m_pModel) return false;
    // The same model object can have been edited since, which only the change count reveals.
    if (model && model->GetChangedCount() != m_nModelChangedCount) return false;
    if (modelView.Compare(m_modelView) != 0 || projection.Compare(m_projection) != 0) return false;
    if (!::EqualRect(&viewport, &m_viewport)) return false;
    if (!SameColors(bg, m_bgColor)) return false;
    // A missing status counts as changed, so the model is drawn again.
    return status && status->IsEqual(m_pStatus);
}

void KyvView::FBOCache::Validate(const KymModel* model, const ON_Xform& modelView, const ON_Xform& projection,
                                 const CRect& viewport, const std::array<vector4, 4>& bg,
                                 std::shared_ptr<const KyvModelDrawerStatus> status)
{
    m_pModel = model;
    m_nModelChangedCount = model ? model->GetChangedCount() : 0;
    m_modelView = modelView;
    m_projection = projection;
    m_viewport = viewport;
    m_bgColor = bg;
    m_pStatus = std::move(status);
    m_bValid = true;
}

// A view starts as the owner of its own GL resources, until ShareGLResource names another. The
// four colours are the default background.
KyvView::KyvView()
    : m_bgColor{vector4(0.9f, 0.9f, 0.9f, 1.0f), vector4(0.7f, 0.7f, 0.7f, 1.0f), vector4(0.7f, 0.7f, 0.7f, 1.0f),
                vector4(0.5f, 0.5f, 0.5f, 1.0f)},
      m_pGLResourceOwner(this)
{
    timeBeginPeriod(1);
    timeEndPeriod(1);
}

KyvView::~KyvView() = default;

void RegisterViewCursors();

// Sets up timer, context and drawers in an order that matters: the context needs the window, and
// the drawers come after the context. For a shared view ShareGLResource must come before this,
// because the owner is looked at here.
void KyvView::OnInitialUpdate()
{
    RegisterViewCursors();
    CView::OnInitialUpdate();
    // This tick, every 10 ms, serves the redraws requested with InvalidateEX.
    SetTimer(1, 10, nullptr);
    m_pWidgetHolder.reset(OnCreateWidgetHolder());
    if (m_pWidgetHolder) m_pWidgetHolder->SetView(this);
    // Ends the old context before the factory makes a new one; the assignment below alone would do
    // it in the other order.
    m_pRenderingContext.reset();
    m_pRenderingContext.reset(OnCreateRenderingContext(false, m_nMSAASamples));
    {
        auto dc = GetAutoReleaseDC(this);
        m_pRenderingContext->Initialize(dc.get());
        bool fbo = false;
        if (s_nFBOUsePolicy == FBO_WHEN_GL30) {
            // glGetString answers only for a current context, so it is made current for this
            // question and let go again.
            if (!wglMakeCurrent(dc->GetSafeHdc(), m_pRenderingContext->GetGLRC()))
                throw std::runtime_error("error in wglMakeCurrent().");
            const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            fbo = version && std::atof(version) >= 3.0;
            if (!wglMakeCurrent(nullptr, nullptr)) throw std::runtime_error("error in wglMakeCurrent().");
        }
        // Static, so the view initialised last decides for all views whether frame buffers are
        // used.
        s_bFBOUsed = fbo;
    }
    if (m_pGLResourceOwner == this) {
        m_pModelDrawer.reset(OnCreateModelDrawer());
        m_pModelDrawer->Initialize();
    } else {
        // The owner must have its context by now. The model drawer was already taken over in
        // ShareGLResource, so none is created here.
        m_pRenderingContext->ShareResource(m_pGLResourceOwner->m_pRenderingContext.get());
    }
    m_pSymbolModel = OnCreateSymbolModel();
    m_pSymbolModelDrawer.reset(OnCreateSymbolModelDrawer());
    if (m_pSymbolModelDrawer)
        m_pSymbolModelDrawer->Initialize();
    else
        m_pSymbolModelDrawer = m_pModelDrawer;
}

void KyvView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    if (lHint == 1 && m_pCurrentTool) m_pCurrentTool->OnInitializedDocument();
    CView::OnUpdate(pSender, lHint, pHint);
}

void KyvView::SetScreening(bool on) const
{
    if (m_pModelDrawer) m_pModelDrawer->SetScreening(on);
}

// Paint handler. Shows the lock picture while the screen is locked and otherwise draws a full
// frame. Exceptions from drawing become the error text instead of leaving through the window
// procedure.
void KyvView::OnDraw(CDC* pDC)
{
    if (!m_pModelDrawer) return;
    std::vector<KyvView*> views;
    GetAllKyViews(views);
    for (KyvView* view : views) {
        CFrameWnd* frame = view->GetParentFrame();
        if (!frame) continue;
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        if (!frame->GetWindowPlacement(&placement)) continue;
        // Nothing of this view can be seen while its frame is minimised or the frame of another
        // view is maximised, so the drawing is saved.
        if (view == this && placement.showCmd == SW_SHOWMINIMIZED) return;
        if (view != this && placement.showCmd == SW_SHOWMAXIMIZED) return;
    }
    // Cleared for each paint and raised by DrawScreenOverlay, so the end of this method knows
    // whether the texts still need a frame of their own.
    m_bOverlayDrawn = false;
    try {
        if (IsScreenLocked()) {
            if (m_pLockImage) m_pLockImage->Draw();
            if (!m_pLockImage && m_pLockBitmap) DrawOverlayFrame(pDC, true);
        } else {
            CRect rect;
            if (OnCalcViewport(rect, nullptr)) {
                // Tracking draws with screening on. The earlier setting is put back on scope exit,
                // also when drawing throws.
                const bool screening = m_pModelDrawer->IsScreening();
                if (m_bNowViewTracking) SetScreening(true);
                Ky::ScopeExit restore([&] { SetScreening(screening); });
                DrawImpl(pDC, m_pRenderingContext.get(), rect, m_bgColor, nullptr, true);
            }
        }
    } catch (const std::exception& e) {
        std::wstring what;
        ConvertMBS2Unicode(e.what(), what);
        m_strErrorText = L"failed to draw. " + what;
    }
    // Reached with the flag down when, for example, the frame was refused or the lock picture was
    // shown; a small extra frame then carries the text.
    if (!m_bOverlayDrawn && (!m_strErrorText.empty() || !m_strDebugText.empty())) {
        try {
            DrawOverlayFrame(pDC, false);
        } catch (const std::exception&) {
            // The text shows with the next frame that opens.
        }
    }
    KyuDeveloperMessageBox::Instance().ShowMessageBoxLater();
}

void KyvView::DrawScreenOverlay(KyvRenderingContext* rc, bool lockBitmap) const
{
    CRect client;
    GetClientRect(&client);
    // ExportBitmap returns an image without a bitmap for an empty window, so both the pointer and
    // its content are checked.
    if (lockBitmap && m_pLockBitmap && !m_pLockBitmap->IsNull()) {
        // The texture lives only for this call, so every overlay with the lock bitmap uploads it
        // again.
        const unsigned texture = rc->CreateTexture(*m_pLockBitmap, false);
        rc->DrawScreenTexture(client, vector4(1.0f, 1.0f, 1.0f, 1.0f), texture, nullptr, nullptr);
        rc->DeleteTexture(texture);
    }
    // An error hides the debug text; the two are never shown together.
    const std::wstring& text = !m_strErrorText.empty() ? m_strErrorText : m_strDebugText;
    if (!text.empty()) {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        rc->DrawScreenText(text.c_str(), 0, 0, black, false, nullptr);
    }
    m_bOverlayDrawn = true;
}

// Opens a frame just for the overlay, with identity matrices. Returns false without drawing if
// there is no context or the frame is refused.
bool KyvView::DrawOverlayFrame(CDC* pDC, bool lockBitmap)
{
    KyvRenderingContext* rc = m_pRenderingContext.get();
    if (!rc || !rc->BeginDraw(pDC, false)) return false;
    Ky::ScopeExit end([&] { rc->EndDraw(pDC, true); });
    CRect client;
    GetClientRect(&client);
    rc->SetupMatrix(ON_Xform(1.0), ON_Xform(1.0), client, nullptr);
    // Only the lock bitmap starts from a cleared window; text alone goes over what is already
    // there.
    if (lockBitmap) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    DrawScreenOverlay(rc, lockBitmap);
    return true;
}

// Draws one frame to the window or to the given target. The model goes into a cached frame buffer
// where that is possible, is copied to the target, and the symbols, tools, widgets and HUD are
// drawn on top. The scope exits run in reverse order on every way out: the copy from the cache
// first, then resolving and closing the frame, then the drawing flag.
bool KyvView::DrawImpl(CDC* pDC, KyvRenderingContext* rc, const CRect& rect, const std::array<vector4, 4>& bg,
                       const KyvRenderingContext::FBO* target, bool drawHUD) const
{
    m_bDrawing = true;
    Ky::ScopeExit cleanupA([&] { m_bDrawing = false; });
    GLuint targetName = target ? target->frameBuffer : 0;
    CBitmap* bitmap = nullptr;
    if (rc->IsBitMapMode() && pDC)
        bitmap = CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(pDC->GetSafeHdc(), OBJ_BITMAP)));
    // A refused frame draws and closes nothing.
    if (!rc->BeginDraw(pDC, false)) return false;
    // Asked only after BeginDraw, as the answer depends on the current context.
    const GLuint windowName = WindowFramebuffer();
    if (!target) targetName = windowName;
    // A cache smaller than the target goes; the context is current only from here.
    if (target && m_pFBOCache &&
        (m_pFBOCache->GetFBO().width < target->width || m_pFBOCache->GetFBO().height < target->height)) {
        rc->DeleteFBO(m_pFBOCache->GetFBO());
        m_pFBOCache.reset();
    }
    Ky::ScopeExit cleanupB([&] {
        if (target) {
            // A multisampled target has to be resolved into its plain frame buffer. The read side
            // is the target itself, because the copy from the cache leaves it bound for reading.
            if (target->sampleCode > 1) {
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->resolveFrameBuffer);
                glBlitFramebuffer(0, 0, rect.Width(), rect.Height(), 0, 0, rect.Width(), rect.Height(),
                                  GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, windowName);
            // A cache filled for an off-screen target is dropped, so the next window frame draws
            // the model anew.
            if (m_pFBOCache) {
                rc->DeleteFBO(m_pFBOCache->GetFBO());
                m_pFBOCache.reset();
            }
        } else if (!m_strErrorText.empty() || !m_strDebugText.empty()) {
            try {
                DrawScreenOverlay(rc, false);
            } catch (...) {
                // The frame still closes.
            }
        }
        rc->EndDraw(pDC, target == nullptr);
    });
    ON_Xform projection(1.0);
    if (!OnCalcProjectionMatrix(m_modelViewMatrix, projection, rect)) return false;
    // No pick rectangle: the paint DC is not one.
    if (!rc->SetupMatrix(m_modelViewMatrix, projection, rect, nullptr)) return false;
    // The copy runs once: in the normal course before the symbols, or on scope exit if something
    // returns or throws earlier. A second run would overwrite what was drawn on top.
    bool cRun = false;
    auto runC = [&] {
        if (cRun) return;
        cRun = true;
        if (!m_pFBOCache) return;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetName);
        // Reads from the cache, which both branches below leave bound for reading. Depth is copied
        // too, so the symbols and tools can still be hidden by the model.
        glBlitFramebuffer(rect.left, rect.top, rect.right, rect.bottom, rect.left, rect.top, rect.right, rect.bottom,
                          GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        // From here on reads come from the target, which the multisample resolve depends on.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, targetName);
    };
    Ky::ScopeExit cleanupC(runC);
    bool drawModel = true;
    // Drawing into a GDI bitmap bypasses the cache and renders the model directly.
    if (s_bFBOUsed && !bitmap) {
        const boost::intrusive_ptr<KymModel> model = OnGetModel();
        if (m_pFBOCache &&
            m_pFBOCache->IsValid(model.get(), m_modelViewMatrix, projection, rect, bg, m_pModelDrawer->GetStatus())) {
            // On a hit only the read side moves to the cache; the copy sets the draw side itself.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_pFBOCache->GetFBO().frameBuffer);
            drawModel = false;
        } else {
            if (m_pFBOCache &&
                (m_pFBOCache->GetFBO().width < rect.Width() || m_pFBOCache->GetFBO().height < rect.Height())) {
                rc->DeleteFBO(m_pFBOCache->GetFBO());
                m_pFBOCache.reset();
            }
            if (!m_pFBOCache) m_pFBOCache = std::make_shared<FBOCache>();
            // A frame buffer name of 0 marks a cache whose buffer has not been created yet; a
            // large enough one is reused with its content redrawn.
            if (m_pFBOCache->GetFBO().frameBuffer == 0)
                rc->CreateFBO(CalcMinPow2(rect.Width()), CalcMinPow2(rect.Height()), 1, false, m_pFBOCache->GetFBO());
            // The status is cloned because the drawer goes on changing its own; holding that one
            // would compare it with itself and always find it equal.
            m_pFBOCache->Validate(model.get(), m_modelViewMatrix, projection, rect, bg, m_pModelDrawer->CloneStatus());
            glBindFramebuffer(GL_FRAMEBUFFER, m_pFBOCache->GetFBO().frameBuffer);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    }
    if (drawModel) {
        m_pModelDrawer->DrawBackGroundColor(rc, bg);
        OnPreDrawModel(rc, nullptr);
        OnDrawModel(rc, nullptr);
        OnPostDrawModel(rc, nullptr);
        // Reached only if the model was drawn without an exception, so an old error stays visible
        // until a model draw succeeds.
        m_strErrorText.clear();
        // A frame that lacks skipped textures is not kept: the frame asked for next loads them.
        const KyvTextureManager* textures = m_pModelDrawer->GetTextureManager();
        if (m_pFBOCache && textures && textures->GetSkippedCount() > 0) m_pFBOCache->Invalidate();
    }
    // The overlays below are not part of the cache, so a moving tool or widget costs a copy of the
    // model picture and not a new model draw.
    runC();
    OnPreDrawSymbolModel(rc, nullptr);
    OnDrawSymbolModel(rc, nullptr);
    OnPostDrawSymbolModel(rc, nullptr);
    // The tools, the focus point and the widgets start with lighting and blending on, whatever the
    // symbols left behind.
    rc->EnableLighting();
    rc->EnableBlending();
    OnDrawTool(rc);
    if (m_pFocusPoint) OnDrawFocusPoint(rc, *m_pFocusPoint);
    OnDrawWidget(rc);
    if (drawHUD) OnDrawHUD(rc);
    return true;
}

BOOL KyvView::OnEraseBkgnd(CDC*)
{
    // Nonzero tells Windows that the background is done. Each frame covers the window itself, and
    // erasing it first would flicker.
    return 1;
}

void KyvView::InvalidateEX()
{
    // Only notes the wish; ten calls between two timer ticks lead to one repaint.
    m_bInvalidateRequested = true;
}

void KyvView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == 1 && m_bInvalidateRequested) {
        InvalidateRect(nullptr, TRUE);
        m_bInvalidateRequested = false;
    }
    CView::OnTimer(nIDEvent);
}

bool KyvView::DrawFBO(CDC* pDC, KyvRenderingContext* rc, const CRect& rect, const std::array<vector4, 4>& bg,
                      const KyvRenderingContext::FBO* target, bool drawHUD)
{
    return DrawImpl(pDC, rc, rect, bg, target, drawHUD);
}

std::shared_ptr<ATL::CImage> KyvView::DrawBitmap(const CSize& size, char sampleCode, const std::array<vector4, 4>& bg,
                                                 bool drawHUD)
{
    // Without frame buffers there is no off-screen drawing, and callers get a null pointer.
    if (!s_bFBOUsed) return {};
    KyvLockImageFBO image(this, sampleCode, size, bg, drawHUD);
    return image.CreateImage();
}

// Copies the window contents into a 32-bit image. The pointer is never null, but the image has no
// bitmap if the window is empty or the frame is refused.
std::shared_ptr<ATL::CImage> KyvView::ExportBitmap()
{
    CRect client;
    GetClientRect(&client);
    const int width = client.Width(), height = client.Height();
    auto image = std::make_shared<ATL::CImage>();
    if (width <= 0 || height <= 0) return image;
    // The cast comes first so that the product is computed in size_t and not in int.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4, 0);
    CDC* dc = GetDC();
    bool read = false;
    if (m_pRenderingContext && m_pRenderingContext->BeginDraw(dc, true)) {
        // The back buffer is undefined after a swap; the front one holds what is shown.
        if (WindowFramebuffer() == 0) glReadBuffer(GL_FRONT);
        // Rows of four-byte pixels are always a multiple of 4, so GL adds no padding and the
        // buffer size above is exact.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        // Later reads in this context expect the back buffer again.
        if (WindowFramebuffer() == 0) glReadBuffer(GL_BACK);
        m_pRenderingContext->EndDraw(dc, false);
        read = true;
    }
    // Runs whether or not the frame was opened, as the DC was taken before.
    ReleaseDC(dc);
    if (!read) return image;
    image->Create(width, height, 32);
    image->SetHasAlphaChannel(true);
    for (int row = 0; row < height; ++row) {
        std::memcpy(image->GetPixelAddress(0, height - 1 - row),
                    pixels.data() + static_cast<std::size_t>(row) * width * 4, static_cast<std::size_t>(width) * 4);
    }
    return image;
}

// Locks nest. Only the first one takes a picture of the window, and only that call returns true.
bool KyvView::LockScreen()
{
    if (m_nScreenLockCount == 0) {
        CRect client;
        GetClientRect(&client);
        if (s_bFBOUsed) {
            // Frees the old picture before the new one is built; assigning alone would keep both
            // alive for a moment.
            m_pLockImage.reset();
            m_pLockImage = std::make_unique<KyvLockImageFBO>(this, 1, client.Size(), m_bgColor, true);
        } else {
            m_pLockBitmap = ExportBitmap();
        }
    }
    ++m_nScreenLockCount;
    return m_nScreenLockCount == 1;
}

// Returns true once no lock is left. After two locks the first call takes the count from 2 to 1
// and returns false, the second drops the picture and asks for a repaint. A call without a lock
// changes nothing and returns true.
bool KyvView::UnlockScreen()
{
    if (m_nScreenLockCount == 1) {
        if (m_pLockImage)
            m_pLockImage.reset();
        else
            m_pLockBitmap.reset();
        InvalidateRect(nullptr, TRUE);
    }
    if (m_nScreenLockCount > 0) --m_nScreenLockCount;
    return m_nScreenLockCount == 0;
}

void KyvView::ShareGLResource(KyvView* owner)
{
    m_pGLResourceOwner = owner;
    // Copies the pointer as it is now, so the owner must already have been through
    // OnInitialUpdate.
    m_pModelDrawer = owner->m_pModelDrawer;
    owner->m_sharedGLResourceViews.insert(this);
}

// Tears the view down while its window and context still exist. The views sharing its resources go
// first, then the GL objects, then the context and last the window.
BOOL KyvView::DestroyWindow()
{
    while (!m_sharedGLResourceViews.empty()) {
        const std::size_t before = m_sharedGLResourceViews.size();
        KyvView* sharer = *m_sharedGLResourceViews.begin();
        // SendMessage returns only after the frame has handled the close. The sharing view removes
        // itself from the set in its own DestroyWindow, and the pointer must not be used after
        // that.
        if (CFrameWnd* frame = sharer->GetParentFrame()) frame->SendMessage(WM_CLOSE);
        // A set that did not shrink means the close was refused; without this check the loop would
        // never end.
        if (m_sharedGLResourceViews.size() >= before) throw std::runtime_error("cannot close shared gl resource views");
    }
    if (m_pGLResourceOwner != this) m_pGLResourceOwner->m_sharedGLResourceViews.erase(this);
    SetCurrentTool(nullptr);
    if (m_pWidgetHolder) m_pWidgetHolder->SetView(nullptr);
    m_pLockImage.reset();
    if (m_pRenderingContext) {
        auto dc = GetAutoReleaseDC(this);
        KyvRenderingContext* rc = m_pRenderingContext.get();
        // GL objects can only be deleted with the context current, so this cleanup gets a frame of
        // its own.
        if (rc->BeginDraw(dc.get(), true)) {
            Ky::ScopeExit end([&] { rc->EndDraw(dc.get(), false); });
            if (m_pFBOCache) {
                rc->DeleteFBO(m_pFBOCache->GetFBO());
                m_pFBOCache.reset();
            }
            for (auto& operation : m_pickOperations) operation.reset();
            // The model drawer is shared between views, so only the owner may end it.
            if (m_pGLResourceOwner == this && m_pModelDrawer) m_pModelDrawer->Terminate(rc);
            if (m_pSymbolModelDrawer && m_pSymbolModelDrawer != m_pModelDrawer) m_pSymbolModelDrawer->Terminate(rc);
        }
        // A sharing view ends its own GL context too; the shared objects stay with the owner.
        rc->Terminate(dc.get());
        // Done before the window goes, because ending the context still needs its DC.
        m_pRenderingContext.reset();
    }
    return CWnd::DestroyWindow();
}

KywDocument* KyvView::GetKywDocument() const
{
    // Null if there is no document or it is of another class, so callers have to check.
    return dynamic_cast<KywDocument*>(GetDocument());
}

}  // namespace Ky
