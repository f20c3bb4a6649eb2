/*
 * Sorts the edges of bodies by how many trimming edges use them and in which directions, and
 * builds the texts that report the counts. CollectBodiesToCheck gives the bodies that
 * ClassifyEdgeMultiplicity takes. The message functions work apart from these two: they load a
 * format by id from the string table registered here and put a count into it.
 */
#include "kybrep/EdgeMultiplicity.h"

#include <kyfoundation/CoreModule.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymEdge.h>
#include <kymodel/KymTEdge.h>
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <set>

#include "kybrep/ModelElements.h"

namespace Ky {

namespace {

const kywin32::StringResource kTopologyCheckStrings[] = {
    {IDS_KYX_NO_TOPOLOGY_FAULT, L"No free edges and multipled edges found.",
     L"フリーエッジと多重エッジは見つかりませんでした。"},
    {IDS_KYX_FREE_EDGES_FOUND, L"%d Free edges found.", L"%d 本のフリーエッジが見つかりました。"},
    {IDS_KYX_SAME_DIRECTION_EDGES_FOUND, L"%d  edges found which used to twice toward same direction.",
     L"同じ向きで2回使われているエッジが %d 本見つかりました。"},
    {IDS_KYX_MULTIPLE_EDGES_FOUND, L"%d multiple edges found.", L"%d 本の多重エッジが見つかりました。"},
    {IDS_KYX_PRESS_ENTER_OR_ESC, L"\nPress Enter to continue. Press ESC to exit.",
     L"\nEnter キーで続行、ESC キーで終了します。"},
};
KY_REGISTER_STRING_TABLE(kTopologyCheckStrings);

}  // namespace

// Keeps just the body of each placement, so a body listed under two placements comes back twice.
std::vector<boost::intrusive_ptr<KymBody>> CollectBodiesToCheck(boost::intrusive_ptr<KymModel> const& model)
{
    std::vector<boost::intrusive_ptr<KymBody>> bodies;
    for (auto const& placement : CollectVisibleBodies(model)) bodies.push_back(placement.body);
    return bodies;
}

KyaEdgeMultiplicity ClassifyEdgeMultiplicity(std::vector<boost::intrusive_ptr<KymBody>> const& bodies)
{
    KyaEdgeMultiplicity result;
    for (auto const& body : bodies) {
        const auto uses = CollectEdgeUses(body);
        // Leaves one entry for an edge met several times in this body. The set lasts for one body,
        // so an edge reached through two entries of `bodies` is reported twice.
        const std::set<boost::intrusive_ptr<KymEdge>> edges(uses.begin(), uses.end());
        for (auto const& edge : edges) {
            auto const& tedges = edge->GetTEdges();
            const auto count = static_cast<std::int32_t>(tedges.size());
            // Two uses in opposite directions are an ordinary joint and go into no list, nor does
            // a count of 0. Three uses make a multiple edge whatever their directions.
            if (count == 1)
                result.freeEdges.push_back(edge);
            else if (count == 2 && tedges.front()->IsReverse3D() == tedges.back()->IsReverse3D())
                result.sameDirectionEdges.push_back(edge);
            else if (count > 2)
                result.multipleEdges.push_back(edge);
        }
    }
    return result;
}

std::wstring LoadTopologyCheckString(unsigned int id)
{
    std::wstring text;
    kywin32::FindModuleString(GetKyrandelKernelInstanceHandle(), id, text);
    return text;
}

std::wstring EdgeListMessageFormat(unsigned int id)
{
    return LoadTopologyCheckString(id) + LoadTopologyCheckString(IDS_KYX_PRESS_ENTER_OR_ESC);
}

std::wstring FormatEdgeListMessage(unsigned int id, int count)
{
    const std::wstring format = EdgeListMessageFormat(id);
    // A 32-bit %d prints at most 11 characters, so 32 extra places hold the number and the
    // terminator.
    std::wstring text(format.size() + 32, L'\0');
    const int written = std::swprintf(text.data(), text.size(), format.c_str(), count);
    // Cuts off the unused zeros; a negative result from swprintf gives an empty text.
    text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return text;
}

}  // namespace Ky
