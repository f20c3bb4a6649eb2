#include "kyinteraction/KyvSelectionSet.h"

#include <algorithm>

#include "kyrender/KyvSelectionPortion.h"

namespace Ky {

namespace {

using Portion = std::shared_ptr<KyvSelectionPortion>;

// The part of one element selected by either record; null (the whole element) when either is whole.
Portion UnitePortions(const KyvSelectionInfo& kept, const KyvSelectionInfo& added)
{
    if (kept.GetPortion() && added.GetPortion()) return kept.GetPortion()->SetUnion(added.GetPortion());
    return nullptr;
}

// Of two records of one element, the one whose portion the toggled result derives from: the kept
// one unless only the added one has a portion; null when both are whole (nothing stays).
const KyvSelectionInfo* ToggleOwner(const KyvSelectionInfo& kept, const KyvSelectionInfo& added)
{
    if (kept.GetPortion()) return &kept;
    if (added.GetPortion()) return &added;
    return nullptr;
}

// The part selected by exactly one of the records; `owner` is ToggleOwner's answer.
Portion TogglePortions(const KyvSelectionInfo& kept, const KyvSelectionInfo& added, const KyvSelectionInfo& owner)
{
    if (kept.GetPortion() && added.GetPortion()) return kept.GetPortion()->SetSymmetricDifference(added.GetPortion());
    return owner.GetPortion()->SetReverse(owner.GetElement());
}

}  // namespace

void AddUnion(const KyvSelectionInfo& info, std::vector<KyvSelectionInfo>& selection)
{
    const auto it = std::lower_bound(selection.begin(), selection.end(), info);
    if (it == selection.end() || !(*it == info)) {
        selection.insert(it, info);
        return;
    }
    it->SetPortion(UnitePortions(*it, info));
}

void AddSymmetricDifference(const KyvSelectionInfo& info, std::vector<KyvSelectionInfo>& selection)
{
    const auto it = std::lower_bound(selection.begin(), selection.end(), info);
    if (it == selection.end() || !(*it == info)) {
        selection.insert(it, info);
        return;
    }
    const KyvSelectionInfo* owner = ToggleOwner(*it, info);
    if (!owner) {
        selection.erase(it);
        return;
    }
    Portion portion = TogglePortions(*it, info, *owner);
    if (portion->IsEmpty(it->GetElement())) {
        selection.erase(it);
        return;
    }
    it->SetPortion(std::move(portion));
}

namespace {

// Merges two sorted selections into out: a record of one side only is copied, two records of one element go to
// `both(recordOfA, recordOfB, out)`.
template <class Both>
void MergeSelections(const std::vector<KyvSelectionInfo>& a, const std::vector<KyvSelectionInfo>& b,
                     std::vector<KyvSelectionInfo>& out, Both both)
{
    out.reserve(out.size() + a.size() + b.size());
    auto ia = a.begin(), ib = b.begin();
    while (ia != a.end() && ib != b.end()) {
        if (*ia < *ib)
            out.push_back(*ia++);
        else if (*ib < *ia)
            out.push_back(*ib++);
        else
            both(*ia++, *ib++, out);
    }
    out.insert(out.end(), ia, a.end());
    out.insert(out.end(), ib, b.end());
}

}  // namespace

void SetUnion(const std::vector<KyvSelectionInfo>& a, const std::vector<KyvSelectionInfo>& b,
              std::vector<KyvSelectionInfo>& out)
{
    MergeSelections(a, b, out, [](const KyvSelectionInfo& x, const KyvSelectionInfo& y, auto& merged) {
        // Appended first: when combining throws, the record stays with its own portion.
        merged.push_back(x);
        merged.back().SetPortion(UnitePortions(x, y));
    });
}

void SetSymmetricDifference(const std::vector<KyvSelectionInfo>& a, const std::vector<KyvSelectionInfo>& b,
                            std::vector<KyvSelectionInfo>& out)
{
    MergeSelections(a, b, out, [](const KyvSelectionInfo& x, const KyvSelectionInfo& y, auto& merged) {
        const KyvSelectionInfo* owner = ToggleOwner(x, y);
        if (!owner) return;
        merged.push_back(*owner);
        merged.back().SetPortion(TogglePortions(x, y, *owner));
        if (merged.back().GetPortion()->IsEmpty(owner->GetElement())) merged.pop_back();
    });
}

}  // namespace Ky
