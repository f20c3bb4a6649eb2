/*
 * Loads images into GL textures and lets textures with the same URL share one GL name, counted by
 * holders. Creation looks first for the record this manager left on the texture, then for the
 * shared entry of the URL, and loads the image only if that entry has no holder yet. Deleting a
 * texture makes no GL call: a name without holders is queued until DestroyUnusedTextures gets a
 * rendering context. The shared entries, the set of known textures and the records on the textures
 * must change together.
 */
#include "kyrender/KyvTextureManager.h"

#include <GL/glew.h>

#include "kyrender/KyvRenderingContext.h"
#include "kywin32/Timing.h"

namespace Ky {

KyvTextureManager::KyvTextureManager()
{
    timeBeginPeriod(1);
}

KyvTextureManager::~KyvTextureManager() = default;

std::shared_ptr<const ATL::CImage> KyvTextureManager::LoadImageW(const KymTexture* texture)
{
    return texture->Load();
}

KyvTextureManager::EStatus KyvTextureManager::CreateTexture(const KymTexture* texture, KyvRenderingContext* context,
                                                            KymTexture::TextureInfo& info)
{
    if (!texture || !context || context->IsBitMapMode()) return NotAvailable;
    if (const KymTexture::TextureInfo* held = texture->GetTextureInfo(this)) {
        info = *held;
        // A record with kNoImage remembers a failed load, so the image is not tried again while
        // the record stands.
        return held->m_nTextureName != kNoImage ? Known : NotAvailable;
    }
    Entry& entry = m_shared[texture->GetTextureUrl()];
    // A count of 0 means a new entry or one left by a skipped attempt; both still need their
    // image.
    if (entry.count == 0) {
        // The budget is checked before a texture starts, never while it loads.
        if (m_elapsed > m_limit) {
            // A skipped texture gets no record and no count, so a later call tries it again. With
            // a limit of 50, an elapsed 50 still loads and 51 skips.
            ++m_skipped;
            return Skipped;
        }
        const DWORD start = m_limit != 0 ? timeGetTime() : 0;
        if (const std::shared_ptr<const ATL::CImage> image = LoadImageW(texture)) {
            entry.info.m_nTextureName = context->CreateTexture(*image, false);
            entry.info.m_nWidth = image->GetWidth();
            entry.info.m_nHeight = image->GetHeight();
        } else {
            entry.info = KymTexture::TextureInfo{kNoImage, 0, 0};
        }
        // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
        // 0x10 gives 32.
        if (m_limit != 0) m_elapsed += timeGetTime() - start;
    }
    ++entry.count;
    info = entry.info;
    texture->SetTextureInfo(this, entry.info);
    m_known.insert(texture);
    return entry.info.m_nTextureName != kNoImage ? Created : NotAvailable;
}

std::pair<unsigned int, KyvTextureManager::EStatus> KyvTextureManager::CreateTexture(const KymTexture* texture,
                                                                                     KyvRenderingContext* context)
{
    KymTexture::TextureInfo info{};
    const EStatus status = CreateTexture(texture, context, info);
    return {info.m_nTextureName, status};
}

std::pair<unsigned int, KyvTextureManager::EStatus> KyvTextureManager::FindTexture(const KymTexture* texture,
                                                                                   KyvRenderingContext* context) const
{
    if (context && !context->IsBitMapMode() && texture)
        if (const KymTexture::TextureInfo* held = texture->GetTextureInfo(this)) return {held->m_nTextureName, Known};
    return {0, NotAvailable};
}

void KyvTextureManager::DeleteTexture(const KymTexture* texture)
{
    if (!texture) return;
    // The key is read before the record goes, while the texture still says what it shares.
    const auto found = m_shared.find(texture->GetTextureUrl());
    if (!texture->EraseTextureInfo(this)) return;
    m_known.erase(texture);
    if (found == m_shared.end()) return;
    // Other textures still use the name: with two holders, the first deletion only takes the count
    // from 2 to 1.
    if (--found->second.count > 0) return;
    if (found->second.info.m_nTextureName != kNoImage) m_toDelete.push_back(found->second.info.m_nTextureName);
    m_shared.erase(found);
}

void KyvTextureManager::DestroyUnusedTextures(KyvRenderingContext* context)
{
    for (unsigned int name : m_toDelete) context->DeleteTexture(name);
    m_toDelete.clear();
}

void KyvTextureManager::DestroyAllTextures(KyvRenderingContext* context)
{
    DestroyUnusedTextures(context);
    for (const auto& [key, entry] : m_shared)
        if (entry.count != 0 && entry.info.m_nTextureName != kNoImage)
            context->DeleteTexture(entry.info.m_nTextureName);
    for (const KymTexture* texture : m_known) texture->EraseTextureInfo(this);
    m_known.clear();
    m_shared.clear();
}

}  // namespace Ky
