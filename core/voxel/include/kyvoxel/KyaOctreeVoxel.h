#pragma once
// The sparse octree voxel store in Morton order.
#include <opennurbs.h>
#include <boost/any.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/multi_array.hpp>
#include <boost/optional.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "kyvoxel/OctreeRecords.h"

namespace Ky {

class KymIVoxel;
class MortonOrderSampler;

class KyaOctreeVoxel {
public:
    using OptDepth = boost::optional<unsigned char>;

    // Refuses ill-formed arrays (child outside the array, an octant met twice or never, more than
    // 21 levels) with "invalid octant array"; no octants give the empty store.
    template <class Leaf>
    static std::shared_ptr<KyaOctreeVoxel> New(const Stored::OctreeParamter& parameter,
                                               const std::vector<Stored::Octant>& octants);

    KyaOctreeVoxel(const KyaOctreeVoxel& other);
    KyaOctreeVoxel& operator=(const KyaOctreeVoxel& other);
    ~KyaOctreeVoxel();

    const Stored::OctreeParamter& GetParamter() const { return m_parameter; }
    const std::vector<OctreeNode>& GetNodes() const { return m_nodes; }
    const std::vector<std::size_t>& GetBlankIds() const { return m_blankIds; }
    unsigned char DepthMax() const { return m_depthMax; }
    boost::optional<unsigned char> ReducedDepth() const { return m_reducedDepth; }
    std::pair<float, float> VolumeRange() const { return {m_volumeMin, m_volumeMax}; }
    std::shared_ptr<MortonOrderSampler> GetMortonOrderSampler() const { return m_sampler; }
    const boost::any& GetLeaves() const { return m_leaves; }
    static std::array<std::size_t, 3> Position(std::uint64_t key)
    {
        return {key & 0x1FFFFF, (key >> 21) & 0x1FFFFF, (key >> 42) & 0x1FFFFF};
    }

    // Leaf attributes and export.
    unsigned int GetLeafSize() const;
    void SetSegments(const std::vector<Stored::OctantSegment>& segments);
    void SetCellId(const std::vector<unsigned int>& ids);
    void SetOctAry(std::vector<Stored::Octant>& octants) const;

    // Point queries; an empty store throws "empty octree". A depth above the maximum reads the
    // maximum-depth cell that holds the finer cell.
    int GetLeafId(std::uint64_t x, std::uint64_t y, std::uint64_t z, unsigned char depth) const;
    std::uint64_t GetMortonOrder(std::uint64_t x, std::uint64_t y, std::uint64_t z, const OptDepth& depth) const;
    float GetVolume(std::uint64_t x, std::uint64_t y, std::uint64_t z, const OptDepth& depth) const;
    float GetVolumeInVoxelView(std::uint64_t x, std::uint64_t y, std::uint64_t z) const;
    template <class Leaf>
    unsigned short GetSegmentByMode(std::uint64_t x, std::uint64_t y, std::uint64_t z, const std::vector<Leaf>& leaves,
                                    const OptDepth& depth) const;
    unsigned short GetSegmentByMode(std::uint64_t x, std::uint64_t y, std::uint64_t z, const OptDepth& depth) const;
    unsigned short GetSegmentInVoxelViewByMode(std::uint64_t x, std::uint64_t y, std::uint64_t z) const;

    // Cell counts at a depth; (0, 0, 0) for the empty store.
    std::array<std::size_t, 3> VoxelShape(unsigned char depth);
    std::array<std::size_t, 3> VoxelShapeInVoxelView();
    std::array<ON_3dVector, 3> GetVectors();

    // Dense conversion; both set the reduced depth (they are const for their callers' sake).
    void ConvertVolume(boost::multi_array<float, 3>& output, const OptDepth& depth) const;
    void ConvertSegmentByHighestValue(boost::multi_array<unsigned short, 3>& output, const OptDepth& depth) const;

    // The mid-plane lines of the inner cells, placed in the owner's frame.
    std::vector<ON_Line> GetOctreeLines(boost::intrusive_ptr<const KymIVoxel> owner, const OptDepth& depth);

    struct Param {
        std::int32_t index;
        std::uint8_t depth;
        std::uint64_t morton;
    };
    struct MaxShapeCalclator {
        std::uint64_t x = 0, y = 0, z = 0;
        std::uint8_t depth = 0;
    };

private:
    explicit KyaOctreeVoxel(const Stored::OctreeParamter& parameter);

    static bool IsLeafOrBlank(int code) { return code >= 0 || code == Stored::Octant::c_blank_id; }
    static void CheckOctants(const std::vector<Stored::Octant>& octants);
    void ConstructOctreeChildId(const std::vector<Stored::Octant>& octants);
    void ConstructOctreeValueMorton(const std::vector<Stored::Octant>& octants);
    void ConstructEachCellValueMorton(const std::vector<Stored::Octant>& octants, std::vector<Param>& list,
                                      const Param& p, MaxShapeCalclator& calc);
    void CalcMaxShape(MaxShapeCalclator& calc, std::uint64_t morton, std::uint8_t depth) const;
    void SetOctreeDepthMorton(const Param& p);
    template <class Leaf>
    void ConstructLeaves(const std::vector<Stored::Octant>& octants);
    std::vector<ON_Line> CreateOctreeLines(const OptDepth& depth) const;
    void CheckNotEmpty() const;
    float LeafValue(int leaf) const;
    std::array<std::size_t, 3> ShapeAt(unsigned char depth) const;

    Stored::OctreeParamter m_parameter;
    boost::any m_leaves;
    std::vector<OctreeNode> m_nodes;
    std::uint8_t m_depthMax = 0;
    mutable boost::optional<unsigned char> m_reducedDepth;
    float m_volumeMin = 3.4028235e38f;
    float m_volumeMax = -3.4028235e38f;
    std::size_t m_largestX = 0, m_largestY = 0, m_largestZ = 0;
    std::map<unsigned char, std::array<std::size_t, 3>> m_shapeCache;
    std::map<unsigned char, std::vector<ON_Line>> m_lineCache;
    std::shared_ptr<MortonOrderSampler> m_sampler;
    std::vector<std::size_t> m_blankIds;
    mutable boost::multi_array<int, 3> m_leafIdCache;
    // The depth the leaf-id cache was built for; empty until the first build.
    mutable std::optional<unsigned char> m_leafIdCacheDepth;
};

extern template std::shared_ptr<KyaOctreeVoxel> KyaOctreeVoxel::New<OctreeLeafBaseType>(
    const Stored::OctreeParamter&, const std::vector<Stored::Octant>&);
extern template std::shared_ptr<KyaOctreeVoxel> KyaOctreeVoxel::New<OctreeLeafSegmentType>(
    const Stored::OctreeParamter&, const std::vector<Stored::Octant>&);
extern template std::shared_ptr<KyaOctreeVoxel> KyaOctreeVoxel::New<OctreeLeafCellType>(
    const Stored::OctreeParamter&, const std::vector<Stored::Octant>&);
extern template unsigned short KyaOctreeVoxel::GetSegmentByMode<OctreeLeafSegmentType>(
    std::uint64_t, std::uint64_t, std::uint64_t, const std::vector<OctreeLeafSegmentType>&, const OptDepth&) const;
extern template unsigned short KyaOctreeVoxel::GetSegmentByMode<OctreeLeafCellType>(
    std::uint64_t, std::uint64_t, std::uint64_t, const std::vector<OctreeLeafCellType>&, const OptDepth&) const;

// The leaf index of a packed key's cell at a fixed depth, for parallel loops over key images.
struct GetOctreeLeafIdOfKey {
    const KyaOctreeVoxel* store;
    unsigned char depth;

    int operator()(std::uint64_t key) const
    {
        return store->GetLeafId(key & 0x1FFFFF, (key >> 21) & 0x1FFFFF, (key >> 42) & 0x1FFFFF, depth);
    }
};

}  // namespace Ky
