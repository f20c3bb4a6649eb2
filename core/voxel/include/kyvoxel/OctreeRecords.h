#pragma once
// The octant exchange records and the node and leaf records of the octree voxel store.
#include <cstdint>

namespace Ky {

namespace Stored {

// One octree cell: negative = inner cell whose eight children start at index -code,
// c_blank_id = blank cell, otherwise a leaf whose code is the bit pattern of its value.
struct Octant {
    static constexpr std::int32_t c_blank_id = INT32_MIN;

    Octant() = default;
    Octant(int code) : m_code(code) {}
    bool Leaf() const { return m_code >= 0 || m_code == c_blank_id; }

    std::int32_t m_code = 1;
};

struct OctantSegment {
    std::uint16_t m_segment = 0;
};

struct OctreeParamter {
    OctreeParamter() = default;

    float m_centerX, m_centerY, m_centerZ;
    float m_sizeX, m_sizeY, m_sizeZ;
    std::int32_t m_reserved = 0;
};

}  // namespace Stored

struct OctreeNode {
    // Inner node: minus the index of its first child; leaf or blank node: its leaf record.
    std::int32_t code = 0;
    std::uint64_t morton = 0;
    std::uint8_t depth = 0;
};

struct OctreeLeafBaseType {
    float value;
};

struct OctreeLeafSegmentType {
    float value;
    std::uint16_t segment;
};

struct OctreeLeafCellType {
    std::uint32_t cellId;
    float value;
    std::uint16_t segment;
};

}  // namespace Ky
