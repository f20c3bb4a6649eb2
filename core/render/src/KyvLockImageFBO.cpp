// The lock image of a view and the view's self-releasing frame buffers.
#include <GL/glew.h>

#include "kyrender/KyvLockImageFBO.h"

#include <atlimage.h>

#include <cstring>
#include <vector>

#include "kygl/Wgl.h"
#include "kyrender/KyvGLException.h"
#include "kyrender/KyvView.h"
#include "kyrender/WindowsHelpers.h"

namespace Ky {

namespace {

// Freezes a view's picture: the lock image renders the view once into an off-screen frame buffer,
// then Draw stretches that picture over the window and CreateImage copies it into a bitmap. Both
// read through ReadBufferOf, because GL can neither read pixels from a multisampled buffer nor
// scale a blit from one: sample code 4 picks resolveFrameBuffer, 0 picks frameBuffer. Creating,
// deleting and reading the buffer happen inside an open frame of the context. The buffer's deleter
// goes back to the view for that context, so the view must outlive the buffer.
GLuint ReadBufferOf(const KyvRenderingContext::FBO& fbo)
{
    return fbo.sampleCode >= 2 && fbo.sampleCode < 128 ? fbo.resolveFrameBuffer : fbo.frameBuffer;
}

// A frame of the view's context that closes on every way out.
class ViewFrame {
public:
    ViewFrame(KyvView* view, CDC* dc, bool keepState, bool swap)
        : m_rc(view->GetWindowRenderingContext()), m_dc(dc), m_swap(swap)
    {
        // A view without a context, or a refused BeginDraw, leaves m_open false, and the
        // destructor then calls no EndDraw.
        m_open = m_rc && m_rc->BeginDraw(dc, keepState);
    }
    ~ViewFrame()
    {
        if (m_open) m_rc->EndDraw(m_dc, m_swap);
    }
    ViewFrame(const ViewFrame&) = delete;
    ViewFrame& operator=(const ViewFrame&) = delete;
    bool IsOpen() const { return m_open; }
    KyvRenderingContext* Context() const { return m_rc; }

private:
    KyvRenderingContext* m_rc;
    CDC* m_dc;
    bool m_swap;
    bool m_open = false;
};

}  // namespace

std::shared_ptr<KyvRenderingContext::FBO> CreateAutoReleaseFBO(KyvView* view, char sampleCode, bool texture,
                                                               const CSize& size)
{
    auto record = std::make_unique<KyvRenderingContext::FBO>();
    KyvRenderingContext* rc = view->GetWindowRenderingContext();
    // A caller already inside a frame gets the buffer made in that frame; otherwise one is opened
    // just for this, without a swap.
    if (rc->IsDrawing()) {
        KY_GL_CHECK();
        const int height = CalcMinPow2(size.cy);
        const int width = CalcMinPow2(size.cx);
        rc->CreateFBO(width, height, sampleCode, texture, *record);
        KY_GL_CHECK();
    } else {
        auto dc = GetAutoReleaseDC(view);
        ViewFrame frame(view, dc.get(), true, false);
        if (!frame.IsOpen()) throw std::runtime_error("cannot begin a frame for a frame buffer");
        KY_GL_CHECK();
        const int height = CalcMinPow2(size.cy);
        const int width = CalcMinPow2(size.cx);
        rc->CreateFBO(width, height, sampleCode, texture, *record);
        KY_GL_CHECK();
    }
    // Should shared_ptr fail to allocate its control block, it calls the deleter on the released
    // pointer, so the GL buffer is not lost.
    return std::shared_ptr<KyvRenderingContext::FBO>(record.release(), [view](KyvRenderingContext::FBO* fbo) {
        std::unique_ptr<KyvRenderingContext::FBO> owned(fbo);
        KyvRenderingContext* context = view->GetWindowRenderingContext();
        // With no context left, only the record is freed: owned deletes it on each way out of the
        // deleter.
        if (!context) return;
        if (context->IsDrawing()) {
            GLCheck::Report();
            context->DeleteFBO(*fbo);
            GLCheck::Report();
            return;
        }
        auto dc = GetAutoReleaseDC(view);
        ViewFrame frame(view, dc.get(), true, false);
        if (!frame.IsOpen()) return;
        GLCheck::Report();
        context->DeleteFBO(*fbo);
        GLCheck::Report();
    });
}

KyvLockImageFBO::KyvLockImageFBO(KyvView* view, char sampleCode, const CSize& size, const std::array<vector4, 4>& bg,
                                 bool drawHUD)
    : m_pView(view), m_size(size)
{
    m_pFBO = CreateAutoReleaseFBO(view, sampleCode, false, size);
    auto dc = GetAutoReleaseDC(view);
    view->DrawFBO(dc.get(), view->GetWindowRenderingContext(), CRect(0, 0, size.cx, size.cy), bg, m_pFBO.get(),
                  drawHUD);
}

KyvLockImageFBO::~KyvLockImageFBO() = default;

void KyvLockImageFBO::Draw()
{
    CRect client;
    m_pView->GetClientRect(&client);
    auto dc = GetAutoReleaseDC(m_pView);
    // Declared after dc and therefore destroyed before it, so EndDraw still gets a live device
    // context.
    ViewFrame frame(m_pView, dc.get(), false, true);
    // A refused frame draws nothing; the next paint tries again.
    if (!frame.IsOpen()) return;
    const GLuint window = kygl::GetDefaultFramebuffer();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadBufferOf(*m_pFBO));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
    // The source is the picture's own size, not the buffer's sides, which CalcMinPow2 chose. An
    // 800 x 600 picture over a 1600 x 1200 client area is stretched twofold; GL_LINEAR is allowed
    // because only colour is copied.
    glBlitFramebuffer(0, 0, m_size.cx, m_size.cy, client.left, client.top, client.right, client.bottom,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, window);
    KY_GL_CHECK();
}

std::shared_ptr<ATL::CImage> KyvLockImageFBO::CreateImage()
{
    auto image = std::make_shared<ATL::CImage>();
    const int width = m_size.cx, height = m_size.cy;
    // An empty picture, like a refused frame below, yields a CImage without a bitmap, so callers
    // have to test IsNull before using it.
    if (width <= 0 || height <= 0) return image;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4, 0);
    {
        auto dc = GetAutoReleaseDC(m_pView);
        ViewFrame frame(m_pView, dc.get(), false, false);
        if (!frame.IsOpen()) return image;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadBufferOf(*m_pFBO));
        // Rows of four-byte pixels are multiples of 4 already, so no padding is written and the
        // tightly sized vector fits: 5 pixels take 20 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, kygl::GetDefaultFramebuffer());
    }
    image->Create(width, height, 32);
    image->SetHasAlphaChannel(true);
    // GL delivers the bottom row first, while image row 0 is the top: with height 3, row 0 goes to
    // image row 2. Asking for the address of each row respects the bitmap's own pitch and
    // direction.
    for (int row = 0; row < height; ++row)
        std::memcpy(image->GetPixelAddress(0, height - 1 - row),
                    pixels.data() + static_cast<std::size_t>(row) * width * 4, static_cast<std::size_t>(width) * 4);
    return image;
}

}  // namespace Ky
