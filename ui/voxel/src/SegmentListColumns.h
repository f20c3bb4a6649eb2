#pragma once
// The columns of the segment list: what a cell of a record reads and how the records order by a column.
#include <string>

#include "kyui/VoxelDialog.h"

namespace KyUI {

enum SegmentListColumn {
    SegmentColumnId = 0,
    SegmentColumnDisplay,
    SegmentColumnColor,
    SegmentColumnName,
    SegmentColumnLock
};

// "%05d" id, display code ("V", "V(%d)", "S", "S(%d)", "X"), empty colour cell, name, "Lock"/"Unlock". Throws
// "invalid type" for another column, "invalid display type" and "invalid opacity type" for a record whose codes
// are out of range.
std::wstring SegmentCellText(const VoxelDialog::SegmentData& record, int column);

// Whether a comes before b in ascending order of the column (ID, display codes, name by code units, unlocked
// before locked); no two records are ordered by the colour or another column.
bool SegmentComesBefore(int column, const VoxelDialog::SegmentData& a, const VoxelDialog::SegmentData& b);

}  // namespace KyUI
