// String table of the about boxes, the tree controls and the assembly palette.
#include "kywin32/StringTable.h"

#include "ControlResourceIds.h"

namespace KyUI {

namespace {

const kywin32::StringResource kControlStrings[] = {
    {IDS_KYUI_VERSION_INFORMATION, L"Version Information", L"バージョン情報"},
};
KY_REGISTER_STRING_TABLE(kControlStrings);

}  // namespace

}  // namespace KyUI
