#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "kymodel/KymShape.h"

namespace Ky {

// A volume placed in space: the parallelepiped spanned by three edge vectors from the origin.
// The voxel data belong to the subclasses.
class KymIVoxel : public KymShape {
    KY_DECLARE_SERIAL_ABSTRACT(KymIVoxel)

public:
    const ON_3dPoint& GetOrigin() const { return m_origin.Get(); }
    void SetOrigin(const ON_3dPoint& origin);
    const ON_3dVector& GetVectorX() const { return m_vectorX.Get(); }
    const ON_3dVector& GetVectorY() const { return m_vectorY.Get(); }
    const ON_3dVector& GetVectorZ() const { return m_vectorZ.Get(); }
    void SetVectors(const ON_3dVector& x, const ON_3dVector& y, const ON_3dVector& z);
    unsigned short GetOffset() const { return m_nOffset.Get(); }
    void SetOffset(unsigned short offset) { m_nOffset = offset; }
    const std::vector<std::wstring>& GetChannelNames() const { return m_channelNames.Get(); }
    void SetChannelNames(const std::vector<std::wstring>& names);

    virtual std::array<std::size_t, 3> VoxelShape() const = 0;
    virtual const std::type_info& GetVolumeType() const = 0;
    virtual std::size_t GetVolumeChannel() const = 0;
    virtual const std::type_info& GetSegmentType() const = 0;
    virtual std::uint32_t GetVolumeChangedCount() const = 0;
    virtual std::uint32_t GetSegmentChangedCount() const = 0;
    virtual std::uint32_t GetSegmentBorderChangedCount() const { return GetSegmentChangedCount(); }
    virtual std::array<std::size_t, 3> Position(std::size_t index) const = 0;

    // The box of the eight corners; it does not depend on the voxel data.
    bool CalcBoundingBox(ON_BoundingBox& box) const override;
    std::wstring GetShapeName() const override { return L"IVoxel"; }
    // Moves the frame only; false when an edge vector collapses to zero.
    bool Transform(const ON_Xform& xform, std::set<void*>& visited) override;

    bool DeepCopy(boost::intrusive_ptr<KymIVoxel> copy, KyuDuplicateMap& map) const;

protected:
    KymIVoxel() = default;
    // Writes or reads the shape's fields, then throws: voxel members are never stored.
    void Serialize(CArchive& ar) override;
    void OnTraverseChildren(KyaVisitor&) const override {}
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymMemberWrapper<ON_3dPoint> m_origin{this, ON_3dPoint(0, 0, 0)};
    KymMemberWrapper<ON_3dVector> m_vectorX{this, ON_3dVector(1, 0, 0)};
    KymMemberWrapper<ON_3dVector> m_vectorY{this, ON_3dVector(0, 1, 0)};
    KymMemberWrapper<ON_3dVector> m_vectorZ{this, ON_3dVector(0, 0, 1)};
    KymMemberWrapper<unsigned short> m_nOffset{this, 0};
    KymMemberWrapper<std::vector<std::wstring>> m_channelNames{this};
};

}  // namespace Ky
