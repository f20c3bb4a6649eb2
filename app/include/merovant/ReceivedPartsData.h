#pragma once
// Parts data received by message (code 12346): four fields separated by two line feeds: the parts-list path, the
// placement path, the parts-list text and the placement text (LF between lines, TAB between fields).
#include <string>

// Parses both texts and rebuilds the active document's model as a load from files does; false when a reader refused
// its text or the build stopped (they have said why). Throws std::runtime_error "receive message error" when the
// text holds fewer than three separators.
bool ParseReceivedPartsData(const std::wstring& text);
