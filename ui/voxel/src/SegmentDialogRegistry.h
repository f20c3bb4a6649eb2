#pragma once
// The small values that the segment editing dialogs keep in the registry: 4-byte integers stored as REG_BINARY
// (a value of another type or size counts as absent), and the input method's open state across openings.
#include <afxwin.h>

namespace KyUI {

bool LoadRegistryInt(const wchar_t* section, const wchar_t* name, int& value);
void SaveRegistryInt(const wchar_t* section, const wchar_t* name, int value);

// Opens or closes the window's input method as "ImmOpenStatus" of the section says (closed when absent).
void RestoreImmOpenStatus(HWND window, const wchar_t* section);
// Closes the window's input method and stores the state it had as "ImmOpenStatus".
void StoreImmOpenStatus(HWND window, const wchar_t* section);

}  // namespace KyUI
