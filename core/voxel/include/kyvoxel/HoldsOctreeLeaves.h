#pragma once
// Which kind of leaf record an octree store holds.
#include <typeinfo>
#include <vector>

#include "kyvoxel/KyaOctreeVoxel.h"

namespace Ky {

// True when the store's leaf values are a std::vector<Leaf> (Leaf = OctreeLeafBaseType, OctreeLeafSegmentType,
// OctreeLeafCellType); false for another kind, or for a container that holds nothing.
template <class Leaf>
bool HoldsOctreeLeaves(const KyaOctreeVoxel& store)
{
    return store.GetLeaves().type() == typeid(std::vector<Leaf>);
}

}  // namespace Ky
