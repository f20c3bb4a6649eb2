// The octree store: construction from octants, copies, leaf attributes and export.
#include "kyvoxel/KyaOctreeVoxel.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "OctreeSupport.h"
#include "kyvoxel/MortonOrderSampler.h"

namespace Ky {

namespace {

// A Morton key spends three bits a level, so 21 levels take 63 bits and still fit the 64-bit key;
// one level more would overflow it.
constexpr unsigned kMaxOctreeDepth = 21;

// A leaf octant keeps its float as raw bits in the integer code: 1065353216 (0x3F800000) reads
// back as 1.0f. The memcpy reinterprets the bits without breaking aliasing rules.
float ValueOfCode(std::int32_t code)
{
    float value;
    std::memcpy(&value, &code, sizeof value);
    return value;
}

std::int32_t CodeOfValue(float value)
{
    std::int32_t code;
    std::memcpy(&code, &value, sizeof code);
    return code;
}

// Segment and cell id start at 0 until SetSegments or SetCellId fills them. The brace order
// follows each leaf type's fields; in the cell type the value comes second.
template <class Leaf>
Leaf MakeLeaf(float value)
{
    if constexpr (std::is_same_v<Leaf, OctreeLeafBaseType>)
        return {value};
    else if constexpr (std::is_same_v<Leaf, OctreeLeafSegmentType>)
        return {value, 0};
    else
        return {0, value, 0};
}

// Assigning a boost::multi_array requires equal extents on both sides, so the target is resized
// first.
void CopyLeafIdCache(boost::multi_array<int, 3>& to, const boost::multi_array<int, 3>& from)
{
    to.resize(boost::extents[from.shape()[0]][from.shape()[1]][from.shape()[2]]);
    to = from;
}

}  // namespace

KyaOctreeVoxel::KyaOctreeVoxel(const Stored::OctreeParamter& parameter)
    : m_parameter(parameter),
      m_sampler(std::make_shared<MortonOrderSampler>(this)),
      m_leafIdCache(boost::extents[0][0][0])
{
}

// The sampler points back at its store, so a copy gets one of its own; sharing the other's would
// tie this store's sampling to the other's data and lifetime.
KyaOctreeVoxel::KyaOctreeVoxel(const KyaOctreeVoxel& other)
    : m_parameter(other.m_parameter),
      m_leaves(other.m_leaves),
      m_nodes(other.m_nodes),
      m_depthMax(other.m_depthMax),
      m_reducedDepth(other.m_reducedDepth),
      m_volumeMin(other.m_volumeMin),
      m_volumeMax(other.m_volumeMax),
      m_largestX(other.m_largestX),
      m_largestY(other.m_largestY),
      m_largestZ(other.m_largestZ),
      m_shapeCache(other.m_shapeCache),
      m_lineCache(other.m_lineCache),
      m_sampler(std::make_shared<MortonOrderSampler>(this)),
      m_blankIds(other.m_blankIds),
      m_leafIdCache(other.m_leafIdCache),
      m_leafIdCacheDepth(other.m_leafIdCacheDepth)
{
    m_sampler->m_depth = m_depthMax;
}

KyaOctreeVoxel& KyaOctreeVoxel::operator=(const KyaOctreeVoxel& other)
{
    if (this == &other) return *this;
    m_parameter = other.m_parameter;
    m_leaves = other.m_leaves;
    m_nodes = other.m_nodes;
    m_depthMax = other.m_depthMax;
    m_reducedDepth = other.m_reducedDepth;
    m_volumeMin = other.m_volumeMin;
    m_volumeMax = other.m_volumeMax;
    m_largestX = other.m_largestX;
    m_largestY = other.m_largestY;
    m_largestZ = other.m_largestZ;
    m_shapeCache = other.m_shapeCache;
    m_lineCache = other.m_lineCache;
    m_blankIds = other.m_blankIds;
    CopyLeafIdCache(m_leafIdCache, other.m_leafIdCache);
    m_leafIdCacheDepth = other.m_leafIdCacheDepth;
    // Our own sampler stays, now sampling what we hold.
    m_sampler->m_depth = m_depthMax;
    return *this;
}

KyaOctreeVoxel::~KyaOctreeVoxel()
{
    // A display may still hold the sampler: make it refuse rather than read freed memory.
    m_sampler->m_store = nullptr;
}

// The order matters: the check comes first because the later passes index octants unchecked, the
// child pass sizes m_nodes and finds the blanks that the Morton pass consults, and the leaf pass
// fills the vector typed here. An empty input gives a store with no nodes and an empty vector of
// the requested leaf type.
template <class Leaf>
std::shared_ptr<KyaOctreeVoxel> KyaOctreeVoxel::New(const Stored::OctreeParamter& parameter,
                                                    const std::vector<Stored::Octant>& octants)
{
    CheckOctants(octants);
    std::shared_ptr<KyaOctreeVoxel> store(new KyaOctreeVoxel(parameter));
    store->m_leaves = std::vector<Leaf>();
    if (octants.empty()) return store;
    store->ConstructOctreeChildId(octants);
    store->ConstructOctreeValueMorton(octants);
    store->ConstructLeaves<Leaf>(octants);
    store->m_sampler->m_depth = store->m_depthMax;
    return store;
}

// Walks level by level from octant 0 and marks what it meets. Each octant must be reached exactly
// once, which rules out cycles, shared children, indices out of range and orphans.
void KyaOctreeVoxel::CheckOctants(const std::vector<Stored::Octant>& octants)
{
    const std::size_t n = octants.size();
    if (n == 0) return;
    // Child links and leaf indices are held as 32-bit signed numbers, so every index has to fit
    // one.
    if (n > static_cast<std::size_t>(INT32_MAX)) throw std::runtime_error("invalid octant array");
    std::vector<std::uint8_t> met(n, 0);
    std::vector<std::pair<std::size_t, unsigned>> level{{0, 0}}, next;
    met[0] = 1;
    std::size_t reached = 1;
    while (!level.empty()) {
        next.clear();
        for (const auto& [index, depth] : level) {
            const std::int32_t code = octants[index].m_code;
            if (IsLeafOrBlank(code)) continue;
            // Widening before the negation keeps the smallest 32-bit code from overflowing; it
            // becomes 2147483648, which the range test below rejects.
            const std::size_t first = static_cast<std::size_t>(-static_cast<std::int64_t>(code));
            // All eight children must exist. With 9 octants, code -1 gives children 1 to 8 and
            // passes, while code -2 would need octant 9 and throws.
            if (first + 7 >= n || depth + 1 > kMaxOctreeDepth) throw std::runtime_error("invalid octant array");
            for (std::size_t k = 0; k < 8; ++k) {
                if (met[first + k]) throw std::runtime_error("invalid octant array");
                met[first + k] = 1;
                next.emplace_back(first + k, depth + 1);
            }
            reached += 8;
        }
        level.swap(next);
    }
    if (reached != n) throw std::runtime_error("invalid octant array");
}

// Copies only the negative codes. A leaf's float bits stay in the octants, where ConstructLeaves
// reads them later. m_blankIds remembers the blanks, since their node codes will be replaced by
// leaf indices.
void KyaOctreeVoxel::ConstructOctreeChildId(const std::vector<Stored::Octant>& octants)
{
    m_nodes.assign(octants.size(), OctreeNode{});
    for (std::size_t i = 0; i < octants.size(); ++i) {
        const std::int32_t code = octants[i].m_code;
        if (code < 0) m_nodes[i].code = code;
        if (code == Stored::Octant::c_blank_id) m_blankIds.push_back(i);
    }
}

// The list is both queue and record: each round handles the entries of one level while their
// children are appended behind them. Leaves therefore arrive in order of depth, which CalcMaxShape
// relies on.
void KyaOctreeVoxel::ConstructOctreeValueMorton(const std::vector<Stored::Octant>& octants)
{
    std::vector<Param> list{{0, 0, 0}};
    m_depthMax = 0;
    MaxShapeCalclator calc;
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t count = list.size() - start;
        // An entry adds at most eight children, so this covers the whole round and the list does
        // not reallocate while it is being walked.
        list.reserve(list.size() + 8 * count);
        for (std::size_t i = start; i < start + count; ++i) {
            const Param p = list[i];
            ConstructEachCellValueMorton(octants, list, p, calc);
        }
        start += count;
    }
    if (!m_blankIds.empty()) {
        // The shifts bring the y and z bits down to the positions of the x bits before compacting.
        m_largestX = detail::MortonCompact(calc.x);
        m_largestY = detail::MortonCompact(calc.y >> 1);
        m_largestZ = detail::MortonCompact(calc.z >> 2);
    }
}

void KyaOctreeVoxel::ConstructEachCellValueMorton(const std::vector<Stored::Octant>& octants, std::vector<Param>& list,
                                                  const Param& p, MaxShapeCalclator& calc)
{
    const std::int32_t c = octants[static_cast<std::size_t>(p.index)].m_code;
    if (!IsLeafOrBlank(c)) {
        for (std::int32_t k = 0; k < 8; ++k) {
            // Code -9 has children 9 to 16, and child 3 of Morton key 5 gets key 5 * 8 + 3 = 43.
            const Param child{-c + k, static_cast<std::uint8_t>(p.depth + 1),
                              p.morton * 8 + static_cast<std::uint64_t>(k)};
            list.push_back(child);
            SetOctreeDepthMorton(child);
        }
        return;
    }
    m_depthMax = std::max(m_depthMax, p.depth);
    // For a root that is itself a leaf, this is the only place its depth and key are set.
    SetOctreeDepthMorton(p);
    // Blanks count towards the maximum depth but not towards the occupied shape, which is tracked
    // only when blanks exist.
    if (c == Stored::Octant::c_blank_id || m_blankIds.empty()) return;
    CalcMaxShape(calc, p.morton, p.depth);
}

// Keeps the largest coordinate per axis in interleaved form, at the depth of the last leaf seen.
// Depths must not decrease between calls.
void KyaOctreeVoxel::CalcMaxShape(MaxShapeCalclator& calc, std::uint64_t morton, std::uint8_t depth) const
{
    // Moves the maxima to the finer depth by taking the far child at each step. An x of 1 at depth
    // 1 goes 1, 9, 73 by depth 3, which compacts to 7, the last cell it covers there. Depth 0
    // means no earlier leaf needs scaling.
    if (calc.depth != 0 && depth > calc.depth) {
        for (int i = 0; i < depth - calc.depth; ++i) {
            calc.x = calc.x * 8 + 1;
            calc.y = calc.y * 8 + 2;
            calc.z = calc.z * 8 + 4;
        }
    }
    // Each mask keeps one axis's bits. Spread bits sort like the plain coordinate, so the maxima
    // need no decoding.
    calc.x = std::max<std::uint64_t>(calc.x, morton & 0x1249249249249249ull);
    calc.y = std::max<std::uint64_t>(calc.y, morton & 0x2492492492492492ull);
    calc.z = std::max<std::uint64_t>(calc.z, morton & 0x4924924924924924ull);
    calc.depth = depth;
}

void KyaOctreeVoxel::SetOctreeDepthMorton(const Param& p)
{
    OctreeNode& node = m_nodes[static_cast<std::size_t>(p.index)];
    node.depth = p.depth;
    node.morton = p.morton;
}

// Turns the code of each leaf or blank node into its index in m_leaves, counted in node order.
// From here on, a code of 0 or more is a leaf index and a negative one still leads to children. A
// root with eight leaves keeps -1, and the leaves get 0 to 7.
template <class Leaf>
void KyaOctreeVoxel::ConstructLeaves(const std::vector<Stored::Octant>& octants)
{
    auto& leaves = boost::any_cast<std::vector<Leaf>&>(m_leaves);
    leaves.reserve(m_nodes.size());
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        OctreeNode& node = m_nodes[i];
        if (!IsLeafOrBlank(node.code)) continue;
        // A blank gets a real leaf of value 0, so it also takes part in the volume's minimum and
        // maximum.
        const float value = node.code == Stored::Octant::c_blank_id ? 0.0f : ValueOfCode(octants[i].m_code);
        node.code = static_cast<std::int32_t>(leaves.size());
        if (value < m_volumeMin) m_volumeMin = value;
        if (value > m_volumeMax) m_volumeMax = value;
        leaves.push_back(MakeLeaf<Leaf>(value));
    }
}

unsigned int KyaOctreeVoxel::GetLeafSize() const
{
    unsigned int size = 0;
    detail::VisitOctreeLeaves(m_leaves, [&](const auto& leaves) { size = static_cast<unsigned int>(leaves.size()); });
    return size;
}

// Takes one segment per leaf in node order, blanks included. Values and leaf order stay as they
// are, so cached leaf ids remain valid.
void KyaOctreeVoxel::SetSegments(const std::vector<Stored::OctantSegment>& segments)
{
    if (segments.size() != GetLeafSize()) throw std::runtime_error("Invalid octree segment size.");
    // Plain leaves have no segment field, so the whole vector is rebuilt as the segment type; the
    // other types are updated in place.
    if (auto* base = boost::any_cast<std::vector<OctreeLeafBaseType>>(&m_leaves)) {
        std::vector<OctreeLeafSegmentType> leaves(base->size());
        for (std::size_t i = 0; i < leaves.size(); ++i) leaves[i] = {(*base)[i].value, segments[i].m_segment};
        // This destroys the vector base points into, so base must not be used afterwards.
        m_leaves = std::move(leaves);
        return;
    }
    detail::VisitOctreeLeaves(m_leaves, [&](auto& leaves) {
        using Leaf = typename std::decay_t<decltype(leaves)>::value_type;
        if constexpr (!std::is_same_v<Leaf, OctreeLeafBaseType>)
            for (std::size_t i = 0; i < leaves.size(); ++i) leaves[i].segment = segments[i].m_segment;
    });
}

void KyaOctreeVoxel::SetCellId(const std::vector<unsigned int>& ids)
{
    if (ids.size() != GetLeafSize()) throw std::runtime_error("Invalid octree segment size.");
    if (auto* cells = boost::any_cast<std::vector<OctreeLeafCellType>>(&m_leaves)) {
        for (std::size_t i = 0; i < cells->size(); ++i) (*cells)[i].cellId = ids[i];
        return;
    }
    // The new vector is built aside because the visitor is still reading the old one. Existing
    // segments carry over, plain leaves get segment 0, and an unrecognised leaf type leaves the
    // store unchanged.
    std::vector<OctreeLeafCellType> cells(ids.size());
    const bool known = detail::VisitOctreeLeaves(m_leaves, [&](const auto& leaves) {
        using Leaf = typename std::decay_t<decltype(leaves)>::value_type;
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            std::uint16_t segment = 0;
            if constexpr (!std::is_same_v<Leaf, OctreeLeafBaseType>) segment = leaves[i].segment;
            cells[i] = {ids[i], leaves[i].value, segment};
        }
    });
    if (known) m_leaves = std::move(cells);
}

// Appends the octants after whatever the caller already holds. Child codes are written as stored,
// counted from this store's own first octant.
void KyaOctreeVoxel::SetOctAry(std::vector<Stored::Octant>& octants) const
{
    detail::VisitOctreeLeaves(m_leaves, [&](const auto& leaves) {
        const std::size_t base = octants.size();
        octants.reserve(base + m_nodes.size());
        for (const OctreeNode& node : m_nodes)
            octants.emplace_back(node.code >= 0 ? CodeOfValue(leaves[static_cast<std::size_t>(node.code)].value)
                                                : node.code);
        // Blanks were just written as ordinary leaves of value 0; their recorded indices, offset
        // by base, restore the blank code.
        for (std::size_t b : m_blankIds) octants[base + b] = Stored::Octant(Stored::Octant::c_blank_id);
    });
}

// Reads the depth at each call, so it follows the store when an assignment changes it.
unsigned long long MortonOrderSampler::Sampling(std::uint64_t key) const
{
    if (!m_store) throw std::runtime_error("octree store destroyed");
    const auto [x, y, z] = KyaOctreeVoxel::Position(key);
    return m_store->GetMortonOrder(x, y, z, KyaOctreeVoxel::OptDepth(m_depth));
}

unsigned long long MortonOrderSampler::Sampling(std::array<int, 3>&) const
{
    throw std::runtime_error("MortonOrderSampler::Sampling(std::array<int, 3>&) is not implemented.");
}

// The body of New is defined in this source file, so other sources can link only against the leaf
// types instantiated here.
template std::shared_ptr<KyaOctreeVoxel> KyaOctreeVoxel::New<OctreeLeafBaseType>(const Stored::OctreeParamter&,
                                                                                 const std::vector<Stored::Octant>&);
template std::shared_ptr<KyaOctreeVoxel> KyaOctreeVoxel::New<OctreeLeafSegmentType>(const Stored::OctreeParamter&,
                                                                                    const std::vector<Stored::Octant>&);
template std::shared_ptr<KyaOctreeVoxel> KyaOctreeVoxel::New<OctreeLeafCellType>(const Stored::OctreeParamter&,
                                                                                 const std::vector<Stored::Octant>&);

}  // namespace Ky
