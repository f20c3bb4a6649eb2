#pragma once
// BOMInstancePickTool: the program's default tool. A click selects the clicked part itself (no level dialog); in
// viewer mode each click that changes the selection tells the peer program the selected parts' ids through the
// shared memory.
#include "merovant/BOMTreeSyncTool.h"

class BOMInstancePickTool : public BOMTreeSyncTool {
public:
    BOMInstancePickTool();

    bool OnLButtonDown(UINT nFlags, CPoint point) override;
};

// Makes a new pick tool the view's current tool (the previous one is ended). Nothing without a view.
void SetDefaultPickTool(Ky::KyvView* view);
