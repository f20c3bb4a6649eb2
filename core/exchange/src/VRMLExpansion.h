#pragma once
// What a parsed scene expands to when every USE is copied out: DEF/USE can double the scene at each level, so the
// converter and the dump measure it first, over the node graph (each node once), against a limit.
#include <cstdint>
#include <vector>

#include "kyexchange/VRMLImporter.h"

namespace Ky::VRMLImporterNS {

// The nodes and values of one node, its children not counted.
std::uint64_t OwnSize(const Node& node);
// The nodes and values of the expanded trees, saturating at `cap`.
std::uint64_t ExpandedSize(const std::vector<NodePtr>& roots, std::uint64_t cap);
// max(16 x what the import parsed, 10 million).
std::uint64_t ExpansionLimit(const VRMLImporter& importer);

}  // namespace Ky::VRMLImporterNS
