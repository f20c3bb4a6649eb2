/*
 * Registers the English and Japanese texts of three mesh defects and hands out one by id,
 * converted from wide characters to multibyte.
 */
#include "GeometryStrings.h"

#include <kyfoundation/CoreModule.h>
#include <kyfoundation/Strings.h>
#include <windows.h>

namespace Ky {

namespace {

const kywin32::StringResource kGeometryStrings[] = {
    {IDS_KYA_NO_POLYGON, L"No polygon found", L"ポリゴンが存在しません"},
    {IDS_KYA_MULTIPLE_EDGES, L"Multiple edges exist", L"多重エッジが存在します"},
    {IDS_KYA_FREE_EDGES, L"Free edges exist", L"フリーエッジが存在します"},
};
KY_REGISTER_STRING_TABLE(kGeometryStrings);

}  // namespace

std::string LoadGeometryMessage(unsigned int id)
{
    // Declared first so that it stays in scope until the text is converted.
    ResourceHandleSwapper swapper(GetKyrandelKernelInstanceHandle());
    std::string text;
    ConvertUnicode2MBS(LoadResourceString(id), text);
    return text;
}

}  // namespace Ky
