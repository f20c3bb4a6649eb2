#pragma once
// What the program's tools ask of the running program: the viewer flag, the view's document and the ordering of
// selection entries. Safe without a CTarvikApp (unit tests, benchmarks).
#include <kyrender/KyvSelectionInfo.h>
#include <kyrender/KyvView.h>

#include <map>
#include <string>
#include <vector>

#include "merovant/MoveTarget.h"

class BOMInstance;
class CTarvikDoc;

namespace ToolContext {

// True only when the program runs and was started with the viewer switch.
bool IsViewerMode();
// The view's document when it is the program's; null otherwise.
CTarvikDoc* DocumentOf(Ky::KyvView* view);
// The instance as a BOMInstance (derived classes included); null when it is none.
BOMInstance* AsBOMInstance(Ky::KymInstance* instance);
// The id a document map gives the instance; empty when it has none.
std::wstring IdOf(const std::map<Ky::KymInstance*, std::wstring>& map, Ky::KymInstance* instance);
// Sorted (the parallel buffered sort, sequential up to 2048 entries) with equal neighbours dropped.
void SortUnique(std::vector<Ky::KyvSelectionInfo>& entries);
// Orders targets by instance, then path (addresses), for the lookups that drop repeated targets.
struct TargetLess {
    bool operator()(const MoveTarget& a, const MoveTarget& b) const;
};

}  // namespace ToolContext
