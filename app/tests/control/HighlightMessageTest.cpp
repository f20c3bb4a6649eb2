// Highlight requests (12349 by parts-list ids, 12350 by instance ids) as the peer sends them to the main frame.
#include <afxwin.h>

#include <map>

#include "FrameMessage.h"
#include "ToolView.h"
#include "merovant/ExternalControl.h"

using namespace AppTest;
using namespace ToolFixture;

namespace {

// The placements (the BOMInstance above each selected shape's geometry holder) and how many shapes each has.
std::map<Ky::KymInstance*, int> SelectedPlacements(Ky::KyvView* view)
{
    std::map<Ky::KymInstance*, int> count;
    if (const Ky::KycPickTool* tool = PickTool(view))
        for (const auto& entry : tool->GetSelectedElements()) {
            const auto& path = entry.GetInstancePath();
            if (path.size() >= 2) ++count[path[path.size() - 2].get()];
        }
    return count;
}

}  // namespace

APP_X_TEST(HighlightMessage, PartsAndInstancesByMessage)
{
    OpenGearbox o;
    ASSERT_TRUE(StartWithGearbox(o, {"/V"}));
    const Gearbox& g = o.g;
    EXPECT_EQ(SendToFrame(kCodeHighlightParts, L"parts6"), TRUE);
    EXPECT_EQ(SelectedPlacements(o.view),
              (std::map<Ky::KymInstance*, int>{{g.bolts[0].get(), 1}, {g.bolts[1].get(), 1}, {g.bolts[2].get(), 1}}));
    EXPECT_EQ(SendToFrame(kCodeHighlightInstances, L"instance9,instance5"), TRUE);
    EXPECT_EQ(SelectedPlacements(o.view),
              (std::map<Ky::KymInstance*, int>{{g.bolts[1].get(), 1}, {g.pinion.get(), 2}}));
    // Parts-list ids are not instance ids.
    EXPECT_EQ(SendToFrame(kCodeHighlightInstances, L"parts6"), TRUE);
    EXPECT_TRUE(SelectedPlacements(o.view).empty());
    StopApp();
}
