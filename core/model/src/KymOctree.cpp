#include "kymodel/KymOctree.h"

#include <stdexcept>

#include "ModelSerialize.h"
#include "kymodel/KymModel.h"
#include "kymodel/ModelHooks.h"

namespace Ky {

IMPLEMENT_SERIAL(KymOctree, KymIVoxel, KymSchema)

KymOctree::KymOctree()
{
    m_octreeVoxel.GetUncounted() = OctreeStoreHook()().Empty();
}

KymOctree::~KymOctree() = default;

std::shared_ptr<KyaOctreeVoxel> KymOctree::GetModifiableOctreeVoxel(bool volume, bool segment)
{
    if (!volume && !segment) throw std::runtime_error("Use GetOctreeVoxel()");
    if (volume) ++m_nVolumeChangedCount;
    if (segment) ++m_nSegmentChangedCount;
    return m_octreeVoxel.GetModifiable();
}

void KymOctree::SetOctreeVoxel(const Stored::OctreeParamter& parameter, const std::vector<Stored::Octant>& octants)
{
    std::array<ON_3dVector, 3> vectors;
    ON_3dPoint origin;
    auto octree = OctreeStoreHook()().Build(parameter, octants, vectors, origin);
    m_octreeVoxel = std::move(octree);
    SetVectors(vectors[0], vectors[1], vectors[2]);
    SetOrigin(origin);
}

std::uint32_t KymOctree::GetLeafSize() const
{
    return m_octreeVoxel.Get() ? OctreeStoreHook()().LeafSize(*m_octreeVoxel.Get()) : 0;
}

std::array<std::size_t, 3> KymOctree::VoxelShapeInVoxelView() const
{
    // The shape cache fills on reading; the octree is ours to cache in.
    return m_octreeVoxel.Get() ? OctreeStoreHook()().ShapeInVoxelView(*m_octreeVoxel.Get())
                               : std::array<std::size_t, 3>{0, 0, 0};
}

std::array<std::size_t, 3> KymOctree::VoxelShape() const
{
    const auto& octree = m_octreeVoxel.Get();
    return octree ? OctreeStoreHook()().ShapeAtDepthMax(*octree) : std::array<std::size_t, 3>{0, 0, 0};
}

const std::type_info& KymOctree::GetVolumeType() const
{
    return m_octreeVoxel.Get() ? typeid(float) : typeid(std::nullptr_t);
}

const std::type_info& KymOctree::GetSegmentType() const
{
    const auto& octree = m_octreeVoxel.Get();
    return octree && OctreeStoreHook()().HasSegments(*octree) ? typeid(unsigned short) : typeid(std::nullptr_t);
}

std::array<std::size_t, 3> KymOctree::Position(std::size_t key) const
{
    return OctreeStoreHook()().Position(key);
}

bool KymOctree::DeepCopy(boost::intrusive_ptr<KymOctree> copy, KyuDuplicateMap& map) const
{
    const bool bOk = KymIVoxel::DeepCopy(copy, map);
    copy->m_octreeVoxel = m_octreeVoxel.Get() ? OctreeStoreHook()().Copy(*m_octreeVoxel.Get()) : nullptr;
    copy->m_nVolumeChangedCount = m_nVolumeChangedCount;
    copy->m_nSegmentChangedCount = m_nSegmentChangedCount;
    return bOk;
}

boost::intrusive_ptr<KymModelObject> KymOctree::OnDuplicate(KyuDuplicateMap& map,
                                                            boost::intrusive_ptr<KymModel> model) const
{
    return DuplicateAs<KymOctree>(map, std::move(model));
}

void KymOctree::Serialize(CArchive& ar)
{
    KymIVoxel::Serialize(ar);
}

}  // namespace Ky
