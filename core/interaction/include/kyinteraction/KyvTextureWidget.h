#pragma once
// Ky::KyvTextureWidget: a texture tinted by a colour chosen from the cursor position, with an outline;
// Ky::KyvResourceTextureWidget: the same with a bitmap resource of a module as its texture.
#include <opennurbs.h>

#include <memory>

#include "kyrender/KyvWidget.h"

namespace ATL {
class CImage;
}

namespace Ky {

class KyvTextureWidget : public KyvWidget {
public:
    // Tint and outline away from and under the cursor.
    struct ColorSet {
        ON_Color tint;
        ON_Color hoverTint;
        ON_Color outline;
        ON_Color hoverOutline;
    };

    explicit KyvTextureWidget(const CRect& rect);

    void OnDraw(KyvRenderingContext* rc) override;
    virtual void OnDrawTexture(KyvRenderingContext* rc, const ON_Color& tint) = 0;
    virtual void OnSelectColor(ON_Color& tint, ON_Color& outline);

    void SetColorSet(const ColorSet& colors) { m_colors = colors; }
    const ColorSet& GetColorSet() const { return m_colors; }

private:
    ColorSet m_colors;
};

class KyvResourceTextureWidget : public KyvTextureWidget {
public:
    KyvResourceTextureWidget(const CRect& rect, HINSTANCE module, UINT resourceId);

    void OnDrawTexture(KyvRenderingContext* rc, const ON_Color& tint) override;
    void OnEndWidget() override;

    bool HasImage() const { return m_image != nullptr; }
    unsigned int GetTexture() const { return m_texture; }

private:
    std::shared_ptr<ATL::CImage> m_image;
    unsigned int m_texture = 0;
};

}  // namespace Ky
