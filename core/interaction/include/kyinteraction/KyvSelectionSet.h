#pragma once
// Selections are vectors of records sorted by KyvSelectionInfo::operator<, one record per element and
// instance path. These combine them; the same element on both sides has its portions combined.
#include <vector>

#include "kyrender/KyvSelectionInfo.h"

namespace Ky {

void AddUnion(const KyvSelectionInfo& info, std::vector<KyvSelectionInfo>& selection);
void AddSymmetricDifference(const KyvSelectionInfo& info, std::vector<KyvSelectionInfo>& selection);
// Both append to `out` (which is not cleared).
void SetUnion(const std::vector<KyvSelectionInfo>& a, const std::vector<KyvSelectionInfo>& b,
              std::vector<KyvSelectionInfo>& out);
void SetSymmetricDifference(const std::vector<KyvSelectionInfo>& a, const std::vector<KyvSelectionInfo>& b,
                            std::vector<KyvSelectionInfo>& out);

}  // namespace Ky
