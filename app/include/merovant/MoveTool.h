#pragma once
// MoveTool: selects like the tree-sync tool; a press on a selected part drags the selection along one straight
// direction, with ghost copies in the view's symbol model, and the release moves the real instances by one
// undoable MoveAndCreateLineCommand. Mode 0 and 1 offer the three world axes (mode 0 makes the lines hidden),
// modes 2-28 a direction in the XY (2-10), YZ (11-19) or ZX (20-28) plane at a multiple of 11.25 degrees to the
// previous move.
#include <opennurbs.h>

#include <cstdint>
#include <vector>

#include "merovant/BOMTreeSyncTool.h"
#include "merovant/MoveTarget.h"

class MoveTool : public BOMTreeSyncTool {
public:
    explicit MoveTool(std::uint32_t mode);
    // A drag still running ends: capture released, ghosts removed, nothing moved.
    ~MoveTool() override;

    void OnEndTool() override;
    void OnDraw(Ky::KyvRenderingContext* rc) override;
    bool OnMouseMove(UINT nFlags, CPoint point) override;
    bool OnLButtonDown(UINT nFlags, CPoint point) override;
    bool OnLButtonUp(UINT nFlags, CPoint point) override;
    bool OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    bool OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    std::uint32_t GetMode() const { return m_mode; }
    bool IsDragging() const { return m_bDragging; }
    const std::vector<MoveTarget>& GetTargets() const { return m_targets; }
    const std::vector<boost::intrusive_ptr<Ky::KymInstance>>& GetGhosts() const { return m_ghosts; }
    const ON_Xform& GetDragTransform() const { return m_dragTransform; }
    const ON_3dPoint& GetBasePoint() const { return m_basePoint; }
    const ON_3dPoint& GetMovedBasePoint() const { return m_movedBasePoint; }
    // Whether the axis key (0 X, 1 Y, 2 Z) is held; recorded, not read by the drag.
    bool IsAxisKeyDown(int axis) const { return m_axisKeys[axis]; }

    // The ghosts of the current targets, placed as the targets are, and the base point at their boxes' centre.
    void BeginDrag();
    // Removes every ghost from the symbol model.
    void EndDrag();

private:
    // The candidate directions of this mode, given the newest entry of the undo buffer.
    std::vector<ON_3dVector> CandidateDirections() const;
    // Ends a drag that was not released: nothing is pushed.
    void AbandonDrag();
    void Invalidate() const;

    const std::uint32_t m_mode;
    CPoint m_ptStart{0, 0};
    CPoint m_ptCurrent{0, 0};
    ON_3dPoint m_basePoint;
    ON_3dPoint m_movedBasePoint;
    bool m_bDragging = false;
    std::vector<MoveTarget> m_targets;
    std::vector<boost::intrusive_ptr<Ky::KymInstance>> m_ghosts;
    std::vector<ON_Xform> m_ghostStartTransforms;
    ON_Xform m_dragTransform{1.0};
    bool m_axisKeys[3] = {false, false, false};
};

// 0 for X or x, 1 for Y or y, 2 for Z or z, -1 for any other key.
int AxisIndexFromKey(UINT nChar);
// The mode of a move tool command: 32602 gives 0, 32603 gives 1, 32605 to 32631 give 2 to 28.
std::uint32_t MoveToolModeOfCommand(UINT id);
