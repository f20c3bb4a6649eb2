#pragma once
#include <memory>

#include "kymodel/KymIVoxel.h"

namespace Ky {

class KyaAnyVoxel;

// A dense volume and its segment (label) volume, shared with their other holders.
class KymRasterImage3D : public KymIVoxel {
    DECLARE_SERIAL(KymRasterImage3D)
    friend class KymModel;

public:
    ~KymRasterImage3D() override;

    std::shared_ptr<const KyaAnyVoxel> GetAnyVolumes() const { return m_volumes.Get(); }
    std::shared_ptr<const KyaAnyVoxel> GetAnySegments() const { return m_segments.Get(); }
    // Counted when handed out: edits made later through the pointer are not counted again.
    std::shared_ptr<KyaAnyVoxel> GetModifiableAnyVolumes() { return m_volumes.GetModifiable(); }
    std::shared_ptr<KyaAnyVoxel> GetModifiableAnySegments() { return m_segments.GetModifiable(); }
    void SetAnyVolumes(std::shared_ptr<KyaAnyVoxel> volumes) { m_volumes = std::move(volumes); }
    void SetAnySegments(std::shared_ptr<KyaAnyVoxel> segments) { m_segments = std::move(segments); }

    // Throws "empty voxel" without volumes.
    std::array<std::size_t, 3> VoxelShape() const override;
    const std::type_info& GetVolumeType() const override;
    std::size_t GetVolumeChannel() const override;
    const std::type_info& GetSegmentType() const override;
    std::uint32_t GetVolumeChangedCount() const override { return m_volumes.GetChangedCount(); }
    std::uint32_t GetSegmentChangedCount() const override { return m_segments.GetChangedCount(); }
    // The x-fastest index decoded to (x, y, z); "empty voxel" without volumes or cells.
    std::array<std::size_t, 3> Position(std::size_t index) const override;
    std::wstring GetShapeName() const override { return L"Voxel"; }

    // The copy gets volumes and segments of its own.
    bool DeepCopy(boost::intrusive_ptr<KymRasterImage3D> copy, KyuDuplicateMap& map) const;

protected:
    KymRasterImage3D() = default;
    void Serialize(CArchive& ar) override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymMemberWrapper<std::shared_ptr<KyaAnyVoxel>> m_volumes{this};
    KymMemberWrapper<std::shared_ptr<KyaAnyVoxel>> m_segments{this};
};

}  // namespace Ky
