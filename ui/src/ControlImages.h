#pragma once
// The cursors of the tree controls need the windowing system: registered on first use (bitmaps at load).
namespace KyUI {
void RegisterControlCursors();
}  // namespace KyUI
