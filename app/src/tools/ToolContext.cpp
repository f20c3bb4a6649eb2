/*
 * Answers small questions for the tools with lookups that turn a missing or foreign object into
 * false, null or an empty string instead of failing. The two ordering functions serve duplicate
 * removal: equal items have to become neighbours or compare as equivalent before repeats can be
 * dropped.
 */
#include "ToolContext.h"

#include <ppl.h>

#include <algorithm>
#include <functional>

#include "merovant/BOMInstance.h"
#include "merovant/CTarvikApp.h"
#include "merovant/CTarvikDoc.h"

namespace ToolContext {

bool IsViewerMode()
{
    // Without an application object AfxGetApp gives null, the cast keeps it null, and the answer
    // is false.
    const auto* app = dynamic_cast<const CTarvikApp*>(AfxGetApp());
    return app && app->IsViewerMode();
}

CTarvikDoc* DocumentOf(Ky::KyvView* view)
{
    return view ? dynamic_cast<CTarvikDoc*>(view->GetDocument()) : nullptr;
}

BOMInstance* AsBOMInstance(Ky::KymInstance* instance)
{
    // The run-time class check comes first because static_cast itself checks nothing.
    return instance && instance->IsKindOf(RUNTIME_CLASS(BOMInstance)) ? static_cast<BOMInstance*>(instance) : nullptr;
}

std::wstring IdOf(const std::map<Ky::KymInstance*, std::wstring>& map, Ky::KymInstance* instance)
{
    // Uses find so that a lookup of an unknown instance adds no entry.
    const auto it = map.find(instance);
    return it == map.end() ? std::wstring() : it->second;
}

void SortUnique(std::vector<Ky::KyvSelectionInfo>& entries)
{
    constexpr std::ptrdiff_t kChunk = 2048;
    // std::unique drops adjacent repeats alone, so the sort has to come first.
    concurrency::parallel_buffered_sort(entries.begin(), entries.end(), std::less<>(), kChunk);
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
}

bool TargetLess::operator()(const MoveTarget& a, const MoveTarget& b) const
{
    // std::less gives a total order even for pointers into unrelated objects, which a bare < does
    // not promise.
    if (a.m_instance != b.m_instance) return std::less<>()(a.m_instance, b.m_instance);
    // With equal beginnings the shorter path comes first: {a} sorts before {a, b}.
    return std::lexicographical_compare(a.m_path.begin(), a.m_path.end(), b.m_path.begin(), b.m_path.end(),
                                        [](const auto& x, const auto& y) { return std::less<>()(x.get(), y.get()); });
}

}  // namespace ToolContext
