// The octree store as an octree shape of model/ uses it (kymodel/ModelHooks.h), installed when the library loads.
#include <kymodel/ModelHooks.h>

#include <memory>
#include <vector>

#include "kyvoxel/KyaOctreeVoxel.h"

namespace Ky {
namespace {

class OctreeStore final : public KymOctreeStore {
public:
    std::shared_ptr<KyaOctreeVoxel> Empty() const override
    {
        // No octants and a value-initialised parameter; the leaves are of the base type, so
        // HasSegments reports false for this store.
        return KyaOctreeVoxel::New<OctreeLeafBaseType>(Stored::OctreeParamter{}, {});
    }
    std::shared_ptr<KyaOctreeVoxel> Build(const Stored::OctreeParamter& parameter,
                                          const std::vector<Stored::Octant>& octants,
                                          std::array<ON_3dVector, 3>& vectors, ON_3dPoint& origin) const override
    {
        auto octree = KyaOctreeVoxel::New<OctreeLeafBaseType>(parameter, octants);
        vectors = octree->GetVectors();
        // The origin is the box's low corner, the centre minus half the size on each axis: centre
        // 10 and size 4 give 8. Converting to double first keeps the half of an odd integer size.
        origin = ON_3dPoint(double(parameter.m_centerX) - 0.5 * double(parameter.m_sizeX),
                            double(parameter.m_centerY) - 0.5 * double(parameter.m_sizeY),
                            double(parameter.m_centerZ) - 0.5 * double(parameter.m_sizeZ));
        return octree;
    }
    std::shared_ptr<KyaOctreeVoxel> Copy(const KyaOctreeVoxel& store) const override
    {
        return std::make_shared<KyaOctreeVoxel>(store);
    }
    std::uint32_t LeafSize(const KyaOctreeVoxel& store) const override { return store.GetLeafSize(); }
    std::array<std::size_t, 3> ShapeInVoxelView(KyaOctreeVoxel& store) const override
    {
        // Asking for a shape can fill the store's cache, hence the non-const reference here and in
        // ShapeAtDepthMax.
        return store.VoxelShapeInVoxelView();
    }
    std::array<std::size_t, 3> ShapeAtDepthMax(KyaOctreeVoxel& store) const override
    {
        return store.VoxelShape(store.DepthMax());
    }
    bool HasSegments(const KyaOctreeVoxel& store) const override
    {
        // The holder's exact type decides, without looking at any leaf: a vector of segment or
        // cell leaves counts even when it is empty.
        const auto& type = store.GetLeaves().type();
        return type == typeid(std::vector<OctreeLeafSegmentType>) || type == typeid(std::vector<OctreeLeafCellType>);
    }
    std::array<std::size_t, 3> Position(std::uint64_t key) const override { return KyaOctreeVoxel::Position(key); }
};

const KymOctreeStore& TheOctreeStore()
{
    static const OctreeStore store;
    return store;
}

// The comma expression exists for its side effect: initialising this constant runs Install. It
// passes the function, not the object, so the store is built on the first call of TheOctreeStore.
const bool kOctreeStoreInstalled = (OctreeStoreHook().Install(&TheOctreeStore), true);

}  // namespace
}  // namespace Ky
