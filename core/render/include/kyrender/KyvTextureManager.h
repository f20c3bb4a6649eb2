/*
 * Keeps GL textures in a map by string key, with raw pointers recording which model textures are
 * known. Giving up a share needs no context, so GL names wait in a queue for a call that has one.
 * Spent time and skips add up until their separate resets.
 */
#pragma once
// The GL textures of model textures for one drawer: shared by texture URL and counted, with a budget of creation
// time per frame.
#include <atlimage.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kymodel/KymTexture.h"

namespace Ky {

class KyvRenderingContext;

class KyvTextureManager {
public:
    enum EStatus { Created = 0, Known = 1, Skipped = 2, NotAvailable = 3 };
    static constexpr std::uint32_t kNoImage = 0xFFFFFFFFu;

    KyvTextureManager();
    virtual ~KyvTextureManager();
    // A copy would hold the same GL names with its own counts, and one could delete what the other
    // still draws.
    KyvTextureManager(const KyvTextureManager&) = delete;
    KyvTextureManager& operator=(const KyvTextureManager&) = delete;

    EStatus CreateTexture(const KymTexture* texture, KyvRenderingContext* context, KymTexture::TextureInfo& info);
    std::pair<unsigned int, EStatus> CreateTexture(const KymTexture* texture, KyvRenderingContext* context);
    // Const, so a lookup adds no share and spends no creation budget.
    std::pair<unsigned int, EStatus> FindTexture(const KymTexture* texture, KyvRenderingContext* context) const;
    // Releases this texture's share; no GL call, so it may run outside a frame.
    void DeleteTexture(const KymTexture* texture);
    void DestroyUnusedTextures(KyvRenderingContext* context);
    void DestroyAllTextures(KyvRenderingContext* context);

    void LimitCreateTextureTime(unsigned long milliseconds) { m_limit = static_cast<std::uint32_t>(milliseconds); }
    // The limit and the skipped count stay as they are.
    void ResetTimer() { m_elapsed = 0; }
    void ResetSkippedCount() { m_skipped = 0; }
    std::uint32_t GetElapsedTime() const { return m_elapsed; }
    std::uint32_t GetSkippedCount() const { return m_skipped; }
    // Distinct keys, not model textures: three textures with one URL give 1.
    std::size_t GetSharedCount() const { return m_shared.size(); }
    std::size_t GetDeletionQueueSize() const { return m_toDelete.size(); }

    virtual std::shared_ptr<const ATL::CImage> LoadImageW(const KymTexture* texture);

private:
    struct Entry {
        KymTexture::TextureInfo info{};
        std::int64_t count = 0;
    };

    std::uint32_t m_limit = 0;
    std::uint32_t m_elapsed = 0;
    std::uint32_t m_skipped = 0;
    // These addresses keep no texture alive; one left behind could match a new texture allocated
    // there.
    std::set<const KymTexture*> m_known;
    std::map<std::wstring, Entry> m_shared;
    std::vector<unsigned int> m_toDelete;
};

}  // namespace Ky
