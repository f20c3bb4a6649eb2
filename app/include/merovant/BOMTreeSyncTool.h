#pragma once
// BOMTreeSyncTool: the program's base pick tool. A click on a face or mesh selects every shape of the BOMInstance
// it belongs to (the part, or an assembly above it chosen in a dialog), Shift adds, Ctrl takes away, and each
// change is mirrored into the assembly palette's tree. It also turns a selection into the instances a move acts on.
#include <kyinteraction/KycPickTool.h>
#include <kyrender/KyvSelectionInfo.h>

#include <vector>

#include "merovant/MoveTarget.h"

// The BOMInstance that `instance` belongs to, climbing parent assemblies and shortening `path` (the instances above
// `instance`, outermost first) on the way; no target when it lies under none.
MoveTarget FindEnclosingBOMInstance(Ky::KymInstance* instance, MoveTarget::Path path);
// The BOMInstance of a picked shape with its pick path.
MoveTarget FindShapeTarget(boost::intrusive_ptr<Ky::KymShape> shape, MoveTarget::Path path);
// One entry per shape below `instance`, hidden ones included; `path` holds the instances above it.
void AppendShapeSelections(Ky::KymInstance* instance, MoveTarget::Path path, std::vector<Ky::KyvSelectionInfo>& out);
// A selection entry of one shape, stamped by the shape's change count.
Ky::KyvSelectionInfo MakeShapeSelection(const boost::intrusive_ptr<Ky::KymShape>& shape, const MoveTarget::Path& path);

class BOMTreeSyncTool : public Ky::KycPickTool {
public:
    BOMTreeSyncTool();
    ~BOMTreeSyncTool() override;

    // The level a click stands for: one candidate as it is, several through the level dialog (or the innermost when
    // the tool does not ask). No target when nothing was picked or the dialog was not ended with OK.
    MoveTarget ChooseTarget(const std::vector<Ky::KyvSelectionInfo>& picked);
    // The instances a move of `selection` acts on, in the order they came, an assembly standing for a full set of its
    // children; never the root. Uses nothing of a tool's state.
    static std::vector<MoveTarget> GetMoveTargets(const std::vector<Ky::KyvSelectionInfo>& selection);

    bool IsAskTargetLevel() const { return m_askTargetLevel; }

protected:
    // Widens the picked entries to every shape of their BOMInstances (the first picked one's first).
    void OnVerifySelectedEelments(const CRect& rect, std::vector<Ky::KyvSelectionInfo>& picked) override;
    // Selects the tree items of the selected instances (not in viewer mode).
    void OnSelectionChange() override;
    // A point pick combined with the selection by Shift and Ctrl; always true.
    bool Pick_impl(UINT nFlags, CPoint point, bool& ctrl, bool allHits) override;

    // Whether a click that finds several levels asks which one; BOMInstancePickTool never asks.
    bool m_askTargetLevel = true;
};
