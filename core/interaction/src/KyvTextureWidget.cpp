/*
 * Draws widgets as tinted textures with an outline, and lets one kind run a view operation when it
 * is clicked. The base OnDraw takes two colours from OnSelectColor, passes the tint to
 * OnDrawTexture and then outlines the rectangle; derived classes replace the first two steps. A
 * resource bitmap is loaded at construction, becomes a GL texture at the first draw and is handed
 * back in OnEndWidget.
 */
#include "kyinteraction/KyvTextureWidget.h"

#include <atlimage.h>
#include <windows.h>

#include "WidgetSupport.h"
#include "kyinteraction/KyvWidgetViewOperation.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvView.h"
#include "kyrender/KyvViewOperation.h"

namespace Ky {

KyvTextureWidget::KyvTextureWidget(const CRect& rect)
    : KyvWidget(rect),
      m_colors{ON_Color(127, 127, 127, 230), ON_Color(255, 255, 255, 255), ON_Color(0, 0, 0, 255),
               ON_Color(0, 0, 0, 255)}
{
}

void KyvTextureWidget::OnSelectColor(ON_Color& tint, ON_Color& outline)
{
    if (IsHit(CursorInView(GetView()))) {
        tint = m_colors.hoverTint;
        outline = m_colors.hoverOutline;
    } else {
        tint = m_colors.tint;
        outline = m_colors.outline;
    }
}

void KyvTextureWidget::OnDraw(KyvRenderingContext* rc)
{
    ON_Color tint, outline;
    OnSelectColor(tint, outline);
    OnDrawTexture(rc, tint);
    // The outline has to be drawn untextured, whatever state OnDrawTexture left behind.
    if (rc->GetCachedGLStatus().texture2D) rc->DisableTexture2D();
    DrawOutline(rc, GetRect(), vector4(outline));
}

KyvResourceTextureWidget::KyvResourceTextureWidget(const CRect& rect, HINSTANCE module, UINT resourceId)
    : KyvTextureWidget(rect), m_image(std::make_shared<ATL::CImage>())
{
    // Must come before LoadImageW, which looks the bitmap up by its id.
    RegisterWidgetResources();
    const HANDLE bitmap = ::LoadImageW(module, MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (bitmap)
        m_image->Attach(static_cast<HBITMAP>(bitmap));
    else
        m_image.reset();
}

void KyvResourceTextureWidget::OnDrawTexture(KyvRenderingContext* rc, const ON_Color& tint)
{
    if (!m_image) return;
    // Made on first use because the constructor has no rendering context. Zero means no texture
    // yet, so a failed creation is tried again at the next draw.
    if (m_texture == 0) m_texture = rc->CreateTexture(*m_image, false);
    if (m_texture == 0) return;
    rc->DrawScreenTexture(GetRect(), vector4(tint), m_texture, nullptr, nullptr);
}

void KyvResourceTextureWidget::OnEndWidget()
{
    if (m_texture != 0) {
        if (KyvView* view = GetView(); view && view->GetWindowRenderingContext())
            view->GetWindowRenderingContext()->SetUnusedTexture(m_texture);
        // Zero again, so that a later draw creates a new texture instead of using the id just
        // handed back.
        m_texture = 0;
    }
    KyvTextureWidget::OnEndWidget();
}

KyvWidgetViewOperation::KyvWidgetViewOperation(const CRect& rect, HINSTANCE module, UINT resourceId,
                                               std::shared_ptr<KyvViewOperation> operation)
    : KyvResourceTextureWidget(rect, module, resourceId), m_operation(std::move(operation))
{
}

bool KyvWidgetViewOperation::OnLButtonUp(UINT, CPoint)
{
    KyvView* view = GetView();
    if (m_operation && m_operation->IsEnable(view)) {
        m_operation->Execute(view);
        if (view) ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
    }
    return true;
}

void KyvWidgetViewOperation::OnSelectColor(ON_Color& tint, ON_Color& outline)
{
    KyvView* view = GetView();
    const CPoint cursor = CursorInView(view);
    const int alpha = static_cast<int>(GetVisibility() * 255);
    // The order sets the priority: disabled grey beats hover red, which beats running yellow;
    // white is left for an idle operation. Visibility becomes the alpha, so 0.5 gives 127.
    if (!m_operation || !m_operation->IsEnable(view))
        tint.SetRGBA(127, 127, 127, alpha);
    else if (IsHit(cursor))
        tint.SetRGBA(255, 0, 0, alpha);
    else if (m_operation->IsRunning(view))
        tint.SetRGBA(255, 255, 0, alpha);
    else
        tint.SetRGBA(255, 255, 255, alpha);
    outline = tint;
}

}  // namespace Ky
