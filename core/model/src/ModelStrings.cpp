#include "ModelStrings.h"

#include <kyfoundation/CoreModule.h>
#include <windows.h>

namespace Ky {

namespace {

const kywin32::StringResource kModelStrings[] = {
    {IDS_KYM_ANNOTATION, L"Note", L"注釈"},
    {IDS_KYM_EDGE, L"Edge", L"エッジ"},
    {IDS_KYM_FACE, L"Face", L"フェース"},
    {IDS_KYM_VERTEX, L"Vertex", L"頂点"},
};
KY_REGISTER_STRING_TABLE(kModelStrings);

}  // namespace

std::wstring LoadModelString(unsigned int id)
{
    std::wstring text;
    kywin32::FindModuleString(GetKyrandelKernelInstanceHandle(), id, text);
    return text;
}

}  // namespace Ky
