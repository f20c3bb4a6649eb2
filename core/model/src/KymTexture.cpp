#include "kymodel/KymTexture.h"

#include <opennurbs.h>

#include <cstring>
#include <stdexcept>

#include "ModelSerialize.h"
#include "kymodel/KymModel.h"
#include "kymodel/ModelHooks.h"

namespace Ky {

KY_IMPLEMENT_SERIAL_ABSTRACT(KymTexture, KymModelObject, KymSchema)
IMPLEMENT_SERIAL(KymFileTexture, KymTexture, KymSchema)
IMPLEMENT_SERIAL(KymMemTexture, KymTexture, KymSchema)

KymTexture::TextureInfo* KymTexture::GetTextureInfo(const void* pKey) const
{
    for (auto& entry : m_textureInfos)
        if (entry.first == pKey) return &entry.second;
    return nullptr;
}

void KymTexture::SetTextureInfo(const void* pKey, const TextureInfo& info) const
{
    if (TextureInfo* pInfo = GetTextureInfo(pKey))
        *pInfo = info;
    else
        m_textureInfos.emplace_back(pKey, info);
}

bool KymTexture::EraseTextureInfo(const void* pKey) const
{
    for (auto& entry : m_textureInfos) {
        if (entry.first != pKey) continue;
        entry = m_textureInfos.back();
        m_textureInfos.pop_back();
        return true;
    }
    return false;
}

bool KymTexture::DeepCopy(boost::intrusive_ptr<KymTexture> copy, KyuDuplicateMap& map) const
{
    const bool bOk = KymModelObject::DeepCopy(copy, map);
    copy->m_nWrapType = m_nWrapType.Get();
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymTexture::OnDuplicate(KyuDuplicateMap& map,
                                                             boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymTexture>(map, std::move(model));
}

void KymFileTexture::SetTextureFilePath(const std::wstring& path)
{
    if (!m_textureFilePath.Get().empty()) throw std::runtime_error("cannot change texture");
    m_textureFilePath = path;
}

bool KymFileTexture::DeepCopy(boost::intrusive_ptr<KymFileTexture> copy, KyuDuplicateMap& map) const
{
    const bool bOk = KymTexture::DeepCopy(copy, map);
    copy->SetTextureFilePath(m_textureFilePath.Get());
    return bOk;
}

std::shared_ptr<const ATL::CImage> KymFileTexture::Load() const
{
    return ImageFileReadingHook()(m_textureFilePath.Get());
}

bool KymFileTexture::CopyTextureFile(const std::wstring& path) const
{
    return CopyFileW(m_textureFilePath.Get().c_str(), path.c_str(), FALSE) != FALSE;
}

boost::intrusive_ptr<KymModelObject> KymFileTexture::OnDuplicate(KyuDuplicateMap& map,
                                                                 boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymFileTexture>(map, std::move(model));
}

KymMemTexture::KymMemTexture()
{
    ON_UUID uuid;
    static_assert(sizeof(uuid) == sizeof(GUID));
    std::memcpy(&uuid, &GetUUID(), sizeof(uuid));
    wchar_t text[37] = {};
    m_textureUrl = std::wstring(ON_UuidToString(uuid, text));
}

void KymMemTexture::SetImage(std::shared_ptr<const ATL::CImage> image)
{
    if (m_image.Get()) throw std::runtime_error("cannot change texture");
    m_image = std::move(image);
}

bool KymMemTexture::CopyTextureFile(const std::wstring& path) const
{
    const auto& image = m_image.Get();
    return image && ImageFileWritingHook()(*image, path);
}

bool KymMemTexture::DeepCopy(boost::intrusive_ptr<KymMemTexture> copy, KyuDuplicateMap& map) const
{
    const bool bOk = KymTexture::DeepCopy(copy, map);
    copy->m_textureUrl = GetTextureUrl();
    // Both textures share one image.
    copy->SetImage(Load());
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymMemTexture::OnDuplicate(KyuDuplicateMap& map,
                                                                boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymMemTexture>(map, std::move(model));
}

}  // namespace Ky
