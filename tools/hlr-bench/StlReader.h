#pragma once
#include <string>

#include "kyhlr/HLRRecords.h"

namespace HLRBench {

// Appends the triangles of a binary STL file, welding vertices with equal coordinates; false with a message on error.
bool readBinaryStl(std::string const& path, KyHLR::Polygon3D& poly, std::string& error);

}  // namespace HLRBench
