#pragma once
// The entries that the segment dialogs' templates give their combo boxes, in the thread's UI language.
#include <afxwin.h>

#include <vector>

namespace KyUI {

// "(V) Display volume color", "(S) Display segment color", "(X) Hidden": display types 0, 1, 2.
std::vector<CString> SegmentDisplayTexts();
// The multi dialog's lock combo: "（L）Lock", "（U）Unlock" in both languages.
std::vector<CString> SegmentLockTexts();

}  // namespace KyUI
