#pragma once
#include <memory>
#include <vector>

#include "kymodel/KymIVoxel.h"

namespace Ky {

class KyaOctreeVoxel;
namespace Stored {
struct Octant;
struct OctreeParamter;
}  // namespace Stored

// A sparse octree volume, never null: a new shape holds the empty octree.
class KymOctree : public KymIVoxel {
    DECLARE_SERIAL(KymOctree)
    friend class KymModel;

public:
    ~KymOctree() override;

    std::shared_ptr<const KyaOctreeVoxel> GetOctreeVoxel() const { return m_octreeVoxel.Get(); }
    // Says which parts the caller will change; "Use GetOctreeVoxel()" when neither.
    std::shared_ptr<KyaOctreeVoxel> GetModifiableOctreeVoxel(bool volume, bool segment);
    // Builds first: an array the build refuses leaves the shape as it was.
    void SetOctreeVoxel(const Stored::OctreeParamter& parameter, const std::vector<Stored::Octant>& octants);
    std::uint32_t GetLeafSize() const;
    std::array<std::size_t, 3> VoxelShapeInVoxelView() const;

    std::array<std::size_t, 3> VoxelShape() const override;
    const std::type_info& GetVolumeType() const override;
    std::size_t GetVolumeChannel() const override { return 1; }
    const std::type_info& GetSegmentType() const override;
    std::uint32_t GetVolumeChangedCount() const override { return m_nVolumeChangedCount; }
    std::uint32_t GetSegmentChangedCount() const override { return m_nSegmentChangedCount; }
    // The packed key x | y << 21 | z << 42 decoded.
    std::array<std::size_t, 3> Position(std::size_t key) const override;
    std::wstring GetShapeName() const override { return L"Octree"; }

    // The copy gets an octree of its own.
    bool DeepCopy(boost::intrusive_ptr<KymOctree> copy, KyuDuplicateMap& map) const;

protected:
    KymOctree();
    void Serialize(CArchive& ar) override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymMemberWrapper<std::shared_ptr<KyaOctreeVoxel>> m_octreeVoxel{this};
    std::uint32_t m_nVolumeChangedCount = 0;
    std::uint32_t m_nSegmentChangedCount = 0;
};

}  // namespace Ky
