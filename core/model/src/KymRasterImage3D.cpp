#include "kymodel/KymRasterImage3D.h"

#include <stdexcept>

#include "ModelSerialize.h"
#include "kymodel/KyaAnyVoxel.h"
#include "kymodel/KymModel.h"

namespace Ky {

IMPLEMENT_SERIAL(KymRasterImage3D, KymIVoxel, KymSchema)

KymRasterImage3D::~KymRasterImage3D() = default;

std::array<std::size_t, 3> KymRasterImage3D::VoxelShape() const
{
    if (!m_volumes.Get()) throw std::runtime_error("empty voxel");
    return m_volumes.Get()->Shape();
}

const std::type_info& KymRasterImage3D::GetVolumeType() const
{
    return m_volumes.Get() ? m_volumes.Get()->GetValueType() : typeid(std::nullptr_t);
}

std::size_t KymRasterImage3D::GetVolumeChannel() const
{
    return m_volumes.Get() ? m_volumes.Get()->GetChannel() : 0;
}

const std::type_info& KymRasterImage3D::GetSegmentType() const
{
    return m_segments.Get() ? m_segments.Get()->GetElementType() : typeid(std::nullptr_t);
}

std::array<std::size_t, 3> KymRasterImage3D::Position(std::size_t index) const
{
    const auto [nx, ny, nz] = VoxelShape();
    // A volume without cells has no positions (and a zero layer would divide by zero).
    if (nx == 0 || ny == 0 || nz == 0) throw std::runtime_error("empty voxel");
    const std::size_t layer = nx * ny;
    const std::size_t r = index % layer;
    return {r % nx, r / nx, index / layer};
}

bool KymRasterImage3D::DeepCopy(boost::intrusive_ptr<KymRasterImage3D> copy, KyuDuplicateMap& map) const
{
    const bool bOk = KymIVoxel::DeepCopy(copy, map);
    copy->m_volumes = m_volumes.Get() ? m_volumes.Get()->Clone() : nullptr;
    copy->m_segments = m_segments.Get() ? m_segments.Get()->Clone() : nullptr;
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymRasterImage3D::OnDuplicate(KyuDuplicateMap& map,
                                                                   boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymRasterImage3D>(map, std::move(model));
}

void KymRasterImage3D::Serialize(CArchive& ar)
{
    KymIVoxel::Serialize(ar);
}

}  // namespace Ky
