#include "TessellationStrings.h"

#include <kyfoundation/CoreModule.h>
#include <windows.h>

namespace Ky {

namespace {

const kywin32::StringResource kTessellationStrings[] = {
    {IDS_KYA_FAILED_TO_TESSELLATE_FACE, L"Failed to tessellate face.", L"テセレーションに失敗しました"},
};
KY_REGISTER_STRING_TABLE(kTessellationStrings);

}  // namespace

std::wstring LoadTessellationString(unsigned int id)
{
    std::wstring text;
    kywin32::FindModuleString(GetKyrandelCoreInstanceHandle(), id, text);
    return text;
}

}  // namespace Ky
