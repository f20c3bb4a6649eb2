#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kymodel/KymMemberWrapper.h"
#include "kymodel/KymModelObject.h"

// The images are made, read and written above the kernel (kymodel/ModelHooks.h).
namespace ATL {
class CImage;
}

namespace Ky {

// The abstract texture: a wrap mode and the renderers' cache of what they made of it.
class KymTexture : public KymModelObject {
    KY_DECLARE_SERIAL_ABSTRACT(KymTexture)

public:
    struct TextureInfo {
        std::uint32_t m_nTextureName;
        std::int32_t m_nWidth;
        std::int32_t m_nHeight;
    };

    int GetTextureWrapType() const { return m_nWrapType.Get(); }
    void SetTextureWrapType(int nType) { m_nWrapType = nType; }
    TextureInfo* GetTextureInfo(const void* pKey) const;
    void SetTextureInfo(const void* pKey, const TextureInfo& info) const;
    bool EraseTextureInfo(const void* pKey) const;

    // The texture's identity for renderers and writers.
    virtual std::wstring GetTextureUrl() const = 0;
    // The image, or an empty pointer when there is none or it cannot be read.
    virtual std::shared_ptr<const ATL::CImage> Load() const = 0;
    // Writes the image to the file `path`; false on failure.
    virtual bool CopyTextureFile(const std::wstring& path) const = 0;
    bool DeepCopy(boost::intrusive_ptr<KymTexture> copy, KyuDuplicateMap& map) const;

protected:
    KymTexture() = default;
    void OnTraverseChildren(KyaVisitor&) const override {}
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymMemberWrapper<int> m_nWrapType{this, 0x2901};
    mutable std::vector<std::pair<const void*, TextureInfo>> m_textureInfos;
};

// A texture whose image comes from a file; the path is set once.
class KymFileTexture : public KymTexture {
    DECLARE_SERIAL(KymFileTexture)
    friend class KymModel;

public:
    const std::wstring& GetTextureFilePath() const { return m_textureFilePath.Get(); }
    void SetTextureFilePath(const std::wstring& path);
    std::wstring GetTextureUrl() const override { return L"file://" + m_textureFilePath.Get(); }
    // Read anew from the file at every call.
    std::shared_ptr<const ATL::CImage> Load() const override;
    // Copies the file, replacing `path`.
    bool CopyTextureFile(const std::wstring& path) const override;
    bool DeepCopy(boost::intrusive_ptr<KymFileTexture> copy, KyuDuplicateMap& map) const;

protected:
    KymFileTexture() = default;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymMemberWrapper<std::wstring> m_textureFilePath{this};
};

// A texture whose image is held in memory; named by its identifier.
class KymMemTexture : public KymTexture {
    DECLARE_SERIAL(KymMemTexture)
    friend class KymModel;

public:
    std::wstring GetTextureUrl() const override { return m_textureUrl.Get(); }
    std::shared_ptr<const ATL::CImage> Load() const override { return m_image.Get(); }
    // The image is set once.
    void SetImage(std::shared_ptr<const ATL::CImage> image);
    // Saves the image in the format that `path`'s extension names.
    bool CopyTextureFile(const std::wstring& path) const override;
    bool DeepCopy(boost::intrusive_ptr<KymMemTexture> copy, KyuDuplicateMap& map) const;

protected:
    KymMemTexture();
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymMemberWrapper<std::wstring> m_textureUrl{this};
    KymMemberWrapper<std::shared_ptr<const ATL::CImage>> m_image{this};
};

}  // namespace Ky
