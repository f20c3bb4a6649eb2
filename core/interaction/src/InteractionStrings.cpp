/*
 * Defines two user-interface strings, each an ID with English and Japanese text, and registers the
 * table through a namespace-scope macro.
 */
#include "InteractionStrings.h"

#include <windows.h>

#include "kywin32/StringTable.h"

namespace Ky {

namespace {

const kywin32::StringResource kInteractionStrings[] = {
    {IDS_KYC_PICK_FOCUS_POINT, L"Pick Focus Point", L"焦点を指定"},
    {IDS_KYW_CANNOT_CLOSE_COMMAND_RUNNING, L"Cannot close. Command is runnning.",
     L"コマンド実行中のため閉じることができません"},
};
KY_REGISTER_STRING_TABLE(kInteractionStrings);

}  // namespace

}  // namespace Ky
